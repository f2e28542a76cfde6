// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/table_edit.h"

#include <stdexcept>

#include "phonebook/phone_book_table.h"

namespace phonebook {

namespace {

// Records a change as whole slot states and writes them back. ReadSlotStates is called before and
// after a change, Between keeps the slots that differ, and Undo and Redo pass the kept states to
// WriteSlot, which goes through the table's setters, so its observer hears of each cell that
// really changes.
void WriteSlot(PhoneBookTable& table, int p, const SlotState& state) {
    table.SetSlotLabel(p, state.label);
    table.SetSlotDescription(p, state.description);
    table.SetSlotNumber(p, state.number);
}

}  // namespace

std::vector<SlotState> ReadSlotStates(const PhoneBookTable& table) {
    std::vector<SlotState> states;
    states.reserve(SlotCount);
    for (int p = 0; p < SlotCount; ++p) {
        states.push_back(SlotState{table.Cell(p + 1, PhoneBookTable::LabelColumn),
                                   table.GetSlotDescription(p), table.GetSlotNumber(p)});
    }
    return states;
}

TableEdit TableEdit::Between(const std::vector<SlotState>& before,
                             const std::vector<SlotState>& after) {
    // Both vectors are indexed by position below, so a shorter one would be read past its end.
    if (before.size() != SlotCount || after.size() != SlotCount) {
        throw std::invalid_argument("a table edit needs the states of all 128 slots");
    }
    TableEdit edit;
    for (int p = 0; p < SlotCount; ++p) {
        const auto i = static_cast<size_t>(p);
        // Labels take part in the comparison, so a slot whose change mark alone differs is
        // recorded too.
        if (before[i] != after[i]) {
            edit.m_changes.push_back(SlotChange{p, before[i], after[i]});
        }
    }
    return edit;
}

int TableEdit::FirstPosition() const {
    // Between adds changes in ascending position, so the front one is the lowest.
    return m_changes.empty() ? -1 : m_changes.front().position;
}

void TableEdit::Redo(PhoneBookTable& table) const {
    // Writes complete states, whatever the slots hold now; slots outside the edit are left alone.
    for (const SlotChange& change : m_changes) {
        WriteSlot(table, change.position, change.after);
    }
}

void TableEdit::Undo(PhoneBookTable& table) const {
    for (const SlotChange& change : m_changes) {
        WriteSlot(table, change.position, change.before);
    }
}

}  // namespace phonebook
