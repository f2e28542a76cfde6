// SPDX-License-Identifier: GPL-3.0-or-later
// Finding slots by a part of their description or number, and numbers that
// several slots share.
#include <gtest/gtest.h>

#include <optional>

#include "phonebook/phone_book_table.h"
#include "phonebook/slot_search.h"
#include "phonebook/windows1250.h"

namespace {

using namespace phonebook;

// Slots are filled out of order, 127 before 90 and 91, so results that follow positions cannot
// come from the order of writing. Each TEST_F gets a newly filled table.
class SlotSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fill(0, "Łódź Kaliska", "426300000");
        Fill(5, "Biuro", "600100200");
        Fill(40, "ŁÓDŹ dom", "600100200");
        Fill(127, "Straż", "998");
        Fill(90, "Piekarnia", "426300000");
        Fill(91, "Sklep", "600100200");
    }
    void Fill(int p, const char* description, const char* number) {
        table.SetSlotDescription(p, windows1250::FromUtf8(description));
        // Digits have the same bytes in UTF-8 and Windows-1250, so the number needs no conversion.
        table.SetSlotNumber(p, number);
    }
    PhoneBookTable table;
};

// The search begins beside `from`, goes round the end and looks at `from` itself last: "straz"
// from 127 finds 127 again. Slots 5, 40 and 91 contain "100", so from 5 the forward search gives
// 40, and the backward one passes 0, wraps to 127 and stops at 91. An empty text finds nothing,
// and a start of 200 still gives a result.
TEST_F(SlotSearchTest, FindsForwardAndBackwardRoundTheEnd) {
    const auto F = SearchDirection::Forward;
    const auto B = SearchDirection::Backward;
    const struct {
        const char* text;
        int from;
        SearchDirection direction;
        std::optional<int> found;
    } cases[] = {
        {"lodz", -1, F, 0},        {"lodz", 0, F, 40},   {"lodz", 40, F, 0},
        {"LÓDŹ", 0, B, 40},        {"lodz", 40, B, 0},   {"straz", 0, B, 127},
        {"straz", 127, F, 127},    {"998", 126, F, 127}, {"100", 5, F, 40},
        {"100", 5, B, 91},         {"kal", 1, F, 0},     {"nikt", -1, F, std::nullopt},
        {"", -1, F, std::nullopt}, {"dom", 200, F, 40},  {"dom", 200, B, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSlot(table, windows1250::FromUtf8(c.text), c.from, c.direction), c.found)
            << c.text << " from " << c.from;
    }
}

// The group of 426300000 leads because its first slot, 0, precedes slot 5. The number 998 occurs
// once and is left out.
TEST_F(SlotSearchTest, RepeatedNumbersInTheOrderOfTheirFirstSlot) {
    const std::vector<RepeatedNumber> repeated = FindRepeatedNumbers(table);
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated[0].number, "426300000");
    EXPECT_EQ(repeated[0].positions, std::vector<int>({0, 90}));
    EXPECT_EQ(repeated[1].number, "600100200");
    EXPECT_EQ(repeated[1].positions, std::vector<int>({5, 40, 91}));
    EXPECT_EQ(DescribeRepeatedNumbers(repeated),
              "Powtórzone numery:\n426300000: pozycje 0, 90\n600100200: pozycje 5, 40, 91");

    PhoneBookTable empty;
    // These two slots share an empty number, as do all the unused ones; counting it as repeated
    // would report almost any table.
    empty.SetSlotDescription(3, "Bez numeru");
    empty.SetSlotDescription(4, "Też bez");
    EXPECT_TRUE(FindRepeatedNumbers(empty).empty());
    EXPECT_EQ(DescribeRepeatedNumbers({}), "Żaden numer nie powtarza się w tabeli.");
}

}  // namespace
