/*
 * Keeps the phone book as a grid of texts and serves it to a Qt view as a table model. Reads go
 * through Cell() and writes through WriteCell(), both counted in grid rows and columns, while slot
 * positions and the model's indexes start one row and one column later, at the first cell that is
 * no header. WriteCell() tells the view what changed, so setting a slot or resetting the labels
 * needs no further refresh.
 */
#include "app/phone_book_table.h"

#include "app/windows1250.h"

namespace {

constexpr int kLabelColumn = 0;
constexpr int kDescriptionColumn = 1;
constexpr int kNumberColumn = 2;
constexpr int kHeaderRow = 0;

const char kDescriptionHeader[] = "    Opis";
const char kNumberHeader[] = "    Nr telefonu";
const char kChangedSuffix[] = "         Zmieniony";

}  // namespace

PhoneBookTable::PhoneBookTable(QObject* parent) : QAbstractTableModel(parent) {}

std::string PhoneBookTable::PlainLabel(int p) {
    return "    " + std::to_string(p);
}

std::string PhoneBookTable::ChangedLabel(int p) {
    return PlainLabel(p) + kChangedSuffix;
}

// Takes the changed mark off the slots, since the plain label overwrites the longer one; the
// descriptions and numbers stay as they are.
void PhoneBookTable::ResetTableLabels() {
    for (int p = 0; p < SlotCount; ++p) {
        WriteCell(p + 1, kLabelColumn, PlainLabel(p));
    }
    WriteCell(kHeaderRow, kDescriptionColumn, kDescriptionHeader);
    WriteCell(kHeaderRow, kNumberColumn, kNumberHeader);
}

std::string PhoneBookTable::GetSlotDescription(int p) const {
    return Cell(p + 1, kDescriptionColumn);
}

std::string PhoneBookTable::GetSlotNumber(int p) const {
    return Cell(p + 1, kNumberColumn);
}

// Position 127 is written to the last row, 128; a position of 128 makes at() throw
// std::out_of_range.
void PhoneBookTable::SetSlotDescription(int p, const std::string& text) {
    WriteCell(p + 1, kDescriptionColumn, text);
}

void PhoneBookTable::SetSlotNumber(int p, const std::string& text) {
    WriteCell(p + 1, kNumberColumn, text);
}

void PhoneBookTable::MarkSlotChanged(int p) {
    WriteCell(p + 1, kLabelColumn, ChangedLabel(p));
}

const std::string& PhoneBookTable::Cell(int row, int column) const {
    return m_cells.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

void PhoneBookTable::WriteCell(int row, int column, const std::string& text) {
    std::string& cell = m_cells.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    // An unchanged text sends no signal, so marking a slot a second time has no effect on the
    // view.
    if (cell == text) {
        return;
    }
    // Stored before the signals go out, because a view may read the cell back while it handles
    // them.
    cell = text;
    if (row == kHeaderRow) {
        emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    } else if (column == kLabelColumn) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else {
        // Grid cell (5, 2), the number of slot 4, is model row 4, column 1.
        const QModelIndex changed = index(row - 1, column - 1);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

int PhoneBookTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SlotCount;
}

int PhoneBookTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GridColumnCount - 1;
}

QVariant PhoneBookTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= SlotCount || index.column() >= GridColumnCount - 1) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // A cell 150 pixels wide shows a few dozen characters; a text of
        // megabytes from a hand-edited file would cost seconds at every
        // repaint if the view were given all of it to lay out and elide.
        const std::string& text = Cell(index.row() + 1, index.column() + 1);
        // Windows-1250 has one byte to a character, so the cut cannot split one; 1025 bytes show
        // as 1024 and the ellipsis.
        if (text.size() > ShownTextLength) {
            return windows1250::ToQString(text.substr(0, ShownTextLength)) + QChar(0x2026);
        }
        return windows1250::ToQString(text);
    }
    return {};
}

QVariant PhoneBookTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= GridColumnCount - 1) {
            return {};
        }
        return windows1250::ToQString(Cell(kHeaderRow, section + 1));
    }
    if (section < 0 || section >= SlotCount) {
        return {};
    }
    return windows1250::ToQString(Cell(section + 1, kLabelColumn));
}

Qt::ItemFlags PhoneBookTable::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // ItemIsEditable is left out, so a view offers no editor and the texts change through the
    // setters.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
