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

TEST(DescriptionCleaningTest, ANameTooLongKeepsWhatIdentifiesThePerson) {
    const unsigned cut = DescriptionCut;
    const struct {
        const char* name;
        const char* kind;
        NameShape shape;
        std::size_t widestKind;
        const char* stored;
        unsigned flags;
    } cases[] = {
        // Fits: as it is, sixteen characters of Windows-1250 whatever UTF-8 takes.
        {"Ewa Nowak", "kom. 2", NameShape::Person, 0, "Ewa Nowak kom. 2", 0},
        {"Ewa", "służb.", NameShape::Person, 0, "Ewa służb.", 0},
        {"Łucja Świątkówna", "", NameShape::Person, 0, "Łucja Świątkówna", 0},
        {"Anna Maria Nowak", "", NameShape::Person, 0, "Anna Maria Nowak", 0},
        // The middle names go first, then the first name becomes its initial.
        {"Anna Maria Nowak", "kom.", NameShape::Person, 0, "Anna Nowak kom.", cut},
        {"Bartłomiej Józef Szczepański", "", NameShape::Person, 0, "B. Szczepański", cut},
        {"Małgorzata Wójcik", "", NameShape::Person, 0, "M. Wójcik", cut},
        {"Jan Kowalski", "kom.", NameShape::Person, 0, "J. Kowalski kom.", cut},
        {"Łucja Świątkowska", "", NameShape::Person, 0, "Ł. Świątkowska", cut},
        // Then the surname alone with the kind.
        {"Grzegorz Dąbrowski", "kom.", NameShape::Person, 0, "Dąbrowski kom.", cut},
        {"Zdzisław Kaczmarek", "służb.", NameShape::Person, 0, "Kaczmarek służb.", cut},
        {"Søren Kierkegaard", "dom.", NameShape::Person, 0, "Kierkegaard dom.",
         cut | DescriptionCharactersReplaced},
        // The surname stays whole when it fits alone, at the cost of the kind.
        {"Marek Lewandowski", "służb.", NameShape::Person, 0, "Lewandowski służ", cut},
        {"Bartłomiej Szczepankiewicz", "służb.", NameShape::Person, 0, "Szczepankiewicz", cut},
        // A surname longer than a slot: the surname is cut, the kind kept;
        // the first name alone would not find the person.
        {"Katarzyna Brzęczyszczykiewicz", "", NameShape::Person, 0, "Brzęczyszczykiew", cut},
        {"Krzysztof Wierzbięta-Kołodziej", "kom.", NameShape::Person, 0, "Wierzbięta kom.", cut},
        {"Małgorzata Wójcik-Grzybowska", "kom. 2", NameShape::Person, 0, "Wójcik-Gr kom. 2", cut},
        // Words in lower case after the first say where the person is from.
        {"Żaneta Ćwik-Łęcka z Mszczonowa", "", NameShape::Person, 0, "Ż. Ćwik-Łęcka", cut},
        // One form of the name in all the rows of a contact: the one that
        // leaves room for the widest of their kinds ("służb.").
        {"Bożena Kęsicka", "faks", NameShape::Person, 0, "B. Kęsicka faks", cut},
        {"Bożena Kęsicka", "faks", NameShape::Person, 6, "Kęsicka faks", cut},
        // An organisation's name, or a description of the user's own, is cut.
        {"Przychodnia Zdrowie Rodzinne", "", NameShape::Text, 0, "Przychodnia Zdro", cut},
        {"Hurtownia Łąka Sp. z o.o.", "faks", NameShape::Text, 0, "Hurtownia Ł faks", cut},
        {"Jan Kowalski", "kom.", NameShape::Text, 0, "Jan Kowalsk kom.", cut},
        // A kind alone would say nothing of whose number it is.
        {"", "kom.", NameShape::Person, 0, "", DescriptionEmpty},
        {"Søren", "dom.", NameShape::Person, 0, "Soren dom.", DescriptionCharactersReplaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.kind);
        const CleanedDescription cleaned = CleanDescription(c.name, c.kind, c.shape, c.widestKind);
        EXPECT_EQ(phonebook::windows1250::ToUtf8(cleaned.bytes), c.stored);
        EXPECT_EQ(cleaned.flags, c.flags) << FlagsText(cleaned.flags);
        EXPECT_LE(cleaned.bytes.size(), 16u);
    }
}

}  // namespace
