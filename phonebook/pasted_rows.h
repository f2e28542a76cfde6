// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/worksheet.h"

namespace phonebook {

class PhoneBookTable;

// Rows of slots as text, the way spreadsheets copy and paste cells: one line
// per row, cells divided by tabs, a cell that holds a tab, a line break or a
// quote put in quotes with its quotes doubled. Texts are Windows-1250 bytes.

// The slots of the range, each as a line of its position, description and
// number, ended by "\n".
std::string FormatRows(const PhoneBookTable& table, SlotRange range);

struct PastedSlot {
    int position;
    SlotContent content;
};

// What a paste writes, or why it writes nothing.
struct PastePlan {
    std::vector<PastedSlot> placed;  // in the order of the rows
    std::string refusal;             // UTF-8; empty when the rows fit
    bool Refused() const { return !refusal.empty(); }
};

// Where pasted rows go. FromFirstSlot: from `first` on, in their order; rows
// that carry positions keep the distances between them, so rows copied out
// of the grid paste elsewhere as they were. AtRowPositions: a row that
// carries a position goes to that slot.
enum class PastePlacement { FromFirstSlot, AtRowPositions };

// Reads pasted rows and places them. The cells are divided by tabs, or by
// ";" when the text holds no tab. A row of three cells carries its position
// first, placed as `placement` says; a row of two goes to the slot after
// the previous row's, the first row to `first`. A first row of column headings ("Pozycja", "Opis")
// is passed over. Each row passes the editor's checks: the cells trimmed as the editor trims its
// boxes, a description and a number both given (or both empty, for an empty slot), the first 16
// characters of the number all digits, each cut to 16 characters; a position a number within
// 0..127, no slot given twice. The first row that fails refuses the whole paste with a message that
// names it.
//
// `cleanNumber`, when given, makes a number dialable before the checks (the
// import's rules: "+48 600-100-200" gives "600100200"); it returns none for
// a number that cannot be made so, which the row's message calls not a
// number.
using NumberCleaner = std::function<std::optional<std::string>(const std::string& number)>;
PastePlan PlanPaste(const std::string& text, int first,
                    PastePlacement placement = PastePlacement::FromFirstSlot,
                    const NumberCleaner& cleanNumber = {});

// The contents with the pasted slots written into them.
void WritePastedSlots(SlotContents& contents, const std::vector<PastedSlot>& placed);

}  // namespace phonebook
