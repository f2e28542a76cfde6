// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "phonebook/parse_integer.h"

namespace {

using namespace phonebook;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Case {
    std::string text;
    std::optional<std::int32_t> expected;  // nullopt: refused
};

const Case kCases[] = {
    // Decimal, with an optional sign and leading zeros.
    {"5", 5},
    {"+5", 5},
    {"-5", -5},
    {"005", 5},
    {"0", 0},
    {"-0", 0},
    {"+000", 0},
    {"127", 127},
    {"128", 128},
    // The edges of the 32-bit range.
    {"2147483647", kMax},
    {"+2147483647", kMax},
    {"0002147483647", kMax},
    {"-2147483648", kMin},
    {"-0002147483648", kMin},
    {"2147483648", std::nullopt},
    {"+2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"4294967295", std::nullopt},
    {"4294967301", std::nullopt},  // 2^32 + 5: no wrap-around to 5
    {"99999999999999999999999", std::nullopt},
    // Hexadecimal after each prefix, in any mix of case.
    {"$7F", 127},
    {"0x7f", 127},
    {"x7F", 127},
    {"X7f", 127},
    {"0X7F", 127},
    {"$aBcD", 0xABCD},
    {"$0", 0},
    {"0x0", 0},
    // All 32 bits, read in two's complement.
    {"$7FFFFFFF", kMax},
    {"$80000000", kMin},
    {"$FFFFFFFF", -1},
    {"0xfffffffe", -2},
    {"$FFFFFF80", -128},
    // Leading zeros are not significant; nine significant digits are too many.
    {"$00000000FF", 255},
    {"0x0000000000FFFFFFFF", -1},
    {"$100000000", std::nullopt},
    {"$FFFFFFFFF", std::nullopt},
    {"0x123456789", std::nullopt},
    // Blanks: skipped before, refused after, refused alone.
    {"  5", 5},
    {"   -5", -5},
    {" $10", 16},
    {"  0x10", 16},
    {"5 ", std::nullopt},
    {" 5 ", std::nullopt},
    {"$10 ", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"    ", std::nullopt},
    // No other character is skipped.
    {"\t5", std::nullopt},
    {"\n5", std::nullopt},
    {"5\r", std::nullopt},
    {std::string("\0"
                 "5",
                 2),
     std::nullopt},
    {std::string("5\0", 2), std::nullopt},
    {"\xA0"
     "5",
     std::nullopt},  // no-break space in Windows-1250
    // A sign or a prefix without digits, a sign before a prefix.
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"0X", std::nullopt},
    {"-$10", std::nullopt},
    {"+$10", std::nullopt},
    {"-0x10", std::nullopt},
    {"+x10", std::nullopt},
    {" -X10", std::nullopt},
    // Anything else.
    {"5.0", std::nullopt},
    {"1e2", std::nullopt},
    {"12a", std::nullopt},
    {"1 2", std::nullopt},
    {"+ 5", std::nullopt},
    {"++5", std::nullopt},
    {"+-5", std::nullopt},
    {"1,000", std::nullopt},
    {"$-1", std::nullopt},
    {"$+1", std::nullopt},
    {"$ 1", std::nullopt},
    {"$G", std::nullopt},
    {"0xx1", std::nullopt},
    {"00x1", std::nullopt},
    {"$0x10", std::nullopt},
    {"x$10", std::nullopt},
    {"0b101", std::nullopt},
    {"10h", std::nullopt},
    {"\xB9", std::nullopt},
};

TEST(ParseIntegerTest, AcceptsAndRefusesAsThePositionBoxNeeds) {
    for (const auto& c : kCases) {
        SCOPED_TRACE("text \"" + c.text + "\" (" + std::to_string(c.text.size()) + " bytes)");
        EXPECT_EQ(ParseInteger(c.text), c.expected);
    }
}

}  // namespace
