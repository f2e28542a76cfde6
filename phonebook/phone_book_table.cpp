// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/phone_book_table.h"

namespace phonebook {
namespace {

// Slot p is addressed as row p + 1 of the grid, below the headers. Reads go through Cell and
// writes through WriteCell, the one place that stores a text and tells the observer. Both index
// with at(), so a row or column outside the grid throws std::out_of_range.
const char kDescriptionHeader[] = "    Opis";
const char kNumberHeader[] = "    Nr telefonu";
const char kChangedSuffix[] = "         Zmieniony";

}  // namespace

std::string PhoneBookTable::PlainLabel(int p) {
    return "    " + std::to_string(p);
}

std::string PhoneBookTable::ChangedLabel(int p) {
    return PlainLabel(p) + kChangedSuffix;
}

// Rewrites the labels, which drops every change mark, and the headers; descriptions and numbers
// stay.
void PhoneBookTable::ResetTableLabels() {
    for (int p = 0; p < SlotCount; ++p) {
        WriteCell(p + 1, LabelColumn, PlainLabel(p));
    }
    WriteCell(HeaderRow, DescriptionColumn, kDescriptionHeader);
    WriteCell(HeaderRow, NumberColumn, kNumberHeader);
}

std::string PhoneBookTable::GetSlotDescription(int p) const {
    return Cell(p + 1, DescriptionColumn);
}

std::string PhoneBookTable::GetSlotNumber(int p) const {
    return Cell(p + 1, NumberColumn);
}

void PhoneBookTable::SetSlotDescription(int p, const std::string& text) {
    WriteCell(p + 1, DescriptionColumn, text);
}

void PhoneBookTable::SetSlotNumber(int p, const std::string& text) {
    WriteCell(p + 1, NumberColumn, text);
}

void PhoneBookTable::MarkSlotChanged(int p) {
    WriteCell(p + 1, LabelColumn, ChangedLabel(p));
}

void PhoneBookTable::SetSlotLabel(int p, const std::string& label) {
    WriteCell(p + 1, LabelColumn, label);
}

const std::string& PhoneBookTable::Cell(int row, int column) const {
    return m_cells.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

void PhoneBookTable::WriteCell(int row, int column, const std::string& text) {
    std::string& cell = m_cells.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    // An equal text raises no notification, so rewriting a slot with what it holds is silent.
    if (cell == text) {
        return;
    }
    // Stored before the observer runs, so an observer that reads the cell through Cell gets the
    // new text.
    cell = text;
    if (m_observer) {
        m_observer(row, column);
    }
}

bool IsFilled(const std::string& description, const std::string& number) {
    return !description.empty() || !number.empty();
}

bool IsFilled(const PhoneBookTable& table, int p) {
    return IsFilled(table.Cell(p + 1, PhoneBookTable::DescriptionColumn),
                    table.Cell(p + 1, PhoneBookTable::NumberColumn));
}

int FilledSlotCount(const PhoneBookTable& table) {
    int filled = 0;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        filled += IsFilled(table, p) ? 1 : 0;
    }
    return filled;
}

}  // namespace phonebook
