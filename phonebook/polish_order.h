// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The Polish alphabetical order of Windows-1250 texts, and the folding that
// finds a text whatever its case and Polish marks. Both work on the bytes the
// table holds, so the sorting and the search are the same in the window and
// on the command line, on every system, whatever locales it has installed.
namespace phonebook::polish {

// Compares two texts in Polish alphabetical order: blanks and punctuation
// first, then digits, then the letters a ą b c ć d e ę f g h i j k l ł m n ń
// o ó p q r s ś t u v w x y z ź ż. Letters of the other Central European
// languages sort with their base letter (á, ä with a; č with c; š with s),
// after it where nothing else differs. Case counts last: lower case first.
// Returns a negative number, 0 or a positive number; 0 only for equal texts.
int Compare(const std::string& a, const std::string& b);

// The text in lower case without marks, each letter as its base ASCII
// letter ("Łódź" gives "lodz", "ŻÓŁW" gives "zolw"); other bytes unchanged.
std::string Fold(const std::string& text);

}  // namespace phonebook::polish
