// SPDX-License-Identifier: GPL-3.0-or-later
// The table as a worksheet: moves, inserts, deletes, swaps, clears and
// sorts of slots at the table's edges, and their changes undone and redone
// with the texts and the change marks as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "phonebook/table_edit.h"
#include "phonebook/worksheet.h"

namespace {

using namespace phonebook;

// Slot contents written as "description/number"; "" for an empty slot.
SlotContent S(const std::string& text) {
    // The first slash splits the text, so a description in these tests cannot contain one. Without
    // a slash the whole text is the description and the number stays empty, which makes "" an
    // empty slot.
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return SlotContent{text, ""};
    }
    return SlotContent{text.substr(0, slash), text.substr(slash + 1)};
}

std::string Show(const SlotContent& slot) {
    // An empty slot shows as "" and not as "/", so the expected lists can use the same notation
    // that S reads.
    return slot.Empty() ? "" : slot.description + "/" + slot.number;
}

// The table's contents from slot `first` on, `count` of them.
std::vector<std::string> Window(const SlotContents& slots, int first, int count) {
    // The slots are indexed directly, so first + count must not exceed SlotCount.
    std::vector<std::string> shown;
    for (int p = first; p < first + count; ++p) {
        shown.push_back(Show(slots[static_cast<size_t>(p)]));
    }
    return shown;
}

// Slots outside the given run stay empty, which leaves room at the end for inserts. The run must
// fit into the table.
SlotContents With(int first, const std::vector<std::string>& texts) {
    SlotContents slots;
    for (size_t i = 0; i < texts.size(); ++i) {
        slots[static_cast<size_t>(first) + i] = S(texts[i]);
    }
    return slots;
}

// Description and number both carry the original position, so a slot that has moved tells where it
// came from: "N126/126" found in slot 125 has gone up by one.
SlotContents Full() {
    SlotContents slots;
    for (int p = 0; p < SlotCount; ++p) {
        slots[static_cast<size_t>(p)] = SlotContent{"N" + std::to_string(p), std::to_string(p)};
    }
    return slots;
}

