// SPDX-License-Identifier: GPL-3.0-or-later
// The limits a slot must keep to go out to the device as a record.
#include <gtest/gtest.h>

#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"

namespace {

using namespace phonebook;

// The cast turns a negative count into a huge size, so count must be zero or more. The round
// brackets matter too: braces would select the constructor that takes a list of characters.
std::string Repeat(int count, char byte) {
    return std::string(static_cast<std::size_t>(count), byte);
}

// The limits count bytes of Windows-1250 text, so sixteen 0xB3 letters still fit. The last three
// cases fix the order of the checks: description length, then digits, then number length.
// Seventeen times 'x' as a number is therefore NumberNotDigits, while seventeen times '1' is
// NumberTooLong.
TEST(SlotLimitsTest, WhatASlotMayHold) {
    const struct {
        const char* what;
        std::string description;
        std::string number;
        SlotFault fault;
    } cases[] = {
        {"empty", "", "", SlotFault::None},
        {"16 bytes and 16 digits", Repeat(16, '\xB3'), Repeat(16, '7'), SlotFault::None},
        {"blanks in the description", "  a b  ", "0", SlotFault::None},
        {"17-byte description", Repeat(17, 'x'), "", SlotFault::DescriptionTooLong},
        {"17 digits", "", Repeat(17, '1'), SlotFault::NumberTooLong},
        {"a letter", "", "12a4", SlotFault::NumberNotDigits},
        {"a blank", "", "12 4", SlotFault::NumberNotDigits},
        {"a sign", "", "+48", SlotFault::NumberNotDigits},
        {"a byte above '9'", "", "1:", SlotFault::NumberNotDigits},
        {"a byte below '0'", "", "1/", SlotFault::NumberNotDigits},
        {"a Windows-1250 byte", "", "1\xB3", SlotFault::NumberNotDigits},
        {"a CR left by a hand edit", "", "123\r", SlotFault::NumberNotDigits},
        {"description counts first", Repeat(17, 'x'), "x", SlotFault::DescriptionTooLong},
        {"digits count before the length", "", Repeat(17, 'x'), SlotFault::NumberNotDigits},
        {"17 characters ending in a letter", "", Repeat(16, '1') + "x", SlotFault::NumberNotDigits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckSlot(c.description, c.number), c.fault);
    }
}

TEST(SlotLimitsTest, TheFirstSlotBeyondTheLimitsIsFound) {
    PhoneBookTable table;
    EXPECT_FALSE(FindSlotBeyondLimits(table).has_value());

    // The fault in slot 127 is written before the one in slot 40, so the answer 40 shows that
    // position decides and not the order of writing. Slot 3 holds exactly 16 digits and must be
    // passed over.
    table.SetSlotNumber(127, "12x");
    table.SetSlotDescription(40, Repeat(17, 'x'));
    table.SetSlotDescription(3, "Dom");
    table.SetSlotNumber(3, Repeat(16, '5'));
    const auto found = FindSlotBeyondLimits(table);
    // An ASSERT ends the test here, before the lines below would dereference an empty optional.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->position, 40);
    EXPECT_EQ(found->fault, SlotFault::DescriptionTooLong);

    // An empty description is within the limits, so the search must now run on to the very last
    // slot.
    table.SetSlotDescription(40, "");
    const auto last = FindSlotBeyondLimits(table);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->position, 127);
    EXPECT_EQ(last->fault, SlotFault::NumberNotDigits);
}

}  // namespace
