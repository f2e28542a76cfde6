// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace contacts {

// A telephone number made dialable for the device, and the RowFlag bits
// (import_plan.h) that say what was changed or what is wrong.
struct CleanedNumber {
    std::string digits;
    unsigned flags = 0;
};

// Digits only: blanks, dashes, dots, slashes and brackets go; "+48" or
// "0048" before a 9-digit Polish number gives the 9 digits; any other
// leading "+" becomes "00". A number holding letters or an extension
// ("wew. 12", "ext 5", "x12", "#", a pause ",") is flagged, not guessed at;
// so is one of more than 16 digits, and one with no digit. A "tel:" in front
// (vCard 4.0) is dropped. `text` is UTF-8.
CleanedNumber CleanNumber(const std::string& text);

// A number pasted into the grid, Windows-1250 as the table holds it, made
// dialable by the import's rules ("+48 600-100-200" gives "600100200");
// none for a number that cannot be made so, which the paste then calls not
// a number (phonebook::NumberCleaner).
std::optional<std::string> CleanPastedNumber(const std::string& number);

}  // namespace contacts
