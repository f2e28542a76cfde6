// SPDX-License-Identifier: GPL-3.0-or-later
// The phone book's table: labels, headers and slots as grid cells, and the
// observer that hears of every changed cell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "phonebook/phone_book_table.h"

namespace {

using namespace phonebook;

// Checks the table as a grid: row 0 carries the headers and slot p sits in row p + 1, with its
// label in column 0, description in column 1 and number in column 2. The tests write through the
// slot setters and read back through grid cells, slot getters, the observer's record or the filled
// count, which holds these views to one mapping. No state is shared between tests, as each builds
// its own table; labels exist only once a reset or a change mark has written them.
TEST(PhoneBookTableTest, StartsEmptyAndResetWritesLabelsAndHeadersOnly) {
    PhoneBookTable table;
    for (int row = 0; row < PhoneBookTable::GridRowCount; ++row) {
        for (int column = 0; column < PhoneBookTable::GridColumnCount; ++column) {
            ASSERT_EQ(table.Cell(row, column), "") << row << "," << column;
        }
    }
    // Slot 5 gets texts and a change mark before the reset, so the checks tell apart what the
    // reset overwrites and what it keeps: the label in row 6 is plain again, both texts stay.
    table.SetSlotDescription(5, "Dom");
    table.SetSlotNumber(5, "0123");
    table.MarkSlotChanged(5);

    table.ResetTableLabels();

    EXPECT_EQ(table.Cell(0, 0), "");
    EXPECT_EQ(table.Cell(0, 1), "    Opis");
    EXPECT_EQ(table.Cell(0, 2), "    Nr telefonu");
    EXPECT_EQ(table.Cell(1, 0), "    0");
    EXPECT_EQ(table.Cell(6, 0), "    5");
    EXPECT_EQ(table.Cell(128, 0), "    127");
    EXPECT_EQ(table.GetSlotDescription(5), "Dom");
    EXPECT_EQ(table.GetSlotNumber(5), "0123");
    EXPECT_EQ(table.GetSlotDescription(6), "");
}

TEST(PhoneBookTableTest, MarkSlotChangedTouchesOnlyItsOwnLabelAndOnlyOnce) {
    PhoneBookTable table;
    table.ResetTableLabels();
    for (int p : {0, 12, 127}) {
        SCOPED_TRACE(p);
        table.MarkSlotChanged(p);
        table.MarkSlotChanged(p);
        EXPECT_EQ(table.Cell(p + 1, 0), "    " + std::to_string(p) + "         Zmieniony");
    }
    // Rows 2 and 127 belong to slots 1 and 126, the direct neighbours of the marked slots 0 and
    // 127, where an index off by one would show.
    EXPECT_EQ(table.Cell(2, 0), "    1");
    EXPECT_EQ(table.Cell(127, 0), "    126");
    EXPECT_EQ(table.Cell(13, 0), "    12         Zmieniony");
}

TEST(PhoneBookTableTest, StoresAnyTextUnchecked) {
    PhoneBookTable table;
    const std::string longText(300, 'x');
    table.SetSlotDescription(0, longText);
    table.SetSlotNumber(127, "12a4 ");
    EXPECT_EQ(table.GetSlotDescription(0), longText);
    EXPECT_EQ(table.GetSlotNumber(127), "12a4 ");
    EXPECT_EQ(table.Cell(1, 0), "");  // writing a slot leaves its label alone
}

TEST(PhoneBookTableTest, TheObserverHearsOfEveryChangedCellAndOfNoOther) {
    PhoneBookTable table;
    std::vector<std::pair<int, int>> heard;
    table.SetCellObserver([&](int row, int column) { heard.emplace_back(row, column); });

    table.SetSlotDescription(3, "Dom");
    table.SetSlotDescription(3, "Dom");  // the same text is no change
    table.SetSlotNumber(3, "48");
    table.MarkSlotChanged(3);
    table.MarkSlotChanged(3);

    // Slot 3 is row 4. Five calls leave three entries, because the repeated description and the
    // second mark change no cell.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 0}}));
    heard.clear();
    table.ResetTableLabels();
    // 128 labels and two headers change. The corner cell (0, 0) stays empty and is not reported,
    // while slot 3 counts because its marked label becomes plain again.
    EXPECT_EQ(heard.size(), 128u + 2u);
    EXPECT_EQ(heard.back(), std::make_pair(0, 2));
}

TEST(PhoneBookTableTest, ASlotIsFilledByAnyDescriptionOrNumberAndCountedOnce) {
    const struct {
        const char* description;
        const char* number;
        bool filled;
    } cases[] = {
        {"", "", false},       {"Dom", "", true},  {"", "0123", true},
        {"Dom", "0123", true}, {" ", "", true},  // a blank is something held
        {"", "x", true},       {"\x1A", "", true},
    };
    PhoneBookTable table;
    table.ResetTableLabels();
    table.MarkSlotChanged(3);  // a label alone fills nothing
    EXPECT_EQ(FilledSlotCount(table), 0);
    int expected = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(IsFilled(c.description, c.number), c.filled);
        // The slots at both ends of the table, and one between.
        for (const int p : {0, 64, 127}) {
            // A new table for each position means the count can only be 0 or 1, so a slot missed
            // at either end shows at once.
            PhoneBookTable one;
            one.SetSlotDescription(p, c.description);
            one.SetSlotNumber(p, c.number);
            EXPECT_EQ(IsFilled(one, p), c.filled) << p;
            EXPECT_EQ(FilledSlotCount(one), c.filled ? 1 : 0) << p;
        }
        // The seven cases take slots 100 to 106 and stay filled together, so the final count is 6:
        // only the first case holds nothing, and "Dom" with "0123" adds one, not two.
        table.SetSlotDescription(static_cast<int>(i) + 100, c.description);
        table.SetSlotNumber(static_cast<int>(i) + 100, c.number);
        expected += c.filled ? 1 : 0;
    }
    EXPECT_EQ(FilledSlotCount(table), expected);
}

}  // namespace
