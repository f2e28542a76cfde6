// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table/phone_book_model.h"

#include "app/common/qt_text.h"
#include "phonebook/phone_book_table.h"

namespace app {
namespace {

using phonebook::PhoneBookTable;

// Translates between the table's coordinates, which count the fixed row and column, and the
// model's, which start at the first slot cell. Reads add one to row and column and change reports
// subtract one, so both directions must stay in step. The table reports through an observer held
// for the model's lifetime, and views react to the resulting signals by asking for the text again.
constexpr int kBodyColumns = PhoneBookTable::GridColumnCount - 1;

}  // namespace

PhoneBookModel::PhoneBookModel(PhoneBookTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {
    m_table.SetCellObserver([this](int row, int column) { CellChanged(row, column); });
}

PhoneBookModel::~PhoneBookModel() {
    // The observer captures this model, so it must go first; the table therefore has to outlive
    // the model.
    m_table.SetCellObserver(nullptr);
}

void PhoneBookModel::CellChanged(int row, int column) {
    if (row == PhoneBookTable::HeaderRow) {
        emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    } else if (column == PhoneBookTable::LabelColumn) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else {
        // Table row 5, column 2 becomes index (4, 1).
        const QModelIndex changed = index(row - 1, column - 1);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

int PhoneBookModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : phonebook::SlotCount;
}

int PhoneBookModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kBodyColumns;
}

QVariant PhoneBookModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= phonebook::SlotCount || index.column() >= kBodyColumns) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // A cell 150 pixels wide shows a few dozen characters; a text of
        // megabytes from a hand-edited file would cost seconds at every
        // repaint if the view were given all of it to lay out and elide.
        const std::string& text = m_table.Cell(index.row() + 1, index.column() + 1);
        // The size counts bytes: 1024 pass whole, while 1025 give the first 1024 and an ellipsis.
        if (text.size() > ShownTextLength) {
            return ToQString(text.substr(0, ShownTextLength)) + QChar(0x2026);
        }
        return ToQString(text);
    }
    // An empty variant leaves fonts, colours and alignment to the view's defaults.
    return {};
}

QVariant PhoneBookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= kBodyColumns) {
            return {};
        }
        return ToQString(m_table.Cell(PhoneBookTable::HeaderRow, section + 1));
    }
    if (section < 0 || section >= phonebook::SlotCount) {
        return {};
    }
    return ToQString(m_table.Cell(section + 1, PhoneBookTable::LabelColumn));
}

Qt::ItemFlags PhoneBookModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Without ItemIsEditable a view opens no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace app
