// SPDX-License-Identifier: GPL-3.0-or-later
// Names made Windows-1250 descriptions of at most 16 characters.
#include <gtest/gtest.h>

#include "contacts/description_cleaning.h"
#include "contacts/import_plan.h"
#include "phonebook/windows1250.h"

namespace {

using namespace contacts;

TEST(DescriptionCleaningTest, NamesBecomeWhatASlotHolds) {
    const struct {
        const char* text;
        const char* stored;  // UTF-8 here; the slot holds Windows-1250
        unsigned flags;
    } cases[] = {
        {"Jan Kowalski", "Jan Kowalski", 0},
        {"Zażółć gęślą", "Zażółć gęślą", 0},
        {"ŁĄKA ŚĆŹŻ ŃÓĘ", "ŁĄKA ŚĆŹŻ ŃÓĘ", 0},
        {"Čapek Šťastný", "Čapek Šťastný", 0},  // Czech letters are in the code page
        {"„Ciocia” – dom", "„Ciocia” – dom", 0},
        {"  Anna  ", "Anna", 0},
        // Letters the code page lacks: without their mark.
        {"Ștefan Țară", "Stefan Tară", DescriptionCharactersReplaced},
        {"Søren Ærø", "Soren AEro", DescriptionCharactersReplaced},
        {"Gérard à Paris", "Gérard a Paris", DescriptionCharactersReplaced},
        {"Ñandú", "Nandú", DescriptionCharactersReplaced},
        {"Œuvre", "OEuvre", DescriptionCharactersReplaced},
        // Nothing near: dropped, and the blanks around it become one.
        {"Taxi 😀 Kraków", "Taxi Kraków", DescriptionCharactersReplaced},
        {"Иван Petrov", "Petrov", DescriptionCharactersReplaced},
        {"Ala\xFFMa", "AlaMa", DescriptionCharactersReplaced},  // not UTF-8
        // Letters written with a combining mark, as some address books do.
        {"Za\xC5\xBC"
         "o\xCC\x81\xC5\x82"
         "c\xCC\x81",
         "Zażółć", 0},
        {"e\xCC\x8A", "e", DescriptionCharactersReplaced},
        // Line breaks and tabs inside become blanks, other controls too.
        {"Anna\r\nNowak", "Anna Nowak", 0},
        {"Anna\tNowak", "Anna Nowak", 0},
        {"Anna\x01Nowak", "Anna Nowak", DescriptionCharactersReplaced},
        // Cut to 16, and the blanks at the new end go.
        {"Krzysztof Wierzbięta", "Krzysztof Wierzb", DescriptionCut},
        {"Ciocia Jadzia z Częstochowy", "Ciocia Jadzia z", DescriptionCut},
        {"1234567890123456", "1234567890123456", 0},
        {"", "", DescriptionEmpty},
        {"   ", "", DescriptionEmpty},
        {"😀", "", DescriptionCharactersReplaced | DescriptionEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CleanedDescription cleaned = CleanDescription(c.text);
        EXPECT_EQ(phonebook::windows1250::ToUtf8(cleaned.bytes), c.stored);
        EXPECT_EQ(cleaned.flags, c.flags) << FlagsText(cleaned.flags);
    }
}

TEST(DescriptionCleaningTest, TheKindOfANumberStaysWhenTheNameIsCut) {
    const struct {
        const char* name;
        const char* kind;
        const char* stored;
        unsigned flags;
    } cases[] = {
        {"Jan Kowalski", "kom.", "Jan Kowalsk kom.", DescriptionCut},
        {"Jan Kowalsk", "kom.", "Jan Kowalsk kom.", 0},
        {"Ewa", "służb.", "Ewa służb.", 0},
        {"Ewa Nowak", "kom. 2", "Ewa Nowak kom. 2", 0},
        {"Jan Kowalski", "", "Jan Kowalski", 0},
        // A kind alone would say nothing of whose number it is.
        {"", "kom.", "", DescriptionEmpty},
        {"Søren", "dom.", "Soren dom.", DescriptionCharactersReplaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CleanedDescription cleaned = CleanDescription(c.name, c.kind);
        EXPECT_EQ(phonebook::windows1250::ToUtf8(cleaned.bytes), c.stored);
        EXPECT_EQ(cleaned.flags, c.flags) << FlagsText(cleaned.flags);
    }
}

}  // namespace
