// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace phonebook {

class PhoneBookTable;

enum class SearchDirection { Forward, Backward };

// The next slot after `from` (or before it, going backward) whose
// description or number holds the text, whatever the case and the Polish
// marks ("lodz" finds "Łódź"); the search goes round the end of the table
// and comes to `from` itself last. Texts are Windows-1250 bytes. None for an
// empty text or when no slot holds it. `from` may be -1 to start at slot 0
// going forward.
std::optional<int> FindSlot(const PhoneBookTable& table, const std::string& text, int from,
                            SearchDirection direction);

// The slots that share a number, one group per number in the order of their
// first slot, each group's positions ascending. Empty numbers share nothing.
struct RepeatedNumber {
    std::string number;
    std::vector<int> positions;
};
std::vector<RepeatedNumber> FindRepeatedNumbers(const PhoneBookTable& table);

// The list of RepeatedNumber groups as the window and the command line show
// it, UTF-8: one line per number, "600100200: pozycje 3, 17", or a line
// saying that no number repeats.
std::string DescribeRepeatedNumbers(const std::vector<RepeatedNumber>& groups);

}  // namespace phonebook
