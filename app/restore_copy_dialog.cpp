// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/restore_copy_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The order of the columns in the list; the header labels below follow it, and ColumnCount, being
// last, is their number.
enum Column { Date, Time, Kind, Filled, ColumnCount };

}  // namespace

// Takes what stands before the first blank and turns its three fields round. A text that does not
// split into exactly three at the hyphens is shown whole, as it came.
QString RestoreCopyDialog::DateText(const std::string& time) {
    const QString text = QString::fromStdString(time);
    const QStringList parts = text.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('-'));
    if (parts.size() != 3) {
        return text;
    }
    return parts[2] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[0];
}

// The part after the first blank; empty when there is no blank.
QString RestoreCopyDialog::TimeText(const std::string& time) {
    return QString::fromStdString(time).section(QLatin1Char(' '), 1, 1);
}

RestoreCopyDialog::RestoreCopyDialog(std::vector<storage::TableCopy> copies, const QString& folder,
                                     QWidget* parent)
    : QDialog(parent),
      Copies(new QTreeWidget(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_copies(std::move(copies)) {
    setObjectName(QStringLiteral("RestoreCopy"));
    setWindowTitle(QStringLiteral("Przywróć kopię"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("Kopie pliku dane.dat z folderu %1, od najnowszej. Wybrana kopia trafi "
                       "do tabeli; na dysku nic się nie zmieni, dopóki nie zapiszesz tabeli.")
            .arg(folder),
        this);
    // Plain text, so that a folder name with characters like "<" or "&" is shown literally and not
    // read as markup.
    about->setTextFormat(Qt::PlainText);
    about->setWordWrap(true);
    layout->addWidget(about);

    Copies->setObjectName(QStringLiteral("Copies"));
    Copies->setColumnCount(ColumnCount);
    Copies->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Godzina"),
                             QStringLiteral("Rodzaj"), QStringLiteral("Wypełnione pozycje")});
    Copies->setRootIsDecorated(false);
    Copies->setUniformRowHeights(true);
    Copies->setAllColumnsShowFocus(true);
    Copies->setSelectionMode(QAbstractItemView::SingleSelection);
    Copies->setAccessibleName(QStringLiteral("Kopie"));
    // One row per copy, in the order of m_copies. Chosen() finds the copy by its row number, so
    // sorting the list or leaving out a row would make it return the wrong one.
    for (const storage::TableCopy& copy : m_copies) {
        auto* item = new QTreeWidgetItem(Copies);
        item->setText(Date, DateText(copy.time));
        item->setText(Time, TimeText(copy.time));
        item->setText(Kind, QString::fromStdString(storage::CopyKindText(copy)));
        item->setText(Filled, QString::number(copy.filledSlots));
        item->setTextAlignment(Filled, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QFontMetrics metrics(font());
    // The widths are measured from sample texts in the dialog's font, with spare zeros for room:
    // "00.00.00000" is one digit longer than a date.
    Copies->setColumnWidth(Date, metrics.horizontalAdvance(QStringLiteral("00.00.00000")));
    Copies->setColumnWidth(Time, metrics.horizontalAdvance(QStringLiteral("Godzina000")));
    Copies->setColumnWidth(
        Kind, metrics.horizontalAdvance(QStringLiteral("przerwana na pozycji 127000")));
    layout->addWidget(Copies, 1);

    // Only the caption changes; the button keeps its OK role, so pressing it still emits accepted.
    RestoreButton()->setText(QStringLiteral("&Przywróć"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Copies, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(Copies, &QTreeWidget::currentItemChanged, this,
            [this] { RestoreButton()->setEnabled(Chosen().has_value()); });
    layout->addWidget(Buttons);
    if (Copies->topLevelItemCount() > 0) {
        Copies->setCurrentItem(Copies->topLevelItem(0));
    }
    // With an empty list no current item is ever set and no signal arrives, so the button's state
    // is set here as well.
    RestoreButton()->setEnabled(Chosen().has_value());
    Copies->setFocus();
    resize(620, 380);
}

QPushButton* RestoreCopyDialog::RestoreButton() const {
    return Buttons->button(QDialogButtonBox::Ok);
}

// Goes by the current row, not by the texts shown, and returns a copy of the entry, which stays
// valid after the dialog is gone.
std::optional<storage::TableCopy> RestoreCopyDialog::Chosen() const {
    QTreeWidgetItem* current = Copies->currentItem();
    if (current == nullptr) {
        return std::nullopt;
    }
    const int row = Copies->indexOfTopLevelItem(current);
    // indexOfTopLevelItem gives -1 for an item it does not find, which must not reach the cast to
    // size_t.
    if (row < 0 || static_cast<size_t>(row) >= m_copies.size()) {
        return std::nullopt;
    }
    return m_copies[static_cast<size_t>(row)];
}

}  // namespace app
