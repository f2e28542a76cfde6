// SPDX-License-Identifier: GPL-3.0-or-later
// The Polish alphabetical order of Windows-1250 texts and the folding that
// the search uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "phonebook/polish_order.h"
#include "phonebook/windows1250.h"

namespace {

using namespace phonebook;

// Compare and Fold work on Windows-1250 bytes, where a Polish letter is one byte, while the
// literals here are UTF-8, where it takes two. Every literal with such letters must therefore pass
// through here first.
std::string W(const char* utf8) {
    return windows1250::FromUtf8(utf8);
}

// Polish letters with marks are letters of their own, so "Lwów" comes before "łania" although w
// follows a. Foreign marks only vary the base letter, so "šum" still sorts under s, before
// "śmiech". Case decides last, lower case first: "ab", "Ab", "ac".
TEST(PolishOrderTest, PairsInOrder) {
    // Each pair: the first sorts before the second.
    const std::pair<const char*, const char*> pairs[] = {
        {"a", "ą"},        {"ą", "b"},         {"c", "ć"},        {"ć", "d"},
        {"e", "ę"},        {"l", "ł"},         {"Lwów", "łania"}, {"Lucyna", "Łukasz"},
        {"n", "ń"},        {"o", "ó"},         {"ó", "p"},        {"s", "ś"},
        {"Sowa", "Śliwa"}, {"z", "ź"},         {"ź", "ż"},        {"Zenon", "Żaneta"},
        {"Ź", "ż"},        {"abc", "abcd"},    {"ab", "Ab"},      {"Ab", "ac"},
        {"a", "á"},        {"á", "ą"},         {"č", "ć"},        {"šum", "śmiech"},
        {" x", "!x"},      {"!x", "0"},        {"9", "a"},        {"", "a"},
        {"Ćma", "Dom"},    {"Lublin", "Łódź"},
    };
    for (const auto& [first, second] : pairs) {
        EXPECT_LT(polish::Compare(W(first), W(second)), 0) << first << " before " << second;
        // Checking the reversed pair as well keeps the comparison consistent in both directions,
        // which std::sort requires of its predicate.
        EXPECT_GT(polish::Compare(W(second), W(first)), 0) << second << " after " << first;
    }
    EXPECT_EQ(polish::Compare(W("Łódź"), W("Łódź")), 0);
    // std::sort does not keep the order of equal elements, so a zero for different texts would
    // leave their order open.
    EXPECT_NE(polish::Compare("a", "A"), 0) << "only equal texts compare equal";
}

TEST(PolishOrderTest, ASortedList) {
    std::vector<std::string> names = {
        W("Żółw"),   W("zebra"), W("Źrebak"), W("Łukasz"), W("Lech"),   W("Ślązak"),
        W("Szymon"), W("Ąbc"),   W("Adam"),   W("Ćwik"),   W("Cezary"), W("Ósmy"),
        W("Olga"),   W("Ńa"),    W("Nowak"),  W("Ewa"),    W("Ęka"),    W("Bartek")};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return polish::Compare(a, b) < 0; });
    std::vector<std::string> shown;
    for (const std::string& name : names) {
        shown.push_back(windows1250::ToUtf8(name));
    }
    // Plain byte order would fail here: "Ą" is 0xA5 and would land behind "zebra", whose first
    // byte is 0x7A.
    EXPECT_EQ(shown,
              std::vector<std::string>({"Adam", "Ąbc", "Bartek", "Cezary", "Ćwik", "Ewa", "Ęka",
                                        "Lech", "Łukasz", "Nowak", "Ńa", "Olga", "Ósmy", "Szymon",
                                        "Ślązak", "zebra", "Źrebak", "Żółw"}));
}

// Folding is coarser than the ordering: "ł" becomes "l" here, though Compare keeps them apart as
// two letters. The folded results are plain ASCII, so they can be compared with the literals
// without conversion; digits and punctuation pass through.
TEST(PolishOrderTest, FoldTakesCaseAndMarksAway) {
    const std::pair<const char*, const char*> cases[] = {
        {"Łódź", "lodz"},
        {"ŻÓŁW", "zolw"},
        {"Zażółć gęślą jaźń", "zazolc gesla jazn"},
        {"Škoda Čáslav", "skoda caslav"},
        {"Tel. 600-100", "tel. 600-100"},
        {"", ""},
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(polish::Fold(W(text)), folded) << text;
    }
}

}  // namespace
