// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace phonebook {

// The things that the program counts in its texts.
enum class Counted {
    Slot,     // pozycja, pozycje, pozycji
    Contact,  // kontakt, kontakty, kontaktów
    Number,   // numer, numery, numerów
};

// The form of the noun that follows the count in Polish: the singular for
// 1; the few-form for counts ending in 2, 3 or 4 except 12 to 14 (2, 23,
// 104); the many-form for everything else (0, 5 to 21, 25, 112). Negative
// counts take the form of their size. UTF-8.
std::string CountedNoun(long long count, Counted what);

// The count and its noun: "1 pozycja", "3 kontakty", "12 numerów".
std::string CountOf(long long count, Counted what);

}  // namespace phonebook
