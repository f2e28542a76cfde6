// SPDX-License-Identifier: GPL-3.0-or-later
// Line breaks and 0x1A never reach a slot: the data file could not keep
// them, and every later slot would move at the next load.
#include <gtest/gtest.h>

#include <string>

#include "phonebook/single_line_text.h"

namespace {

using namespace phonebook;

TEST(SingleLineTextTest, LineBreaksBecomeBlanksAndEndOfDataIsDropped) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"Jan Kowalski", "Jan Kowalski"},
        {"Jan\r\nKowalski", "Jan Kowalski"},
        {"Jan\rKowalski\n", "Jan Kowalski "},
        {"a\n\nb", "a  b"},
        {"a\r\r\nb", "a  b"},
        {"a\x1A"
         "b",
         "ab"},
        {"\t12 34\t", "\t12 34\t"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SingleLineText(c.text), c.line);
    }
}

TEST(SingleLineTextTest, PolishLettersInUtf8AreLeftAlone) {
    EXPECT_EQ(SingleLineText("Łódź\r\nŻółć"), "Łódź Żółć");
    EXPECT_FALSE(HasLineBreakOrDataEnd("Łódź Żółć"));
    EXPECT_TRUE(HasLineBreakOrDataEnd("a\x1A"));
}

}  // namespace