// A move carries the block one slot on, and the neighbour it displaces jumps to the block's other
// side. Ranges are first slot and count: moving {2, 2} up takes c and d to slots 1 and 2 and drops
// b into slot 3. Both ends of the table are compared each time, since the far end must stay as it
// was.
TEST(WorksheetTest, MovesUpAndDownAtTheEdges) {
    struct Case {
        const char* name;
        bool up;
        SlotRange range;
        bool done;
        std::vector<std::string> slots0to3;
        std::vector<std::string> slots124to127;
    };
    // Slots 0..3 hold a, b, c, d and 124..127 hold w, x, y, z.
    const Case cases[] = {
        {"one up", true, {1, 1}, true, {"b/1", "a/0", "c/2", "d/3"}, {"w/4", "x/5", "y/6", "z/7"}},
        {"two up", true, {2, 2}, true, {"a/0", "c/2", "d/3", "b/1"}, {"w/4", "x/5", "y/6", "z/7"}},
        {"slot 0 up",
         true,
         {0, 2},
         false,
         {"a/0", "b/1", "c/2", "d/3"},
         {"w/4", "x/5", "y/6", "z/7"}},
        {"one down",
         false,
         {0, 1},
         true,
         {"b/1", "a/0", "c/2", "d/3"},
         {"w/4", "x/5", "y/6", "z/7"}},
        {"three down",
         false,
         {0, 3},
         true,
         {"d/3", "a/0", "b/1", "c/2"},
         {"w/4", "x/5", "y/6", "z/7"}},
        {"to 127",
         false,
         {125, 2},
         true,
         {"a/0", "b/1", "c/2", "d/3"},
         {"w/4", "z/7", "x/5", "y/6"}},
        {"127 down",
         false,
         {126, 2},
         false,
         {"a/0", "b/1", "c/2", "d/3"},
         {"w/4", "x/5", "y/6", "z/7"}},
        {"127 up",
         true,
         {127, 1},
         true,
         {"a/0", "b/1", "c/2", "d/3"},
         {"w/4", "x/5", "z/7", "y/6"}},
        {"no slot",
         true,
         {5, 0},
         false,
         {"a/0", "b/1", "c/2", "d/3"},
         {"w/4", "x/5", "y/6", "z/7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotContents slots = With(0, {"a/0", "b/1", "c/2", "d/3"});
        // With fills a single run in an otherwise empty table, so the last four slots are built
        // separately and copied over.
        const SlotContents right = With(124, {"w/4", "x/5", "y/6", "z/7"});
        for (int p = 124; p < SlotCount; ++p) {
            slots[static_cast<size_t>(p)] = right[static_cast<size_t>(p)];
        }
        const bool done = c.up ? MoveUp(slots, c.range) : MoveDown(slots, c.range);
        // A refused move returns false and leaves the contents alone: at slot 0 going up, at slot
        // 127 going down, and for a range of no slots.
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(Window(slots, 0, 4), c.slots0to3);
        EXPECT_EQ(Window(slots, 124, 4), c.slots124to127);
    }
}

TEST(WorksheetTest, InsertShiftsDownAndIsRefusedWhenTheLastSlotsAreNotEmpty) {
    SlotContents slots = With(0, {"a/0", "b/1", "c/2"});
    // One empty slot opens at position 1, so b goes from 1 to 2 and c from 2 to 3, while a stays.
    ASSERT_TRUE(InsertEmpty(slots, {1, 1}));
    EXPECT_EQ(Window(slots, 0, 5), std::vector<std::string>({"a/0", "", "b/1", "c/2", ""}));
    ASSERT_TRUE(InsertEmpty(slots, {0, 2}));
    EXPECT_EQ(Window(slots, 0, 6), std::vector<std::string>({"", "", "a/0", "", "b/1", "c/2"}));

    // Slot 127 filled: nothing may fall off the end.
    slots[127] = S("z/9");
    const SlotContents before = slots;
    EXPECT_FALSE(InsertEmpty(slots, {0, 1}));
    // Comparing the whole table shows that the refusal comes before anything is shifted.
    EXPECT_EQ(slots, before);
    // Two inserted need 126 and 127 empty.
    slots[127] = SlotContent{};
    slots[126] = S("y/8");
    // One inserted slot needs only slot 127 empty. The filled slot 126 is at the insert position
    // and moves down into 127.
    EXPECT_TRUE(InsertEmpty(slots, {126, 1}));
    EXPECT_EQ(Window(slots, 125, 3), std::vector<std::string>({"", "", "y/8"}));
    SlotContents again = slots;
    // Slot 127 now holds y, so even a single insert far above it is refused.
    EXPECT_FALSE(InsertEmpty(again, {10, 1}));
    EXPECT_FALSE(InsertEmpty(again, {0, SlotCount}));

    SlotContents full = Full();
    // Inserting at the last slot shifts nothing below it, but its own content would be lost, so
    // this is refused as well.
    EXPECT_FALSE(InsertEmpty(full, {127, 1}));
    EXPECT_EQ(full, Full());
}

TEST(WorksheetTest, DeleteShiftsUpAndLeavesTheLastSlotsEmpty) {
    SlotContents full = Full();
    ASSERT_TRUE(DeleteSlots(full, {0, 1}));
    EXPECT_EQ(Window(full, 0, 2), std::vector<std::string>({"N1/1", "N2/2"}));
    EXPECT_EQ(Window(full, 125, 3), std::vector<std::string>({"N126/126", "N127/127", ""}));

    full = Full();
    ASSERT_TRUE(DeleteSlots(full, {125, 5}));  // cut to 125..127
    // The cut range reaches the end of the table, so nothing moves up and the three slots are
    // simply emptied.
    EXPECT_EQ(Window(full, 124, 4), std::vector<std::string>({"N124/124", "", "", ""}));

    full = Full();
    ASSERT_TRUE(DeleteSlots(full, {127, 1}));
    EXPECT_EQ(Window(full, 126, 2), std::vector<std::string>({"N126/126", ""}));
    // A range that starts behind the last slot has nothing left to delete, which counts as not
    // done.
    EXPECT_FALSE(DeleteSlots(full, {128, 1}));
}

TEST(WorksheetTest, SwapAndClear) {
    SlotContents slots = Full();
    EXPECT_TRUE(SwapSlots(slots, 0, 127));
    EXPECT_EQ(Show(slots[0]), "N127/127");
    EXPECT_EQ(Show(slots[127]), "N0/0");
    const SlotContents swapped = slots;
    // Swapping a slot with itself and naming a position outside 0..127 both return false without
    // touching the contents.
    EXPECT_FALSE(SwapSlots(slots, 5, 5));
    EXPECT_FALSE(SwapSlots(slots, 5, 128));
    EXPECT_FALSE(SwapSlots(slots, -1, 5));
    EXPECT_EQ(slots, swapped);

    EXPECT_TRUE(ClearSlots(slots, {126, 2}));
    EXPECT_EQ(Window(slots, 125, 3), std::vector<std::string>({"N125/125", "", ""}));
}

TEST(WorksheetTest, SortsInPolishOrderWithEmptySlotsLast) {
    // In Windows-1250: "Łukasz" A3, "Śliwa" 8C, "Żaneta" AF, "Ćma" C6, "łza" B3.
    const std::vector<std::string> mixed = {"\xA3ukasz/5",
                                            "",
                                            "Lucyna/3",
                                            "\x8Cliwa/7",
                                            "Sowa/2",
                                            "",
                                            "\xAF"
                                            "aneta/1",
                                            "Zenon/9",
                                            "\xC6ma/4",
                                            "Celina/8",
                                            "lucyna/6"};
    // The eleven texts occupy slots 0 to 10 with gaps at 1 and 5; either sort key must bring both
    // gaps to slots 9 and 10.
    SlotContents slots = With(0, mixed);
    ASSERT_TRUE(SortSlots(slots, {0, 11}, SortKey::Description));
    EXPECT_EQ(Window(slots, 0, 11),
              std::vector<std::string>({"Celina/8", "\xC6ma/4", "lucyna/6", "Lucyna/3",
                                        "\xA3ukasz/5", "Sowa/2", "\x8Cliwa/7", "Zenon/9",
                                        "\xAF"
                                        "aneta/1",
                                        "", ""}));

    slots = With(0, mixed);
    ASSERT_TRUE(SortSlots(slots, {0, 11}, SortKey::Number));
    EXPECT_EQ(Window(slots, 0, 11),
              std::vector<std::string>({"\xAF"
                                        "aneta/1",
                                        "Sowa/2", "Lucyna/3", "\xC6ma/4", "\xA3ukasz/5", "lucyna/6",
                                        "\x8Cliwa/7", "Celina/8", "Zenon/9", "", ""}));

    // Numbers as text; equal descriptions by number; only the range moves.
    slots = With(3, {"B/12", "A/2", "A/112", "A/112"});
    // Slots 2 and 7 are guards just outside the sorted range 3..6. "Z" before it and "0" after it
    // would both change places if the sort reached one slot too far.
    slots[2] = S("Z/0");
    slots[7] = S("0/0");
    ASSERT_TRUE(SortSlots(slots, {3, 4}, SortKey::Description));
    EXPECT_EQ(Window(slots, 2, 6),
              std::vector<std::string>({"Z/0", "A/112", "A/112", "A/2", "B/12", "0/0"}));
    // Numbers compare character by character: "112" precedes "12" because '1' is below '2' in
    // second place, and "12" precedes "2" in the first.
    ASSERT_TRUE(SortSlots(slots, {3, 4}, SortKey::Number));
    EXPECT_EQ(Window(slots, 3, 4), std::vector<std::string>({"A/112", "A/112", "B/12", "A/2"}));
    // A single slot has no order to change, so the sort reports false.
    EXPECT_FALSE(SortSlots(slots, {3, 1}, SortKey::Number));

    // The whole full table: already in number order as text it is not.
    SlotContents full = Full();
    ASSERT_TRUE(SortSlots(full, {0, SlotCount}, SortKey::Number));
    EXPECT_EQ(Window(full, 0, 4), std::vector<std::string>({"N0/0", "N1/1", "N10/10", "N100/100"}));
    // As text, "99" is the greatest of 0..127; "127" sorts near the front, among the numbers
    // starting with 1.
    EXPECT_EQ(Show(full[127]), "N99/99");
}

// A table whose slots 0..3 hold a, b, c and nothing, with slot 1 already
// marked changed.
class WorksheetEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new table has empty labels, so they must be written before the tests can tell plain
        // ones from marked ones.
        table.ResetTableLabels();
        for (int p = 0; p < 3; ++p) {
            table.SetSlotDescription(p, std::string(1, static_cast<char>('a' + p)));
            table.SetSlotNumber(p, std::to_string(p));
        }
        table.MarkSlotChanged(1);
        // The snapshot is taken after the mark on slot 1, so it is the state, mark included, that
        // every Undo must bring back.
        start = ReadSlotStates(table);
    }

    PhoneBookTable table;
    std::vector<SlotState> start;
};

