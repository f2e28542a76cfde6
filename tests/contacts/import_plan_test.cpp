// SPDX-License-Identifier: GPL-3.0-or-later
// The import's preview: where the rows go, the ticks that leave rows out,
// the rows that do not fit, and what storing them does to the table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contacts/import_plan.h"
#include "phonebook/phone_book_table.h"
#include "support/contact_fixtures.h"

namespace {

using namespace contacts;
using phonebook::PhoneBookTable;

using Positions = std::vector<std::optional<int>>;

// Builds rows as an import file would give them, plans them against a prepared table and checks
// the plan before and after Apply writes it. A plan keeps the ticks and the placement, and its
// positions change with each SetLeftOut or SetPlacement that succeeds, so many tests change one
// plan step by step and read PositionsOf again. Apply then returns the slots it touched, and the
// tests look at descriptions, numbers and the labels in column 0. Other tests cover the texts for
// the user: the reasons, the tally and the names of the flags.
std::vector<SourceRow> Rows(int count) {
    std::vector<SourceRow> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(
            {"Osoba " + std::to_string(i), "60010020" + std::to_string(i % 10), std::nullopt, ""});
    }
    return rows;
}

// An empty position means either that the row is left out or that no slot was free for it;
// RowsThatDoNotFit tells the two apart.
Positions PositionsOf(const ImportPlan& plan) {
    Positions positions;
    for (const PlanRow& row : plan.Rows()) {
        positions.push_back(row.position);
    }
    return positions;
}

PhoneBookTable TableWith(std::initializer_list<int> filled) {
    PhoneBookTable table;
    // The labels start plain, and the setters below leave them so. A changed label found later
    // therefore comes from Apply.
    table.ResetTableLabels();
    for (int p : filled) {
        table.SetSlotDescription(p, "Było " + std::to_string(p));
        table.SetSlotNumber(p, "111");
    }
    return table;
}

