// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "phonebook/polish_plural.h"

namespace {

using phonebook::Counted;
using phonebook::CountOf;

// Pins the Polish noun form that CountOf puts after a number, for three nouns. Exactly 1 takes the
// singular; counts ending in 2 to 4 take the second form, except those ending in 12 to 14; the
// rest take the third. So 22 gives "pozycje", but 112 gives "pozycji", and so do 21 and 101, since
// a final 1 alone does not make a singular. A minus sign stays in the text and does not affect the
// form.
TEST(PolishPluralTest, TheNounAgreesWithTheCount) {
    const struct {
        long long count;
        const char* slots;
        const char* contacts;
        const char* numbers;
    } cases[] = {
        {0, "0 pozycji", "0 kontaktów", "0 numerów"},
        {1, "1 pozycja", "1 kontakt", "1 numer"},
        {2, "2 pozycje", "2 kontakty", "2 numery"},
        {4, "4 pozycje", "4 kontakty", "4 numery"},
        {5, "5 pozycji", "5 kontaktów", "5 numerów"},
        {11, "11 pozycji", "11 kontaktów", "11 numerów"},
        {12, "12 pozycji", "12 kontaktów", "12 numerów"},
        {14, "14 pozycji", "14 kontaktów", "14 numerów"},
        {21, "21 pozycji", "21 kontaktów", "21 numerów"},
        {22, "22 pozycje", "22 kontakty", "22 numery"},
        {24, "24 pozycje", "24 kontakty", "24 numery"},
        {25, "25 pozycji", "25 kontaktów", "25 numerów"},
        {101, "101 pozycji", "101 kontaktów", "101 numerów"},
        {102, "102 pozycje", "102 kontakty", "102 numery"},
        {112, "112 pozycji", "112 kontaktów", "112 numerów"},
        {113, "113 pozycji", "113 kontaktów", "113 numerów"},
        {128, "128 pozycji", "128 kontaktów", "128 numerów"},
        {1002, "1002 pozycje", "1002 kontakty", "1002 numery"},
        {1012, "1012 pozycji", "1012 kontaktów", "1012 numerów"},
        {-1, "-1 pozycja", "-1 kontakt", "-1 numer"},
        {-3, "-3 pozycje", "-3 kontakty", "-3 numery"},
        {std::numeric_limits<long long>::min(), "-9223372036854775808 pozycji",
         "-9223372036854775808 kontaktów", "-9223372036854775808 numerów"},
    };
    // The last case is the lowest long long, which has no positive counterpart in its type, so
    // negating it to find its ending would overflow. Its digits end in 08, hence the third form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(CountOf(c.count, Counted::Slot), c.slots);
        EXPECT_EQ(CountOf(c.count, Counted::Contact), c.contacts);
        EXPECT_EQ(CountOf(c.count, Counted::Number), c.numbers);
    }
}

}  // namespace
