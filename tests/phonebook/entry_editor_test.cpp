// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "phonebook/entry_editor.h"
#include "phonebook/phone_book_table.h"

namespace phonebook {

void PrintTo(const EntryTexts& texts, std::ostream* out) {
    *out << ::testing::PrintToString(texts.position) << " | "
         << ::testing::PrintToString(texts.description) << " | "
         << ::testing::PrintToString(texts.number);
}

}  // namespace phonebook

namespace {

using namespace phonebook;

using Kind = EditorMessage::Kind;

constexpr char kMissing[] = "Niepoprawne dane\nWszystkie pola muszą być wypełnione";
constexpr char kPositionNotNumber[] = "Nr pozycji musi być liczbą";
constexpr char kOutOfRange[] = "Nr pozycji: liczba z zakresu 0-127";
constexpr char kNumberNotDigits[] = "Nr telefonu musi być liczbą";

// Windows-1250 bytes of "ąćęłńóśźż" and "ĄĆĘŁŃÓŚŹŻ", and the no-break space.
const std::string kPolishLower = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";
const std::string kPolishUpper = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
const std::string kPolish18 = kPolishLower + kPolishUpper;
const std::string kNoBreakSpace = "\xA0";

// The three boxes' texts written as "position|description|number".
EntryTexts Boxes(const std::string& joined) {
    const size_t first = joined.find('|');
    const size_t second = joined.find('|', first + 1);
    return EntryTexts{joined.substr(0, first), joined.substr(first + 1, second - first - 1),
                      joined.substr(second + 1)};
}

using Cells = std::vector<std::string>;

Cells AllCells(const PhoneBookTable& table) {
    Cells cells;
    for (int row = 0; row < PhoneBookTable::GridRowCount; ++row) {
        for (int column = 0; column < PhoneBookTable::GridColumnCount; ++column) {
            cells.push_back(table.Cell(row, column));
        }
    }
    return cells;
}

// A table as after start-up and a load: labels, headers, and a few entries,
// so that a store or a clear has something to replace and something to spare.
void PrepareTable(PhoneBookTable& table) {
    table.ResetTableLabels();
    for (int p : {4, 5, 6, 16, 126, 127}) {
        table.SetSlotDescription(p, "Stary " + std::to_string(p));
        table.SetSlotNumber(p, std::to_string(100 + p));
    }
}

// The cells of `before` with slot p written as the editor writes it.
Cells WithSlot(Cells before, int p, const std::string& description, const std::string& number) {
    const size_t row = static_cast<size_t>(p + 1) * PhoneBookTable::GridColumnCount;
    before[row] = PhoneBookTable::ChangedLabel(p);
    before[row + 1] = description;
    before[row + 2] = number;
    return before;
}

using Handler = EditorOutcome (*)(PhoneBookTable&, const EntryTexts&, bool);

// An entry that is written: the slot and what it holds afterwards.
struct WriteCase {
    std::string typed;
    bool autoIncrement;
    int slot;
    std::string description;
    std::string number;
    std::string afterwards;  // the boxes when the handler ends
};

void CheckWrites(Handler handler, const std::vector<WriteCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(Boxes(c.typed)) +
                     (c.autoIncrement ? ", auto-increment" : ""));
        PhoneBookTable table;
        PrepareTable(table);
        const Cells before = AllCells(table);

        const EditorOutcome outcome = handler(table, Boxes(c.typed), c.autoIncrement);

        EXPECT_EQ(outcome.message.kind, Kind::None);
        EXPECT_EQ(outcome.message.text, "");
        EXPECT_EQ(outcome.slot, c.slot);
        EXPECT_EQ(outcome.texts, Boxes(c.afterwards));
        EXPECT_EQ(AllCells(table), WithSlot(before, c.slot, c.description, c.number));
    }
}

// An entry that is refused: the box shown, and the table left alone.
struct StopCase {
    std::string typed;
    bool autoIncrement;
    Kind kind;
    const char* message;
    std::string afterwards;
};

void CheckStops(Handler handler, const std::vector<StopCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(Boxes(c.typed)) +
                     (c.autoIncrement ? ", auto-increment" : ""));
        PhoneBookTable table;
        PrepareTable(table);
        const Cells before = AllCells(table);

        const EditorOutcome outcome = handler(table, Boxes(c.typed), c.autoIncrement);

        EXPECT_EQ(outcome.message.kind, c.kind);
        EXPECT_EQ(outcome.message.text, c.message);
        EXPECT_EQ(outcome.slot, std::nullopt);
        EXPECT_EQ(outcome.texts, Boxes(c.afterwards));
        EXPECT_EQ(AllCells(table), before) << "a refused entry must leave the table as it was";
    }
}