TEST(ImportPlanTest, RowsGoWhereThePlacementSays) {
    const struct {
        const char* name;
        std::vector<int> filled;
        std::optional<Placement> placement;  // none: as the plan starts
        int rows;
        Positions positions;
    } cases[] = {
        {"into the first free slots", {0, 1, 3}, std::nullopt, 3, {2, 4, 5}},
        {"from a chosen position",
         {101},
         Placement{Placement::Mode::FreeSlotsFrom, 100},
         3,
         {100, 102, 103}},
        {"rows beyond the last slot do not fit",
         {},
         Placement{Placement::Mode::FreeSlotsFrom, 126},
         4,
         {126, 127, std::nullopt, std::nullopt}},
        {"replacing the whole table ignores what it holds",
         {0, 1, 2},
         Placement{Placement::Mode::ReplaceTable, 50},
         2,
         {0, 1}},
        {"a position before 0 is 0", {}, Placement{Placement::Mode::FreeSlotsFrom, -5}, 1, {0}},
        {"a position beyond 127 is 127",
         {},
         Placement{Placement::Mode::FreeSlotsFrom, 500},
         2,
         {127, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneBookTable table = TableWith({});
        for (int p : c.filled) {
            // Only the description is set: a slot without a number still counts as taken.
            table.SetSlotDescription(p, "x");
        }
        const ImportPlan plan(table, Rows(c.rows));
        // Without a placement in the case, the copy shows how a plan starts: with 0, 1 and 3
        // taken, three rows get 2, 4 and 5. From position 100 with 101 taken they get 100, 102 and
        // 103. From 126 only two of four rows fit, as the search does not go back to the free
        // slots before it.
        ImportPlan placed = plan;
        if (c.placement) {
            placed.SetPlacement(*c.placement);
        }
        EXPECT_EQ(PositionsOf(placed), c.positions);
    }
}

// A slot that holds only a number is not free either.
TEST(ImportPlanTest, AFullTableHasNoFreeSlotAndEveryRowIsListedAsNotFitting) {
    PhoneBookTable table;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        table.SetSlotNumber(p, "1");
    }
    ImportPlan plan(table, Rows(2));
    EXPECT_EQ(plan.FirstFreePosition(), std::nullopt);
    // The list holds indexes of rows, not positions in the table.
    EXPECT_EQ(plan.RowsThatDoNotFit(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(plan.PlacedCount(), 0);
    // The same plan, placed anew, has room at once, because replacing counts the slots as free
    // whatever they hold.
    plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
    EXPECT_TRUE(plan.RowsThatDoNotFit().empty());
}

TEST(ImportPlanTest, ATickLeavesARowOutAndTheNextOnesMoveUp) {
    std::vector<SourceRow> rows = Rows(3);
    // The row goes in at index 1, between rows that can be stored, so the positions show that it
    // uses up no slot.
    rows.insert(rows.begin() + 1, {"Biuro", "22 555 11 00 wew. 12", std::nullopt, ""});
    ImportPlan plan(TableWith({}), rows);
    // The row with an extension cannot be stored: out from the start.
    EXPECT_EQ(PositionsOf(plan), (Positions{0, std::nullopt, 1, 2}));
    EXPECT_TRUE(plan.Rows()[1].leftOut);
    // A refused tick returns false and changes nothing: a number with an extension cannot be
    // brought in by the user.
    EXPECT_FALSE(plan.SetLeftOut(1, false));
    EXPECT_TRUE(plan.Rows()[1].leftOut);
    // There are four rows, so index 9 is refused instead of being an error.
    EXPECT_FALSE(plan.SetLeftOut(9, true));

    EXPECT_TRUE(plan.SetLeftOut(0, true));
    // Rows 2 and 3 move from positions 1 and 2 to 0 and 1; ticking row 0 in again moves them back.
    EXPECT_EQ(PositionsOf(plan), (Positions{std::nullopt, std::nullopt, 0, 1}));
    EXPECT_TRUE(plan.RowsThatDoNotFit().empty());  // left out is not "does not fit"
    EXPECT_EQ(plan.PlacedCount(), 2);
    EXPECT_TRUE(plan.SetLeftOut(0, false));
    EXPECT_EQ(PositionsOf(plan), (Positions{0, std::nullopt, 1, 2}));
}

TEST(ImportPlanTest, RowsOfTheProgramsOwnExportGoBackToTheirPositions) {
    // The third field is the position that the file gives for the row, empty when it gives none.
    const std::vector<SourceRow> rows = {
        {"Piąta", "0048600123456", 5, ""},
        {"Dziewiąta", "22", 9, ""},
        {"Druga piąta", "33", 5, ""},  // the position is taken: the first free one
        {"Bez pozycji", "44", std::nullopt, ""},
    };
    ImportPlan plan(TableWith({0}), rows);
    // Filling free slots ignores the positions in the file: slot 0 is taken, so the rows get 1 to
    // 4 in their order.
    EXPECT_EQ(PositionsOf(plan), (Positions{1, 2, 3, 4}));
    plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
    // Replacing follows the file: 5 and 9 are granted, the second row that asks for 5 gets the
    // first free slot, 0, and the row without a position gets 1.
    EXPECT_EQ(PositionsOf(plan), (Positions{5, 9, 0, 1}));
    // The number is what the slot held; the country-code rule is not for it.
    EXPECT_EQ(plan.Rows()[0].number, "0048600123456");
    EXPECT_EQ(plan.Rows()[0].flags, 0u);
}

TEST(ImportPlanTest, StoringWritesTheRowsAsTheEditorDoes) {
    PhoneBookTable table = TableWith({0, 2});
    ImportPlan plan(
        table, {{"Łucja", "+48 600 100 200", std::nullopt, ""}, {"Jan", "601", std::nullopt, ""}});
    // Slots 0 and 2 are taken, so the two rows land in 1 and 3, and Apply returns those positions.
    EXPECT_EQ(plan.Apply(table), (std::vector<int>{1, 3}));
    EXPECT_EQ(table.GetSlotDescription(1), "\xA3ucja");  // Windows-1250
    EXPECT_EQ(table.GetSlotNumber(1), "600100200");
    EXPECT_EQ(table.GetSlotDescription(3), "Jan");
    // The rows of Cell run one ahead of the slots, so the label of slot 1 is in row 2.
    EXPECT_EQ(table.Cell(2, 0), PhoneBookTable::ChangedLabel(1));
    EXPECT_EQ(table.Cell(4, 0), PhoneBookTable::ChangedLabel(3));
    // What the table held stays, with its plain label.
    EXPECT_EQ(table.GetSlotDescription(0), "Było 0");
    EXPECT_EQ(table.Cell(1, 0), PhoneBookTable::PlainLabel(0));
    EXPECT_EQ(table.Cell(3, 0), PhoneBookTable::PlainLabel(2));
}

TEST(ImportPlanTest, ReplacingTheTableEmptiesAndMarksOnlyTheSlotsThatHeldSomething) {
    PhoneBookTable table = TableWith({0, 5, 127});
    ImportPlan plan(table, Rows(2));
    plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
    // The result lists the slots written, 0 and 1, together with those only emptied, 5 and 127.
    EXPECT_EQ(plan.Apply(table), (std::vector<int>{0, 1, 5, 127}));
    EXPECT_EQ(table.GetSlotDescription(0), "Osoba 0");
    EXPECT_EQ(table.GetSlotDescription(1), "Osoba 1");
    for (int p : {5, 127}) {
        EXPECT_EQ(table.GetSlotDescription(p), "");
        EXPECT_EQ(table.GetSlotNumber(p), "");
        EXPECT_EQ(table.Cell(p + 1, 0), PhoneBookTable::ChangedLabel(p));
    }
    // Slot 2 was empty before and after, so it is not in the result and its label stays plain.
    EXPECT_EQ(table.Cell(3, 0), PhoneBookTable::PlainLabel(2));
}

TEST(ImportPlanTest, APlanThatPlacesNoRowStoresNothingNotEvenWhenItReplacesTheTable) {
    std::vector<SourceRow> unstorable = Rows(2);
    for (SourceRow& row : unstorable) {
        // The extension makes both rows impossible to store, so neither placement has anything to
        // place.
        row.number = "22 555 01 00 wew. 12";
    }
    for (const Placement placement : {Placement{Placement::Mode::FreeSlotsFrom, 0},
                                      Placement{Placement::Mode::ReplaceTable, 0}}) {
        SCOPED_TRACE(static_cast<int>(placement.mode));
        PhoneBookTable table = TableWith({0, 5, 127});
        ImportPlan plan(table, unstorable);
        plan.SetPlacement(placement);
        EXPECT_FALSE(plan.Imports());
        // Under ReplaceTable this matters most: an import that brings nothing must not empty slots
        // 0, 5 and 127.
        EXPECT_EQ(plan.Apply(table), std::vector<int>{});
        for (int p : {0, 5, 127}) {
            EXPECT_EQ(table.GetSlotDescription(p), "Było " + std::to_string(p));
            EXPECT_EQ(table.Cell(p + 1, 0), PhoneBookTable::PlainLabel(p));
        }
    }
    PhoneBookTable table = TableWith({0});
    EXPECT_TRUE(ImportPlan(table, Rows(1)).Imports());
}

TEST(ImportPlanTest, EveryContactIsEitherPlacedOrLeftOutWithItsReason) {
    // Thunderbird's address book: Anna (a mobile), Marek (four numbers),
    // Aleksandra (an e-mail only), Piotr (a pager); three slots free.
    std::vector<int> filled;
    // Slots 3 to 127 are filled, leaving 0, 1 and 2 for the file's seven rows.
    for (int p = 3; p < PhoneBookTable::SlotCount; ++p) {
        filled.push_back(p);
    }
    PhoneBookTable table;
    for (int p : filled) {
        table.SetSlotDescription(p, "Było");
        table.SetSlotNumber(p, "111");
    }
    ImportPlan plan(table, ReadImportBytes(ContactFixture("thunderbird_en.csv")).rows);
    // The plan is captured by reference, so a later call sees the ticks made in between.
    auto reasons = [&plan] {
        std::vector<std::string> texts;
        for (const PlanRow& row : plan.Rows()) {
            texts.push_back(LeftOutReason(row));
        }
        return texts;
    };
    const std::string noRoom = "brak miejsca w tabeli";
    EXPECT_EQ(reasons(), (std::vector<std::string>{"", "", "", noRoom, noRoom,
                                                   "brak numeru telefonu", noRoom}));
    // Anna takes one slot and Marek's first two numbers the others. Marek counts as placed
    // although two of his numbers have no room, so only Aleksandra and Piotr are left out. The
    // seven rows hold six numbers, because Aleksandra's has none; three rows are placed and four
    // are not.
    ImportPlan::ContactTally tally = plan.Tally();
    EXPECT_EQ(tally.contacts, 4);
    EXPECT_EQ(tally.numbers, 6);
    EXPECT_EQ(tally.placedContacts, 2);
    EXPECT_EQ(tally.placedRows, 3);
    EXPECT_EQ(tally.leftOutContacts, 2);
    EXPECT_EQ(tally.leftOutRows, 4);
    EXPECT_EQ(TallyText(plan),
              "Kontakty w pliku: 4 (6 numerów). Do tabeli trafi: 2 kontakty "
              "(3 pozycje). Pominięte w całości: 2 kontakty.");

    // Anna ticked out: Marek takes her slot, and she is left out by the user.
    ASSERT_TRUE(plan.SetLeftOut(0, true));
    EXPECT_EQ(reasons(), (std::vector<std::string>{"pominięty na życzenie", "", "", "", noRoom,
                                                   "brak numeru telefonu", noRoom}));
    // Marek now fills all three slots by himself: still three rows, but one contact, and Anna
    // joins the two left out.
    tally = plan.Tally();
    EXPECT_EQ(tally.placedContacts, 1);
    EXPECT_EQ(tally.leftOutContacts, 3);
    EXPECT_EQ(TallyText(plan),
              "Kontakty w pliku: 4 (6 numerów). Do tabeli trafi: 1 kontakt "
              "(3 pozycje). Pominięte w całości: 3 kontakty.");
}

TEST(ImportPlanTest, ANumberAlreadyInTheTableIsLeftOutUntilTheUserTicksItIn) {
    PhoneBookTable table;
    table.SetSlotDescription(23, "Jan");
    table.SetSlotNumber(23, "600100200");
    table.SetSlotNumber(40, "221234567");
    ImportPlan plan(table, {{"Jan Kowalski", "+48 600 100 200", std::nullopt, "", 0},
                            {"Anna", "601 000 000", std::nullopt, "", 1},
                            {"Biuro", "22 123 45 67", std::nullopt, "", 2}});
    // Numbers are compared once cleaned: +48 600 100 200 becomes 600100200, which slot 23 holds.
    // Slot 40 matches too, though it has no description.
    EXPECT_EQ(plan.Rows()[0].alreadyInTable, 23);
    EXPECT_EQ(plan.Rows()[2].alreadyInTable, 40);
    EXPECT_EQ(PositionsOf(plan), (Positions{std::nullopt, 0, std::nullopt}));
    EXPECT_EQ(LeftOutReason(plan.Rows()[0]), "już w tabeli: pozycja 23");
    EXPECT_EQ(LeftOutReason(plan.Rows()[2]), "już w tabeli: pozycja 40");

    // Replacing the table, the numbers it held are no reason to leave a row out.
    plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
    EXPECT_EQ(PositionsOf(plan), (Positions{0, 1, 2}));
    // Going back to free slots brings the duplicates' exclusion back, so it depends on the
    // placement and is not settled once when the plan is made.
    plan.SetPlacement({Placement::Mode::FreeSlotsFrom, 0});
    EXPECT_EQ(PositionsOf(plan), (Positions{std::nullopt, 0, std::nullopt}));

    // Ticked in by the user, the row goes in, whatever the placement.
    ASSERT_TRUE(plan.SetLeftOut(0, false));
    EXPECT_EQ(PositionsOf(plan), (Positions{0, 1, std::nullopt}));
    plan.SetPlacement({Placement::Mode::FreeSlotsFrom, 5});
    // The user's tick on row 0 outlives the change of placement, while row 2, never ticked, stays
    // out.
    EXPECT_EQ(PositionsOf(plan), (Positions{5, 6, std::nullopt}));
}

TEST(ImportPlanTest, TheSameFileImportedTwiceAddsNothing) {
    PhoneBookTable table;
    const std::vector<SourceRow> rows = ReadImportBytes(ContactFixture("thunderbird_en.csv")).rows;
    ImportPlan first(table, rows);
    first.Apply(table);
    // The second plan has to be made after the first is applied, since it finds its duplicates in
    // what the table holds by then. The contact without a number cannot be placed either time.
    const ImportPlan second(table, rows);
    EXPECT_EQ(second.PlacedCount(), 0);
}

TEST(ImportPlanTest, ADescriptionEditedInThePreviewKeepsTheEditorsRules) {
    const PhoneBookTable table;
    ImportPlan plan(table, {{"Małgorzata Wójcik-Nowak", "600100200", std::nullopt, "", 0},
                            {"Biuro", "22 555 11 00 wew. 12", std::nullopt, "", 1}});
    const struct {
        const char* typed;  // Windows-1250
        bool taken;
        const char* stored;
    } cases[] = {
        {"Gosia W\xF3jcik", true, "Gosia W\xF3jcik"},
        {"  Gosia  ", true, "Gosia"},
        {"Gosia\r\nW\xF3jcik", true, "Gosia W\xF3jcik"},
        {"1234567890123456", true, "1234567890123456"},
        {"12345678901234567", false, "1234567890123456"},
        {"   ", false, "1234567890123456"},
        {"", false, "1234567890123456"},
    };
    // The cases share one plan and their order matters: a refused text leaves the last accepted
    // one, so the three refusals expect the 16 characters stored just before. Typed text of 17
    // characters is refused, not cut; blanks at the ends go, and a line break becomes one space.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(plan.SetDescription(0, c.typed), c.taken);
        EXPECT_EQ(plan.Rows()[0].description, c.stored);
    }
    // The imported name has 23 characters, over the limit of 16, but once the user has typed a
    // description that fits, the row no longer counts as cut.
    EXPECT_EQ(plan.Rows()[0].flags & DescriptionCut, 0u);
    // A row that cannot be stored has nothing to edit.
    EXPECT_FALSE(plan.SetDescription(1, "Biuro 2"));
    // The plan has two rows, so index 2 is refused.
    EXPECT_FALSE(plan.SetDescription(2, "Nikt"));
    PhoneBookTable stored;
    plan.Apply(stored);
    EXPECT_EQ(stored.GetSlotDescription(0), "1234567890123456");
}

TEST(ImportPlanTest, FlagsAreNamedInPolish) {
    EXPECT_EQ(FlagsText(0), "");
    // Flags are bits that can be combined, and their names are joined with a comma.
    EXPECT_EQ(FlagsText(DescriptionCut | NumberHasExtension),
              "opis skrócony do 16 znaków, numer z numerem wewnętrznym");
}

}  // namespace
