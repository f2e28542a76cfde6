// SPDX-License-Identifier: GPL-3.0-or-later
// Rows copied out of the grid and pasted in from a spreadsheet: the text a
// copy makes, and what a paste writes or why it writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/pasted_rows.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/windows1250.h"

namespace {

using namespace phonebook;

// Texts in these tests are UTF-8 literals, while the table and the planner work on Windows-1250
// bytes, one byte to a letter. A text with Polish letters must pass through here on its way in;
// plain ASCII is the same in both encodings and may go in directly.
std::string W(const std::string& utf8) {
    return windows1250::FromUtf8(utf8);
}

// The plan as "position:description/number" items, or the refusal.
std::vector<std::string> Shown(const PastePlan& plan) {
    // A refusal becomes a single item starting with "! ", so a plan refused by mistake shows its
    // reason in the failed comparison instead of an empty list.
    if (plan.Refused()) {
        return {"! " + plan.refusal};
    }
    std::vector<std::string> shown;
    // Items keep the order of the plan, which is that of the pasted rows and not of the slots: the
    // "mixed" case below expects 40, 41, 3, 4.
    for (const PastedSlot& slot : plan.placed) {
        // Only the description is turned back into UTF-8, to match the literals; the number is
        // compared as it is, being digits.
        shown.push_back(std::to_string(slot.position) + ":" +
                        windows1250::ToUtf8(slot.content.description) + "/" + slot.content.number);
    }
    return shown;
}

TEST(PastedRowsTest, CopiedRowsAreTabSeparatedAndPasteBackAsTheyWere) {
    PhoneBookTable table;
    table.SetSlotDescription(126, W("Żona \"kom\""));
    table.SetSlotNumber(126, "600100200");
    table.SetSlotDescription(127, "Tab\there");
    // The range is a first slot and a count. Five slots from 125 would run to 129, so the copy has
    // to end at 127 after three rows.
    const std::string text = FormatRows(table, {125, 5});
    // A cell holding a quote or a tab is put in quotes, with inner quotes doubled; otherwise the
    // tab in slot 127 would be read back as a column border. Empty slots still give a row with
    // their position.
    EXPECT_EQ(text,
              "125\t\t\n126\t" + W("\"Żona \"\"kom\"\"\"") + "\t600100200\n127\t\"Tab\there\"\t\n");

    // Pasted elsewhere with the gap between them, or back where they were.
    table.SetSlotNumber(127, "1");
    // A row with a description but no number is refused on paste, so 127 has been given a number
    // and 125 gets both texts. Slot 126 is emptied to show that an empty slot between filled ones
    // survives the round trip.
    table.SetSlotDescription(125, "X");
    table.SetSlotNumber(125, "5");
    table.SetSlotDescription(126, "");
    table.SetSlotNumber(126, "");
    const std::string copied = FormatRows(table, {125, 3});
    // The first row goes to slot 0 and later positions keep their distance from it: 127 lands on 0
    // + (127 - 125) = 2.
    EXPECT_EQ(Shown(PlanPaste(copied, 0)),
              std::vector<std::string>({"0:X/5", "1:/", "2:Tab\there/1"}));
    EXPECT_EQ(Shown(PlanPaste(copied, 0, PastePlacement::AtRowPositions)),
              std::vector<std::string>({"125:X/5", "126:/", "127:Tab\there/1"}));
}

// A row without a position takes the slot after the row before it. When pasting from a chosen
// slot, the first row's position sets the shift: 40 pasted at 50 shifts by 10, so B follows at 51,
// 43 becomes 53 and D follows at 54.
TEST(PastedRowsTest, PlacesRowsFromTheCurrentSlotOrAtTheirPositions) {
    const struct {
        const char* name;
        std::string text;
        int first;
        std::vector<std::string> shown;
        // Kept last with a default, so that a case names the placement only when it pastes at the
        // rows' own positions.
        PastePlacement placement = PastePlacement::FromFirstSlot;
    } cases[] = {
        // LibreOffice Calc copies cells as tab-separated lines.
        {"two columns", "Dom\t0123\nPraca\t600100200\n", 10, {"10:Dom/0123", "11:Praca/600100200"}},
        // Excel ends lines with CR LF, the last one too.
        {"with positions",
         "5\tDom\t0123\r\n0x7F\tKoniec\t9\r\n",
         10,
         {"5:Dom/0123", "127:Koniec/9"},
         PastePlacement::AtRowPositions},
        {"the same from slot 3",
         "5\tDom\t0123\r\n0x7F\tKoniec\t9\r\n",
         3,
         {"3:Dom/0123", "125:Koniec/9"}},
        {"mixed",
         "40\tA\t1\nB\t2\n3\tC\t3\nD\t4",
         0,
         {"40:A/1", "41:B/2", "3:C/3", "4:D/4"},
         PastePlacement::AtRowPositions},
        {"mixed from slot 50",
         "40\tA\t1\nB\t2\n43\tC\t3\nD\t4",
         50,
         {"50:A/1", "51:B/2", "53:C/3", "54:D/4"}},
        {"semicolons", "Dom;0123\r\nPraca;456", 126, {"126:Dom/0123", "127:Praca/456"}},
        {"own export",
         "Pozycja;Opis numeru;Nr telefonu\r\n7;Ala;12\r\n",
         0,
         {"7:Ala/12"},
         PastePlacement::AtRowPositions},
        {"an empty slot", "5\t\t\n6\t  \t \n", 0, {"0:/", "1:/"}},
        {"trimmed and cut",
         " 5 \t  Bardzo długi opis pozycji \t 12345678901234567890 \t\t\n",
         0,
         {"5:Bardzo długi opi/1234567890123456"},
         PastePlacement::AtRowPositions},
        {"digits then letters", "A\t1234567890123456wew. 12", 0, {"0:A/1234567890123456"}},
        {"quoted cells",
         "\"Dwa\nwiersze\"\t\"12\"\n\"Ma \"\"cudzysłów\"\"\"\t3\n",
         0,
         {"0:Dwa wiersze/12", "1:Ma \"cudzysłów\"/3"}},
        {"blank lines", "\n\nDom\t1\n\n\nPraca\t2\n\n", 50, {"50:Dom/1", "51:Praca/2"}},
        {"Polish letters", "Łódź Bałuty\t426", 0, {"0:Łódź Bałuty/426"}},
        // A row is read one at a time; the cells after the third are only
        // looked at, never kept.
        {"a hundred thousand empty cells after a row",
         "5\tDom\t1" + std::string(100000, '\t') + "\n6\tPraca\t2",
         0,
         {"0:Dom/1", "1:Praca/2"}},
        {"a million blank lines", std::string(1000000, '\n') + "Dom\t1", 7, {"7:Dom/1"}},
    };
    for (const auto& c : cases) {
        // The case's name is printed rather than its text, which can be a million characters long.
        EXPECT_EQ(Shown(PlanPaste(W(c.text), c.first, c.placement)), c.shown) << c.name;
    }
}

// Row numbers in the messages count blank lines too. In "5, blank, 4, C" the row C is the fourth;
// at the rows' positions it follows 4 onto 5, which row 1 already took. Pasted from slot 0 the
// same text stops earlier, at row 3, because 0 + (4 - 5) = -1 lies before the table.
TEST(PastedRowsTest, RefusesTheWholePasteAtTheFirstRowThatDoesNotFit) {
    const struct {
        std::string text;
        int first;
        std::string refusal;
        PastePlacement placement = PastePlacement::FromFirstSlot;
    } cases[] = {
        {"", 0, "Schowek nie zawiera wierszy do wklejenia"},
        {"\n \t \n", 0, "Schowek nie zawiera wierszy do wklejenia"},
        {"Dom\t1\nPraca\t12a4", 0, "Wiersz 2: Nr telefonu musi być liczbą"},
        {"Dom\t+48 600", 0, "Wiersz 1: Nr telefonu musi być liczbą"},
        {"Dom\t\n", 0, "Wiersz 1: opis i numer muszą być oba wypełnione albo oba puste"},
        {"\t123\n", 0, "Wiersz 1: opis i numer muszą być oba wypełnione albo oba puste"},
        {"5a\tDom\t1", 0, "Wiersz 1: Nr pozycji musi być liczbą"},
        {"128\tDom\t1", 0, "Wiersz 1: Nr pozycji: liczba z zakresu 0-127"},
        {"-1\tDom\t1", 0, "Wiersz 1: Nr pozycji: liczba z zakresu 0-127"},
        {"A\t1\nB\t2\nC\t3", 126,
         "Wiersz 3: nie mieści się w tabeli, która kończy się na pozycji 127"},
        {"5\tA\t1\n\n4\tB\t2\nC\t3", 0, "Wiersz 4: pozycja 5 powtarza się (wiersz 1)",
         PastePlacement::AtRowPositions},
        {"5\tA\t1\n\n4\tB\t2\nC\t3", 0,
         "Wiersz 3: nie mieści się w tabeli, która kończy się na pozycji 127"},
        {"5\tA\t1\n\n100\tB\t2", 40,
         "Wiersz 3: nie mieści się w tabeli, która kończy się na pozycji 127"},
        {"Dom", 0, "Wiersz 1: potrzebne są opis i numer, rozdzielone tabulatorem albo średnikiem"},
        {"1\tDom\t2\tuwagi", 0,
         "Wiersz 1: za dużo kolumn; wiersz ma pozycję, opis i numer albo opis i numer"},
        {"1\tDom\t2" + std::string(100000, '\t') + "uwagi", 0,
         "Wiersz 1: za dużo kolumn; wiersz ma pozycję, opis i numer albo opis i numer"},
    };
    for (const auto& c : cases) {
        const PastePlan plan = PlanPaste(W(c.text), c.first, c.placement);
        // One bad row empties the whole plan, including good rows read before it, so a caller
        // cannot write half a paste.
        EXPECT_TRUE(plan.placed.empty()) << c.text;
        EXPECT_EQ(plan.refusal, c.refusal) << c.text;
    }
}

TEST(PastedRowsTest, ANumberCleanerMakesNumbersDialableBeforeTheChecks) {
    // A stand-in for the import's rules: blanks and dashes go, a letter
    // cannot be made a digit.
    const NumberCleaner clean = [](const std::string& number) -> std::optional<std::string> {
        std::string digits;
        for (char c : number) {
            if (c >= '0' && c <= '9') {
                digits += c;
            } else if (c != ' ' && c != '-') {
                return std::nullopt;
            }
        }
        return digits;
    };
    // The second row has two empty cells and no position, so it counts as blank and is skipped.
    // With a position, as in "5\t\t", it would plan an empty slot instead.
    EXPECT_EQ(Shown(PlanPaste("Dom\t600-100 200\n\t\n", 3, PastePlacement::FromFirstSlot, clean)),
              std::vector<std::string>({"3:Dom/600100200"}));
    // A number the cleaner gives up on is refused with the same message as one that fails the
    // digit check.
    EXPECT_EQ(
        PlanPaste("Dom\t1\nBiuro\t12 wew. 5", 3, PastePlacement::FromFirstSlot, clean).refusal,
        "Wiersz 2: Nr telefonu musi być liczbą");
    EXPECT_EQ(PlanPaste("Dom\t600-100", 3).refusal, "Wiersz 1: Nr telefonu musi być liczbą")
        << "without a cleaner, the editor's rule";
}

// A line break inside a cell becomes one blank, CR LF included, and 0x1A is dropped without a
// blank. Trimming then removes blanks left at the ends, so "\nAla\n" gives "Ala".
TEST(PastedRowsTest, AQuotedCellsLineBreaksAndDataEndNeverReachASlot) {
    // The data file ends a line at CR and its data at 0x1A: a slot holding
    // either would scramble every later slot at the next load. A pasted cell
    // becomes one line as the edit boxes make it.
    const struct {
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"\"Ala\nma\"\t600\n", {"0:Ala ma/600"}}, {"\"Ala\r\nma\"\t600\n", {"0:Ala ma/600"}},
        {"\"Ala\rma\"\t600\n", {"0:Ala ma/600"}}, {"\"Ala\x1Ama\"\t600\n", {"0:Alama/600"}},
        {"\"\nAla\n\"\t600\n", {"0:Ala/600"}},    {"3\t\"Ala\"\t\"600\n\"\n", {"0:Ala/600"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(PlanPaste(c.text, 0)), c.expected) << c.text;
    }
}

TEST(PastedRowsTest, PastedSlotsWriteOnlyTheirOwnSlots) {
    SlotContents contents;
    contents[3] = SlotContent{"Stary", "1"};
    contents[4] = SlotContent{"Zostaje", "2"};
    // Slot 3 is overwritten and slot 0 is planned as empty, while slot 4 is not in the plan and
    // has to keep its content.
    WritePastedSlots(contents,
                     PlanPaste("3\tNowy\t9\n0\t\t", 0, PastePlacement::AtRowPositions).placed);
    EXPECT_EQ(contents[3], (SlotContent{"Nowy", "9"}));
    EXPECT_EQ(contents[4], (SlotContent{"Zostaje", "2"}));
    EXPECT_TRUE(contents[0].Empty());
}

}  // namespace