TEST(StoreEntryTest, TrimsChecksCutsAndWritesTheSlot) {
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const std::string blankSixteenth = "Jan Kowalski ab x";  // the 16th character is the blank
    CheckWrites(
        StoreEntry,
        {
            // Blanks and control characters go from both ends, also in the boxes.
            {"  5  |Dom|123", false, 5, "Dom", "123", "5|Dom|123"},
            {"\t5\r\n|\x01 Dom\x1F | 123\t", false, 5, "Dom", "123", "5|Dom|123"},
            {"7|Pan  Jan|600", false, 7, "Pan  Jan", "600", "7|Pan  Jan|600"},
            {"7|" + kNoBreakSpace + "Dom" + kNoBreakSpace + "|600", false, 7,
             kNoBreakSpace + "Dom" + kNoBreakSpace, "600",
             "7|" + kNoBreakSpace + "Dom" + kNoBreakSpace + "|600"},
            // A store replaces what the slot held.
            {"5|Nowy|555", false, 5, "Nowy", "555", "5|Nowy|555"},
            // Auto-increment: the next position in decimal, the other boxes emptied;
            // after 127 the boxes keep their texts.
            {"$7F|Ostatni|127", true, 127, "Ostatni", "127", "$7F|Ostatni|127"},
            {"0x7F|Ostatni|127", true, 127, "Ostatni", "127", "0x7F|Ostatni|127"},
            {"126|Przedostatni|126", true, 126, "Przedostatni", "126", "127||"},
            {"0|Pierwszy|1", true, 0, "Pierwszy", "1", "1||"},
            {"007|Bond|7", true, 7, "Bond", "7", "8||"},
            {"x1f|Hex|31", true, 31, "Hex", "31", "32||"},
            {" 12 | Opis | 12 ", false, 12, "Opis", "12", "12|Opis|12"},
            // The description: its first 16 characters; the box keeps them all.
            {"3|" + twenty + "|1", false, 3, twenty.substr(0, 16), "1", "3|" + twenty + "|1"},
            {"3|" + blankSixteenth + "|1", false, 3, "Jan Kowalski ab ", "1",
             "3|" + blankSixteenth + "|1"},
            {"3|" + kPolish18.substr(0, 16) + "|1", false, 3, kPolish18.substr(0, 16), "1",
             "3|" + kPolish18.substr(0, 16) + "|1"},
            {"3|" + kPolish18 + "|1", false, 3, kPolish18.substr(0, 16), "1",
             "3|" + kPolish18 + "|1"},
            // The number: its first 16 characters; what follows is not checked.
            {"3|Dom|12345678901234567890", false, 3, "Dom", "1234567890123456",
             "3|Dom|12345678901234567890"},
            {"3|Dom|1234567890123456abc", false, 3, "Dom", "1234567890123456",
             "3|Dom|1234567890123456abc"},
            {"3|Dom|0000000000000000", false, 3, "Dom", "0000000000000000",
             "3|Dom|0000000000000000"},
        });
}

TEST(StoreEntryTest, RefusesWithOneBoxAndLeavesTheTable) {
    CheckStops(StoreEntry,
               {
                   // An empty box, after trimming, is tested first and in box order.
                   {"|Dom|1", false, Kind::Information, kMissing, "|Dom|1"},
                   {"5|    |1", false, Kind::Information, kMissing, "5||1"},
                   {"5|Dom|\t\r\n", false, Kind::Information, kMissing, "5|Dom|"},
                   {" | | ", true, Kind::Information, kMissing, "||"},
                   {"abc||1", false, Kind::Information, kMissing, "abc||1"},
                   {"5|Dom|", false, Kind::Information, kMissing, "5|Dom|"},
                   // The position.
                   {"128|Dom|1", false, Kind::Information, kOutOfRange, "128|Dom|1"},
                   {"-1|Dom|1", true, Kind::Information, kOutOfRange, "-1|Dom|1"},
                   {"$FFFFFFFF|Dom|1", false, Kind::Information, kOutOfRange, "$FFFFFFFF|Dom|1"},
                   {"$80|Dom|1", false, Kind::Information, kOutOfRange, "$80|Dom|1"},
                   {"2147483648|Dom|1", false, Kind::Error, kPositionNotNumber, "2147483648|Dom|1"},
                   {" 12a |Dom|1", false, Kind::Error, kPositionNotNumber, "12a|Dom|1"},
                   {"1 2|Dom|1", false, Kind::Error, kPositionNotNumber, "1 2|Dom|1"},
                   {"x|Dom|abc", false, Kind::Error, kPositionNotNumber, "x|Dom|abc"},
                   // The number: a non-digit among its first 16 characters empties its box.
                   {"3|Dom|12a4", false, Kind::Error, kNumberNotDigits, "3|Dom|"},
                   {"3|Dom|12 34", false, Kind::Error, kNumberNotDigits, "3|Dom|"},
                   {"3|Dom|+48", false, Kind::Error, kNumberNotDigits, "3|Dom|"},
                   {"3|Dom|0x10", false, Kind::Error, kNumberNotDigits, "3|Dom|"},
                   {"3|Dom|12\xB3", false, Kind::Error, kNumberNotDigits, "3|Dom|"},
                   {"3|Dom|123456789012345a", false, Kind::Error, kNumberNotDigits, "3|Dom|"},
                   {" 3 | Dom |-5", true, Kind::Error, kNumberNotDigits, "3|Dom|"},
               });
}

