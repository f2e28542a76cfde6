// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <string>

#include "phonebook/slot_limits.h"

namespace phonebook {

// The phone book: 128 slots of a description and a number, held as the cells
// of a 3-column, 129-row grid of Windows-1250 texts. Row 0 carries the column
// headers, column 0 the position labels; slot p lives in row p + 1.
//
// The table checks nothing: the callers keep positions within 0..127 and the
// texts within the slot limits. It is the only copy of the phone book; the
// window's grid shows it through an observer that hears of every cell that
// changes, so the grid always shows exactly what the operations read and write.
class PhoneBookTable {
public:
    static constexpr int SlotCount = phonebook::SlotCount;
    static constexpr int GridColumnCount = 3;
    static constexpr int GridRowCount = SlotCount + 1;
    static constexpr int LabelColumn = 0;
    static constexpr int DescriptionColumn = 1;
    static constexpr int NumberColumn = 2;
    static constexpr int HeaderRow = 0;

    // Called with the row and column of every cell whose text changed.
    using CellObserver = std::function<void(int row, int column)>;

    void ResetTableLabels();
    std::string GetSlotDescription(int p) const;
    std::string GetSlotNumber(int p) const;
    void SetSlotDescription(int p, const std::string& text);
    void SetSlotNumber(int p, const std::string& text);
    void MarkSlotChanged(int p);
    // Writes the label of slot p as given: for bringing a slot back as it
    // was, plain label or changed, when a change of the table is undone.
    void SetSlotLabel(int p, const std::string& label);

    // The text of any grid cell, the fixed row and column included.
    const std::string& Cell(int row, int column) const;

    void SetCellObserver(CellObserver observer) { m_observer = std::move(observer); }

    static std::string PlainLabel(int p);
    static std::string ChangedLabel(int p);

private:
    void WriteCell(int row, int column, const std::string& text);

    std::array<std::array<std::string, GridColumnCount>, GridRowCount> m_cells;
    CellObserver m_observer;
};

// A slot is filled when it holds a description or a number, whatever they
// hold; an empty slot holds neither. What the exports write, the printout
// lists, the import fills and the copies count go by this.
bool IsFilled(const std::string& description, const std::string& number);
bool IsFilled(const PhoneBookTable& table, int p);
// How many of the 128 slots are filled.
int FilledSlotCount(const PhoneBookTable& table);

}  // namespace phonebook