// All cases share one table and rely on the Undo at the end of each pass; a failed Undo would also
// upset the cases after it.
TEST_F(WorksheetEditTest, EachOperationIsUndoneAndRedoneWithItsChangeMarks) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        bool (*operation)(SlotContents&);
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"move up",
         [](SlotContents& s) {
             return MoveUp(s, {1, 2});
         },
         {0, 1, 2}},
        {"move down",
         [](SlotContents& s) {
             return MoveDown(s, {0, 1});
         },
         {0, 1}},
        {"insert",
         [](SlotContents& s) {
             // a, b and c move to slots 1 to 3 and slot 0 becomes empty, so four slots differ.
             return InsertEmpty(s, {0, 1});
         },
         {0, 1, 2, 3}},
        {"delete",
         [](SlotContents& s) {
             return DeleteSlots(s, {0, 1});
         },
         {0, 1, 2}},
        {"swap", [](SlotContents& s) { return SwapSlots(s, 2, 127); }, {2, 127}},
        {"clear",
         [](SlotContents& s) {
             // Slots 3 and 4 are empty already, so of the three cleared slots only slot 2 enters
             // the edit.
             return ClearSlots(s, {2, 3});
         },
         {2}},
        {"sort",
         [](SlotContents& s) {
             // The range is already in number order. The sort still returns true, and the edit
             // simply holds no changes.
             return SortSlots(s, {0, 4}, SortKey::Number);
         },
         {}},
        {"sort back",
         [](SlotContents& s) {
             // The sort puts the swapped a and c back, so the contents match the table again. The
             // edit is found by comparing the two and not by recording steps, hence no changes.
             std::swap(s[0], s[2]);
             return SortSlots(s, {0, 3}, SortKey::Description);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotContents contents = ReadContents(table);
        ASSERT_TRUE(c.operation(contents));
        // The table still holds the old contents here, because the operation worked on a copy. The
        // edit must be made before Redo, while there is a difference to find.
        const TableEdit edit = EditTo(table, contents);
        std::vector<int> changed;
        for (const auto& change : edit.Changes()) {
            changed.push_back(change.position);
        }
        EXPECT_EQ(changed, c.changed) << "only slots whose content changes";

        edit.Redo(table);
        EXPECT_EQ(ReadContents(table), contents);
        for (int p : c.changed) {
            EXPECT_EQ(table.Cell(p + 1, 0), PhoneBookTable::ChangedLabel(p)) << p;
        }
        // Redo must set the slots to their target state and not repeat the operation: a second
        // move would carry the block one slot further.
        edit.Redo(table);
        EXPECT_EQ(ReadContents(table), contents) << "twice is once";

        edit.Undo(table);
        EXPECT_EQ(ReadSlotStates(table), start) << "texts and marks as they were";
        // Slot 0 was plain and slot 1 marked at the start, so Undo may neither leave new marks
        // behind nor clear an older one.
        EXPECT_EQ(table.Cell(1, 0), PhoneBookTable::PlainLabel(0));
        EXPECT_EQ(table.Cell(2, 0), PhoneBookTable::ChangedLabel(1));
        edit.Redo(table);
        edit.Undo(table);
        EXPECT_EQ(ReadSlotStates(table), start);
    }
}