TEST(ClearEntryTest, EmptiesTheSlotAndTheDescriptionAndNumberBoxes) {
    CheckWrites(ClearEntry,
                {
                    // The position is not trimmed: blanks before it are skipped by the conversion.
                    {"  5|Opis|123", false, 5, "", "", "  5||"},
                    {"5||", false, 5, "", "", "5||"},
                    {"9|x|y", false, 9, "", "", "9||"},
                    // The description and number boxes are neither read nor checked.
                    {"6|  |12a4", false, 6, "", "", "6||"},
                    {"126|a|b", true, 126, "", "", "127||"},
                    {"127|a|b", true, 127, "", "", "127||"},
                    {"$10||", true, 16, "", "", "17||"},
                });
}

TEST(ClearEntryTest, RefusesAPositionAsStoringDoesButAnEmptyOneAsNoNumber) {
    CheckStops(
        ClearEntry,
        {
            {"5  |Opis|123", false, Kind::Error, kPositionNotNumber, "5  |Opis|123"},
            {"\t5|Opis|123", false, Kind::Error, kPositionNotNumber, "\t5|Opis|123"},
            {"|Opis|123", true, Kind::Error, kPositionNotNumber, "|Opis|123"},
            {"   |Opis|123", true, Kind::Error, kPositionNotNumber, "   |Opis|123"},
            {"2147483648||", false, Kind::Error, kPositionNotNumber, "2147483648||"},
            {"128|Opis|123", true, Kind::Information, kOutOfRange, "128|Opis|123"},
            {"-1|Opis|123", false, Kind::Information, kOutOfRange, "-1|Opis|123"},
            {"$FFFFFFFF|Opis|123", false, Kind::Information, kOutOfRange, "$FFFFFFFF|Opis|123"},
        });
}

bool IsDigits(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Every combination of a few awkward texts: a store either shows a box and
// leaves the table alone, or writes one slot in the filled state that the
// device can take (a description of 1 to 16 characters not starting with a
// blank or control character, a number of 1 to 16 digits).
TEST(StoreEntryTest, WritesOnlyFilledSlotsAndOnlyWithoutABox) {
    const std::string positions[] = {"",    " ",  "0",  " 127 ", "$7f",
                                     "128", "-0", "+1", "1 2",   std::string(1, '\0') + "1"};
    const std::string descriptions[] = {
        "", "\t", "a", " a ", std::string(40, 'x'), std::string(15, 'y') + " \x01z", kPolish18};
    const std::string numbers[] = {"",
                                   " ",
                                   "1",
                                   std::string(16, '9'),
                                   std::string(30, '8'),
                                   std::string(16, '7') + "x",
                                   "1x",
                                   std::string("\x01") + "5\x7F"};
    PhoneBookTable table;
    PrepareTable(table);
    for (const auto& position : positions) {
        for (const auto& description : descriptions) {
            for (const auto& number : numbers) {
                for (bool autoIncrement : {false, true}) {
                    const EntryTexts typed{position, description, number};
                    SCOPED_TRACE(::testing::PrintToString(typed));
                    const Cells before = AllCells(table);

                    const EditorOutcome outcome = StoreEntry(table, typed, autoIncrement);

                    if (outcome.message.kind != Kind::None) {
                        ASSERT_FALSE(outcome.slot.has_value());
                        ASSERT_EQ(AllCells(table), before);
                        continue;
                    }
                    ASSERT_TRUE(outcome.slot.has_value());
                    const int p = *outcome.slot;
                    ASSERT_GE(p, 0);
                    ASSERT_LT(p, PhoneBookTable::SlotCount);
                    const std::string stored = table.GetSlotDescription(p);
                    const std::string digits = table.GetSlotNumber(p);
                    EXPECT_GE(stored.size(), 1u);
                    EXPECT_LE(stored.size(), 16u);
                    EXPECT_GT(static_cast<unsigned char>(stored[0]), 32);
                    EXPECT_GE(digits.size(), 1u);
                    EXPECT_LE(digits.size(), 16u);
                    EXPECT_TRUE(IsDigits(digits));
                    EXPECT_EQ(table.Cell(p + 1, 0), PhoneBookTable::ChangedLabel(p));
                }
            }
        }
    }
}

TEST(TrimEntryTextTest, RemovesCodesUpTo32AtBothEndsOnly) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {std::string("\0\x01\x1F \t\r\n", 7), ""},
        {" a ", "a"},
        {"\ta b\n", "a b"},
        {std::string("\0x\0", 3), "x"},
        {"! !", "! !"},
        {"\x7F", "\x7F"},  // DEL is above 32
        {kNoBreakSpace + "a" + kNoBreakSpace, kNoBreakSpace + "a" + kNoBreakSpace},
        {"\xB9 ", "\xB9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(TrimEntryText(c.text), c.trimmed);
    }
}

}  // namespace
