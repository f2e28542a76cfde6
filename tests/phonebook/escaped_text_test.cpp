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
        // Bytes that are no UTF-8, the CSI of an 8-bit terminal among them.
        {"c\x9B"
         "31m",
         "c\\x9B31m"},
        {"\xC5z\xFF", "\\xC5z\\xFF"},
        // The line and paragraph separators break a line; the direction's
        // overrides turn the text around.
        {"a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        {"a\xE2\x80\xA9", "a\\u2029"},
        {"\xE2\x80\xAEgpj.exe", "\\u202Egpj.exe"},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
        {"\xE2\x80\x94 dash", "\xE2\x80\x94 dash"},  // a dash is text
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(phonebook::EscapedText(c.text), c.shown);
        EXPECT_EQ(phonebook::HasControlCharacters(c.text), c.text != c.shown);
    }
}

}  // namespace
