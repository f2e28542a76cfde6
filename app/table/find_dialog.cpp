// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table/find_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// Builds a search dialog and passes each search to the function given at construction, which does
// the finding; the dialog itself knows nothing of the table. Both search buttons lead to Search,
// which puts the answer in the result label, and editing the text clears that label. The search
// function is called unchecked, so it must not be empty.
FindDialog::FindDialog(Finder find, QWidget* parent)
    : QDialog(parent), m_findSlot(std::move(find)) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Znajdź"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Szukany &tekst (opis lub numer):"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    // Makes the label's Alt+T put the focus in the edit box.
    label->setBuddy(m_text);
    m_text->setAccessibleName(QStringLiteral("Szukany tekst"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("FindResult"));
    // The slot's texts and the text typed in, as they are written.
    m_result->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(this);
    // An ActionRole button does not close the dialog, so searches can be repeated; only the
    // RejectRole button below triggers rejected().
    m_next = buttons->addButton(QStringLiteral("&Następny"), QDialogButtonBox::ActionRole);
    m_next->setObjectName(QStringLiteral("FindNext"));
    m_previous = buttons->addButton(QStringLiteral("P&oprzedni"), QDialogButtonBox::ActionRole);
    m_previous->setObjectName(QStringLiteral("FindPrevious"));
    QPushButton* close =
        buttons->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("FindClose"));
    // Enter in the edit box searches forward.
    m_next->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addWidget(m_result);
    layout->addWidget(buttons);

    connect(m_next, &QPushButton::clicked, this, [this] { Search(true); });
    connect(m_previous, &QPushButton::clicked, this, [this] { Search(false); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Otherwise the answer to an earlier text would stand beside the new one.
    connect(m_text, &QLineEdit::textChanged, m_result, &QLabel::clear);
}

void FindDialog::Search(bool forward) {
    if (m_text->text().isEmpty()) {
        m_result->setText(QStringLiteral("Wpisz szukany tekst."));
        return;
    }
    // The slot found is named here too: the grid's selection may not show
    // while the dialog has the focus.
    const std::optional<QString> found = m_findSlot(m_text->text(), forward);
    // An empty string from the search function is still an answer and leaves the label blank; only
    // nullopt reads as not found.
    m_result->setText(found ? *found : QStringLiteral("Nie znaleziono: „%1”").arg(m_text->text()));
}

}  // namespace app
