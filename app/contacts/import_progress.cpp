// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contacts/import_progress.h"

#include <QLabel>
#include <QProgressDialog>
#include <algorithm>

namespace app {

namespace {

constexpr int kSteps = 1000;

}  // namespace

ImportProgress::ImportProgress(QWidget* parent, const QString& fileName, int showAfterMs)
    : m_box(std::make_unique<QProgressDialog>(parent)) {
    m_box->setObjectName(QStringLiteral("ImportProgress"));
    m_box->setWindowTitle(QStringLiteral("Importuj kontakty"));
    // The file's name as it stands, never as markup.
    auto* label = new QLabel(m_box.get());
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("Odczytywanie pliku %1…").arg(fileName));
    m_box->setLabel(label);
    m_box->setCancelButtonText(QStringLiteral("Anuluj"));
    m_box->setRange(0, kSteps);
    m_box->setWindowModality(Qt::WindowModal);
    m_box->setMinimumDuration(showAfterMs);
    m_box->setAutoClose(false);
    m_box->setAutoReset(false);
    m_box->setValue(0);  // the time until it shows runs from here
}

ImportProgress::~ImportProgress() = default;

bool ImportProgress::Tell(std::size_t done, std::size_t total) {
    if (m_box->wasCanceled()) {
        return false;
    }
    const double share = total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
    // A modal box takes the events of its own "Anuluj" here.
    m_box->setValue(std::min(kSteps - 1, static_cast<int>(share * kSteps)));
    return !m_box->wasCanceled();
}

}  // namespace app