TEST_F(WorksheetEditTest, AnEditBetweenTwoStatesHoldsTheSlotsThatDiffer) {
    PhoneBookTable other = table;
    other.SetCellObserver(nullptr);
    other.MarkSlotChanged(0);  // the mark alone is a change
    other.SetSlotNumber(127, "999");
    const TableEdit edit = TableEdit::Between(start, ReadSlotStates(other));
    // Slot 0 differs only in its mark and slot 127 only in its number; either is enough for a slot
    // to be held, and the positions ascend.
    ASSERT_EQ(edit.Changes().size(), 2u);
    EXPECT_EQ(edit.FirstPosition(), 0);
    EXPECT_EQ(edit.Changes()[1].position, 127);

    // Applied to the table it was taken from, it makes the other one.
    edit.Redo(table);
    EXPECT_EQ(ReadSlotStates(table), ReadSlotStates(other));
    EXPECT_TRUE(TableEdit::Between(start, start).Empty());
    // An edit without changes has no first slot and answers -1, so a caller must check before
    // using it as a position.
    EXPECT_EQ(TableEdit().FirstPosition(), -1);
    // Two states are compared slot by slot, so lists of different length are refused with an
    // exception.
    EXPECT_THROW(TableEdit::Between(start, {}), std::invalid_argument);
}

}  // namespace
