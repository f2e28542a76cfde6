// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/copies/restore_copy_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/qt_text.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"

namespace app {

namespace {

// The enumerators are the column indexes, so their order has to match the header labels set in the
// constructor. ColumnCount comes last and gives the number of columns; a new column goes before
// it, with a label of its own.
enum Column { Date, Time, Kind, Filled, ColumnCount };
enum PreviewColumn { Position, Description, Number, InTable, PreviewColumnCount };

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QString RestoreCopyDialog::DateText(const std::string& time) {
    return Utf8(storage::ShownDate(time));
}

QString RestoreCopyDialog::TimeText(const std::string& time) {
    return Utf8(storage::ShownTimeOfDay(time));
}

// The table is held by reference and must outlive the dialog. The rows of the list follow m_copies
// one for one, and Chosen() relies on that to turn a row back into a copy.
RestoreCopyDialog::RestoreCopyDialog(std::vector<storage::TableCopy> copies, const QString& folder,
                                     const phonebook::PhoneBookTable& table, QWidget* parent)
    : QDialog(parent),
      Copies(new QTreeWidget(this)),
      Preview(new QTreeWidget(this)),
      Summary(new QLabel(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_copies(std::move(copies)),
      m_table(table) {
    setObjectName(QStringLiteral("RestoreCopy"));
    setWindowTitle(QStringLiteral("Przywróć kopię"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("Kopie pliku dane.dat z folderu %1, od najnowszej. Wybrana kopia trafi "
                       "do tabeli; na dysku nic się nie zmieni, dopóki nie zapiszesz tabeli.")
            .arg(folder),
        this);
    // Plain text, as a folder name with "<" or "&" in it could otherwise be taken for markup.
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
    // Rows are added in the order of m_copies. Sorting the widget, or leaving a copy out here,
    // would make Chosen() return a different copy from the one highlighted.
    for (const storage::TableCopy& copy : m_copies) {
        auto* item = new QTreeWidgetItem(Copies);
        item->setText(Date, DateText(copy.time));
        item->setText(Time, TimeText(copy.time));
        item->setText(Kind, Utf8(storage::CopyKindText(copy)));
        item->setText(Filled, QString::number(copy.filledSlots));
        item->setTextAlignment(Filled, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Done once the rows exist, since the widths are measured from their texts; the splitter's
    // sizes below are summed from these widths.
    for (int column = 0; column < ColumnCount; ++column) {
        Copies->resizeColumnToContents(column);
    }

    // Beside the list: what the copy picked holds.
    auto* chosen = new QWidget(this);
    auto* chosenLayout = new QVBoxLayout(chosen);
    chosenLayout->setContentsMargins(0, 0, 0, 0);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setTextFormat(Qt::PlainText);
    Summary->setWordWrap(true);
    chosenLayout->addWidget(Summary);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setColumnCount(PreviewColumnCount);
    Preview->setHeaderLabels({QStringLiteral("Poz."), QStringLiteral("Opis"),
                              QStringLiteral("Numer"), QStringLiteral("W tabeli")});
    Preview->setRootIsDecorated(false);
    Preview->setUniformRowHeights(true);
    Preview->setAllColumnsShowFocus(true);
    Preview->setSelectionMode(QAbstractItemView::NoSelection);
    Preview->setAccessibleName(QStringLiteral("Pozycje wybranej kopii"));
    const QFontMetrics metrics(font());
    // The width of two digits, used as spare room beside each measured text.
    const int margin = metrics.horizontalAdvance(QStringLiteral("00"));
    Preview->setColumnWidth(Position, metrics.horizontalAdvance(QStringLiteral("Poz.")) + margin);
    // A description of 16 letters of middling width, a number of 16 digits.
    Preview->setColumnWidth(Description,
                            metrics.horizontalAdvance(QStringLiteral("Abcdefghijklmnop")) + margin);
    Preview->setColumnWidth(Number,
                            metrics.horizontalAdvance(QStringLiteral("0000000000000000")) + margin);
    chosenLayout->addWidget(Preview, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(Copies);
    splitter->addWidget(chosen);
    // The list as wide as its columns, the slots beside it in the rest.
    int listWidth = 2 * Copies->frameWidth() + margin;
    for (int column = 0; column < ColumnCount; ++column) {
        listWidth += Copies->columnWidth(column);
    }
    const int width = 990;
    // The preview gets what the list leaves of 990, but at least a third. A list 400 wide leaves
    // 590; one 700 wide would leave 290, so 330 is asked for instead and the splitter scales both
    // to the room it has.
    splitter->setSizes({listWidth, std::max(width - listWidth, width / 3)});
    layout->addWidget(splitter, 1);

    RestoreButton()->setText(QStringLiteral("&Przywróć"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click accepts only while the button could, so a copy that cannot be read is not
    // accepted this way either.
    connect(Copies, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (RestoreButton()->isEnabled()) {
            accept();
        }
    });
    // Connected after the rows are filled but before the first one is made current, so that
    // selection already goes through ShowChosen().
    connect(Copies, &QTreeWidget::currentItemChanged, this, [this] { ShowChosen(); });
    layout->addWidget(Buttons);
    if (Copies->topLevelItemCount() > 0) {
        Copies->setCurrentItem(Copies->topLevelItem(0));
    }
    // With no copies nothing becomes current and no signal comes, so this call is what disables
    // the button. Otherwise it just rebuilds the same preview.
    ShowChosen();
    Copies->setFocus();
    // Within a screen of 1024 x 600.
    resize(width, 440);
}

// Rebuilds the preview, the summary and the button's state from the current row. The old rows go
// first, so the early returns for no choice and for an unreadable copy never leave another copy's
// slots on show. Each path sets the button, because the previous row may have left it either way.
void RestoreCopyDialog::ShowChosen() {
    Preview->clear();
    const std::optional<storage::TableCopy> copy = Chosen();
    if (!copy) {
        Summary->clear();
        RestoreButton()->setEnabled(false);
        return;
    }
    // The copy is read into a table of its own; the window's table is only compared with it.
    phonebook::PhoneBookTable restored;
    try {
        restored = storage::ReadCopy(*copy);
    } catch (const storage::InOutError& error) {
        Summary->setText(
            QStringLiteral("Nie można odczytać tej kopii:\n%1 (%2).")
                .arg(QDir::toNativeSeparators(Utf8(copy->path)), Utf8(storage::ReasonText(error))));
        RestoreButton()->setEnabled(false);
        return;
    }
    int filled = 0;
    // Only slots the copy fills get a row. A slot filled in the table but empty in the copy is not
    // listed.
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        if (!phonebook::IsFilled(restored, p)) {
            continue;
        }
        ++filled;
        auto* item = new QTreeWidgetItem(Preview);
        item->setText(Position, QString::number(p));
        item->setTextAlignment(Position, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(Description, ToQString(restored.GetSlotDescription(p)));
        item->setText(Number, ToQString(restored.GetSlotNumber(p)));
        // The order of the tests matters: equality first, then whether the table's slot is empty.
        // If the copy has a number in slot 5, an identical slot 5 gives "ta sama", an unfilled one
        // "pusta", and one with another number "inna".
        item->setText(InTable, storage::SameSlot(restored, m_table, p) ? QStringLiteral("ta sama")
                               : !phonebook::IsFilled(m_table, p)      ? QStringLiteral("pusta")
                                                                       : QStringLiteral("inna"));
    }
    // The second number compares the two whole tables and is not a count of the rows above.
    Summary->setText(QStringLiteral("Pozycje wypełnione w kopii: %1; do zmiany w tabeli: %2.")
                         .arg(filled)
                         .arg(storage::DifferingSlots(restored, m_table)));
    RestoreButton()->setEnabled(true);
}

// Looked up by its standard role, so the changed caption does not matter.
QPushButton* RestoreCopyDialog::RestoreButton() const {
    return Buttons->button(QDialogButtonBox::Ok);
}

// Returns a copy of the entry, so the caller may keep it after the dialog is gone.
std::optional<storage::TableCopy> RestoreCopyDialog::Chosen() const {
    QTreeWidgetItem* current = Copies->currentItem();
    if (current == nullptr) {
        return std::nullopt;
    }
    const int row = Copies->indexOfTopLevelItem(current);
    // indexOfTopLevelItem gives -1 for an item that is not a top-level row; the check comes before
    // the cast, which would turn -1 into a huge index.
    if (row < 0 || static_cast<size_t>(row) >= m_copies.size()) {
        return std::nullopt;
    }
    return m_copies[static_cast<size_t>(row)];
}

}  // namespace app
