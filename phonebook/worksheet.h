// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"
#include "phonebook/table_edit.h"

namespace phonebook {

// The table as a worksheet: rows moved, inserted, deleted, swapped, cleared
// and sorted. The operations work on the slots' contents alone; EditTo then
// makes of the new contents one change of the table, which marks every slot
// whose content changes as changed and can be undone.

// What a slot holds, without its label.
struct SlotContent {
    std::string description;
    std::string number;

    bool Empty() const { return !IsFilled(description, number); }
    bool operator==(const SlotContent& other) const {
        return description == other.description && number == other.number;
    }
    bool operator!=(const SlotContent& other) const { return !(*this == other); }
};

using SlotContents = std::array<SlotContent, SlotCount>;

SlotContents ReadContents(const PhoneBookTable& table);

// The slots first to first + count - 1. A range that reaches beyond 0..127
// is cut to it; one that holds no slot is refused by every operation.
struct SlotRange {
    int first = 0;
    int count = 1;
    int Last() const { return first + count - 1; }
};

// The range cut to the table, or count 0 when nothing of it is left.
SlotRange ClampRange(SlotRange range);

// Each operation returns false, and leaves the contents as they were, when
// it cannot be done.

// The slots of the range up or down by one; the slot they pass goes to the
// other end. Refused at slot 0 (up) or 127 (down).
bool MoveUp(SlotContents& slots, SlotRange range);
bool MoveDown(SlotContents& slots, SlotRange range);
// As many empty slots as the range has, at its start; the slots from there
// on go down. Refused when the slots that would fall off the end of the
// table are not all empty.
bool InsertEmpty(SlotContents& slots, SlotRange range);
// The slots of the range go; those below come up, and as many empty slots
// as went are left at the end of the table.
bool DeleteSlots(SlotContents& slots, SlotRange range);
bool ClearSlots(SlotContents& slots, SlotRange range);
// Refused when the positions are the same or outside 0..127.
bool SwapSlots(SlotContents& slots, int a, int b);

enum class SortKey { Description, Number };
// Sorts the slots of the range, empty slots last. By description: Polish
// alphabetical order, then the number; by number: the digits as text
// ("112" before "12"), then the description. Slots equal in both keep
// their order. Refused for a range of one slot.
bool SortSlots(SlotContents& slots, SlotRange range, SortKey key);

// The change that brings the table to the new contents: every slot whose
// description or number differs gets them and the change mark.
TableEdit EditTo(const PhoneBookTable& table, const SlotContents& contents);

}  // namespace phonebook
