// SPDX-License-Identifier: GPL-3.0-or-later
// The code page of every text the program keeps, and its crossing to UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "phonebook/windows1250.h"

namespace {

using namespace phonebook;

// No byte may turn into "?" or share its UTF-8 form with another, and that includes the few values
// Windows-1250 leaves unassigned. Byte 0 is among them, so the length must come from the
// std::string and not from a terminating zero.
TEST(Windows1250Test, EveryByteSurvivesTheWayToUtf8AndBack) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    EXPECT_EQ(windows1250::FromUtf8(windows1250::ToUtf8(all)), all);
}

// A well-formed character that the code page lacks costs exactly one "?", however many UTF-8 bytes
// it took: the four bytes of the emoji become a single mark.
TEST(Windows1250Test, PolishLettersAndMissingCharacters) {
    const struct {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"ąćęłńóśźż", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
        {"ĄĆĘŁŃÓŚŹŻ", "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"},
        {"€ „”", "\x80\x20\x84\x94"},
        {"Ωж", "??"},    // not in the code page
        {"a😀b", "a?b"},  // one character outside the basic plane is one "?"
        {"ñ", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(windows1250::FromUtf8(c.utf8), c.bytes);
    }
    EXPECT_EQ(windows1250::ToUtf8("\xB3\xB9\xF3\xA3"), "łąóŁ");
}

// Here each byte that cannot be decoded gives its own "?", so the three surrogate bytes give
// three. Decoding resumes at the next byte, which is why the "z" after the cut sequence survives
// instead of being swallowed with 0xC5.
TEST(Windows1250Test, TextThatIsNotWellFormedUtf8BecomesQuestionMarks) {
    const struct {
        const char* name;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"a lead byte at the end", "ab\xC5", "ab?"},
        {"an overlong slash", "\xC0\xAF", "??"},
        {"a surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"a cut sequence before a letter", "\xC5z", "?z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windows1250::FromUtf8(c.utf8), c.bytes);
    }
}

}  // namespace
