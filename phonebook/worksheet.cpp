// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/worksheet.h"

#include <algorithm>

#include "phonebook/phone_book_table.h"
#include "phonebook/polish_order.h"

namespace phonebook {

namespace {

using Iterator = SlotContents::iterator;

Iterator At(SlotContents& slots, int p) {
    return slots.begin() + p;
}

// The operations call this after ClampRange, whose result has its bounds inside the table already,
// so there it is the zero count of an emptied range that fails.
bool Valid(SlotRange range) {
    return range.count > 0 && range.first >= 0 && range.Last() <= LastPosition;
}

}  // namespace

SlotContents ReadContents(const PhoneBookTable& table) {
    SlotContents contents;
    for (int p = 0; p < SlotCount; ++p) {
        contents[static_cast<size_t>(p)] =
            SlotContent{table.GetSlotDescription(p), table.GetSlotNumber(p)};
    }
    return contents;
}

// Works on the two end positions, not on the count: {-2, 5} covers -2 to 2 and becomes {0, 3};
// {126, 5} ends at 130, is cut to 127 and becomes {126, 2}. A range wholly past the end has last <
// first and gets count 0.
SlotRange ClampRange(SlotRange range) {
    const int first = std::max(range.first, 0);
    const int last = std::min(range.Last(), LastPosition);
    if (range.count <= 0 || last < first) {
        return SlotRange{first, 0};
    }
    return SlotRange{first, last - first + 1};
}

bool MoveUp(SlotContents& slots, SlotRange range) {
    range = ClampRange(range);
    // Tested on the clamped range, so {-1, 3} becomes {0, 2} and is refused as well.
    if (!Valid(range) || range.first == 0) {
        return false;
    }
    // A left rotation by one: for {3, 2}, slots 3 and 4 go to 2 and 3, and the old slot 2 lands at
    // 4.
    std::rotate(At(slots, range.first - 1), At(slots, range.first), At(slots, range.Last() + 1));
    return true;
}

bool MoveDown(SlotContents& slots, SlotRange range) {
    range = ClampRange(range);
    if (!Valid(range) || range.Last() == LastPosition) {
        return false;
    }
    // For {3, 2}, slot 5 comes to 3 while 3 and 4 go to 4 and 5. The refusal at the last slot
    // keeps Last() + 2 from passing the end of the array.
    std::rotate(At(slots, range.first), At(slots, range.Last() + 1), At(slots, range.Last() + 2));
    return true;
}

bool InsertEmpty(SlotContents& slots, SlotRange range) {
    range = ClampRange(range);
    if (!Valid(range)) {
        return false;
    }
    // Clamping keeps this at or after range.first, as the rotation below needs. The check comes
    // before anything moves, so a refusal changes nothing.
    const auto falling = At(slots, SlotCount - range.count);
    if (!std::all_of(falling, slots.end(), [](const SlotContent& slot) { return slot.Empty(); })) {
        return false;
    }
    // The empty slots at the end become the inserted ones: for {10, 2}, slots 126 and 127 go to 10
    // and 11, and the old slot 10 to 12.
    std::rotate(At(slots, range.first), falling, slots.end());
    return true;
}

bool DeleteSlots(SlotContents& slots, SlotRange range) {
    range = ClampRange(range);
    if (!Valid(range)) {
        return false;
    }
    // The rotation carries the deleted slots to the end, where the fill then empties them; filling
    // that place first would wipe slots that are to be kept.
    std::rotate(At(slots, range.first), At(slots, range.Last() + 1), slots.end());
    std::fill(At(slots, SlotCount - range.count), slots.end(), SlotContent{});
    return true;
}

bool ClearSlots(SlotContents& slots, SlotRange range) {
    range = ClampRange(range);
    if (!Valid(range)) {
        return false;
    }
    std::fill(At(slots, range.first), At(slots, range.Last() + 1), SlotContent{});
    return true;
}

bool SwapSlots(SlotContents& slots, int a, int b) {
    if (a == b || !IsPosition(a) || !IsPosition(b)) {
        return false;
    }
    std::swap(slots[static_cast<size_t>(a)], slots[static_cast<size_t>(b)]);
    return true;
}

bool SortSlots(SlotContents& slots, SlotRange range, SortKey key) {
    range = ClampRange(range);
    if (!Valid(range) || range.count < 2) {
        return false;
    }
    auto before = [key](const SlotContent& a, const SlotContent& b) {
        // Decides when just one of the two is empty. A slot with only a number or only a
        // description counts as filled and is sorted by its texts.
        if (a.Empty() != b.Empty()) {
            return b.Empty();
        }
        int order = 0;
        if (key == SortKey::Description) {
            order = polish::Compare(a.description, b.description);
            if (order == 0) {
                order = a.number.compare(b.number);
            }
        } else {
            order = a.number.compare(b.number);
            if (order == 0) {
                order = polish::Compare(a.description, b.description);
            }
        }
        return order < 0;
    };
    std::stable_sort(At(slots, range.first), At(slots, range.Last() + 1), before);
    return true;
}

TableEdit EditTo(const PhoneBookTable& table, const SlotContents& contents) {
    const std::vector<SlotState> before = ReadSlotStates(table);
    // Starting from a copy lets a slot with unchanged content keep its present label; only
    // differing slots take the label from ChangedLabel.
    std::vector<SlotState> after = before;
    for (int p = 0; p < SlotCount; ++p) {
        const auto i = static_cast<size_t>(p);
        const SlotContent& content = contents[i];
        if (content.description != before[i].description || content.number != before[i].number) {
            after[i] =
                SlotState{PhoneBookTable::ChangedLabel(p), content.description, content.number};
        }
    }
    return TableEdit::Between(before, after);
}

}  // namespace phonebook
