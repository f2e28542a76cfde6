// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "phonebook/escaped_text.h"

namespace {

TEST(EscapedTextTest, ControlCharactersAreWrittenOutAndNothingElse) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"COM1", "COM1"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"\\\\.\\COM12", "\\\\.\\COM12"},  // a backslash stays
        {"Łódź ąę", "Łódź ąę"},
        {"a\nb", "a\\nb"},
        {"a\r\nb\t", "a\\r\\nb\\t"},
        {"\x1b[31mczerwony", "\\e[31mczerwony"},
        {"x\x07y\x7f"s, "x\\x07y\\x7F"},
        {"zero\0bajt"s, "zero\\x00bajt"},
        {"c1\xC2\x9B"
         "31m",
         "c1\\u009B31m"},                  // the CSI of C1
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},  // no control
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(phonebook::EscapedText(c.text), c.shown);
        EXPECT_EQ(phonebook::HasControlCharacters(c.text), c.text != c.shown);
    }
}

}  // namespace
