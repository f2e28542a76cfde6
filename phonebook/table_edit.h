// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "phonebook/slot_limits.h"

namespace phonebook {

class PhoneBookTable;

// A slot as the grid shows it: its position label, plain or with the change
// mark, its description and its number.
struct SlotState {
    std::string label;
    std::string description;
    std::string number;

    bool operator==(const SlotState& other) const {
        return label == other.label && description == other.description && number == other.number;
    }
    bool operator!=(const SlotState& other) const { return !(*this == other); }
};

// The 128 slots, position by position.
std::vector<SlotState> ReadSlotStates(const PhoneBookTable& table);

// One change of the table that can be undone and redone: the slots it
// touches, each as it was before and as it is after, labels included, so
// that undoing brings back the texts and the change marks exactly as they
// were. Redoing or undoing a change twice is the same as once.
class TableEdit {
public:
    struct SlotChange {
        int position;
        SlotState before;
        SlotState after;
    };

    TableEdit() = default;
    // The slots that differ between two states of the whole table.
    static TableEdit Between(const std::vector<SlotState>& before,
                             const std::vector<SlotState>& after);

    bool Empty() const { return m_changes.empty(); }
    const std::vector<SlotChange>& Changes() const { return m_changes; }
    // The first and last position changed; -1 when nothing changes.
    int FirstPosition() const;

    void Redo(PhoneBookTable& table) const;
    void Undo(PhoneBookTable& table) const;

private:
    std::vector<SlotChange> m_changes;
};

}  // namespace phonebook
