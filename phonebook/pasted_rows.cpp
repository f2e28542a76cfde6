// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/pasted_rows.h"

#include <array>
#include <optional>

#include "phonebook/entry_editor.h"
#include "phonebook/parse_integer.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/polish_order.h"
#include "phonebook/single_line_text.h"

namespace phonebook {

namespace {

// Converts between slots and spreadsheet text in both directions. FormatRows writes slots as
// tab-divided lines, with QuotedCell protecting the special characters. PlanPaste splits a text
// with SplitRows, then checks and places it row by row, collecting the writes in a PastePlan; a
// row that fails returns a refusal without any slots, so no partial plan comes out. Planning
// changes no contents: WritePastedSlots copies a finished plan into them.
std::string QuotedCell(const std::string& text) {
    if (text.find_first_of("\t\r\n\"") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

using Row = std::vector<std::string>;

// The rows and cells of the text. A quote at the start of a cell opens a
// quoted cell, which goes on over separators and line breaks up to the next
// single quote; a doubled quote inside stands for one.
std::vector<Row> SplitRows(const std::string& text) {
    // Chosen once for the whole text: a single tab anywhere, even inside quotes, makes ";" an
    // ordinary character in every row.
    const char separator = text.find('\t') != std::string::npos ? '\t' : ';';
    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool quoted = false;
    // Tells a cell that has begun from one with nothing read yet. A quote opens a quoted cell only
    // before anything else, so in 5"x it stays part of the text.
    bool cellStarted = false;
    auto endCell = [&] {
        row.push_back(cell);
        cell.clear();
        cellStarted = false;
    };
    auto endRow = [&] {
        endCell();
        rows.push_back(std::move(row));
        // A moved-from vector has no guaranteed contents, so the clear is what makes the next row
        // start empty.
        row.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                // cellStarted stays true after the closing quote, so what follows up to the
                // separator joins the same cell: "ab"c gives abc.
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break; taken as two it would add an empty row and shift the row
            // numbers in the messages.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            endRow();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Ends a last row that has no line break, or whose quote was never closed. After a final line
    // break all three tests are false, so no extra row appears.
    if (cellStarted || !cell.empty() || !row.empty()) {
        endRow();
    }
    return rows;
}

bool IsBlank(const Row& row) {
    for (const std::string& cell : row) {
        if (!TrimEntryText(cell).empty()) {
            return false;
        }
    }
    return true;
}

bool IsHeading(const Row& row) {
    // front() needs at least one cell, which SplitRows ensures by ending a cell before it pushes a
    // row.
    const std::string first = polish::Fold(TrimEntryText(row.front()));
    return first == "pozycja" || first == "poz." || first == "opis" || first == "opis numeru";
}

std::string RowName(size_t number) {
    return "Wiersz " + std::to_string(number) + ": ";
}

PastePlan Refuse(std::string message) {
    return PastePlan{{}, std::move(message)};
}

}  // namespace

std::string FormatRows(const PhoneBookTable& table, SlotRange range) {
    range = ClampRange(range);
    std::string text;
    // The count test keeps an empty range from writing a line, whatever Last() gives for it.
    for (int p = range.first; p <= range.Last() && range.count > 0; ++p) {
        text += std::to_string(p) + "\t" + QuotedCell(table.GetSlotDescription(p)) + "\t" +
                QuotedCell(table.GetSlotNumber(p)) + "\n";
    }
    return text;
}

PastePlan PlanPaste(const std::string& text, int first, PastePlacement placement,
                    const NumberCleaner& cleanNumber) {
    std::vector<Row> rows = SplitRows(text);
    PastePlan plan;
    std::array<size_t, SlotCount> takenBy{};  // the row number that took a slot, 0 for none
    int next = first;
    std::optional<int> offset;
    bool firstRow = true;
    for (size_t index = 0; index < rows.size(); ++index) {
        Row& row = rows[index];
        // Counted from 1 over all rows, skipped blank ones and the heading included, so a message
        // names the row as it stands in the pasted text.
        const size_t number = index + 1;
        if (IsBlank(row)) {
            continue;
        }
        // Only the first row that is not blank can be a heading; a later one is checked as data.
        const bool heading = firstRow && IsHeading(row);
        firstRow = false;
        if (heading) {
            continue;
        }
        // A spreadsheet may add empty cells at the end of a row.
        while (row.size() > 3 && TrimEntryText(row.back()).empty()) {
            row.pop_back();
        }
        if (row.size() > 3) {
            return Refuse(RowName(number) +
                          "za dużo kolumn; wiersz ma pozycję, opis i numer albo opis i numer");
        }
        if (row.size() < 2) {
            return Refuse(RowName(number) +
                          "potrzebne są opis i numer, rozdzielone tabulatorem albo średnikiem");
        }
        int position = next;
        if (row.size() == 3) {
            const std::optional<std::int32_t> parsed = ParseInteger(TrimEntryText(row[0]));
            if (!parsed) {
                return Refuse(RowName(number) + PositionNotNumberMessage);
            }
            if (!IsPosition(*parsed)) {
                return Refuse(RowName(number) + PositionOutOfRangeMessage);
            }
            if (placement == PastePlacement::AtRowPositions) {
                position = *parsed;
            } else {
                // The first row with a position lands where the rows begin;
                // the others keep their distance from it.
                if (!offset) {
                    // With next at 10 and rows at 3, 4 and 7, the offset is 7 and they land in 10,
                    // 11 and 14. Using next instead of first leaves room for two-cell rows that
                    // came before.
                    offset = next - *parsed;
                }
                position = *parsed + *offset;
            }
        }
        // Still needed after the check of the parsed value, since the offset can move it out: 120
        // + 10 is 130. The position also indexes takenBy below.
        if (!IsPosition(position)) {
            return Refuse(RowName(number) +
                          "nie mieści się w tabeli, która kończy się na pozycji " +
                          std::to_string(LastPosition));
        }
        // A quoted cell may hold line breaks, which the edit boxes make
        // blanks of; the slots never hold them.
        const std::string description = TrimEntryText(SingleLineText(row[row.size() - 2]));
        // Counting from the back finds the number in rows of two and of three cells alike.
        std::string digits = TrimEntryText(SingleLineText(row[row.size() - 1]));
        if (description.empty() != digits.empty()) {
            return Refuse(RowName(number) + "opis i numer muszą być oba wypełnione albo oba puste");
        }
        // An empty std::function tests false, so by default the digits stay as pasted.
        if (cleanNumber && !digits.empty()) {
            std::optional<std::string> cleaned = cleanNumber(digits);
            if (!cleaned) {
                return Refuse(RowName(number) + NumberNotDigitsMessage);
            }
            digits = std::move(*cleaned);
        }
        // Cut only after the cleaning, so that characters the cleaner drops do not use up the 16
        // places.
        SlotContent content{description.substr(0, MaxDescriptionLength),
                            digits.substr(0, MaxNumberLength)};
        if (!AllDecimalDigits(content.number)) {
            return Refuse(RowName(number) + NumberNotDigitsMessage);
        }
        size_t& taken = takenBy[static_cast<size_t>(position)];
        // Rows with and without positions can meet: from slot 10, a row at 3 takes 10, a two-cell
        // row takes 11, and a row at 4 is then refused for 11.
        if (taken != 0) {
            return Refuse(RowName(number) + "pozycja " + std::to_string(position) +
                          " powtarza się (wiersz " + std::to_string(taken) + ")");
        }
        taken = number;
        plan.placed.push_back(PastedSlot{position, std::move(content)});
        // Follows the slot really used, so a two-cell row after a jump continues from there.
        next = position + 1;
    }
    // Reached by an empty text, by blank rows alone or by a heading with nothing under it.
    if (plan.placed.empty()) {
        return Refuse("Schowek nie zawiera wierszy do wklejenia");
    }
    return plan;
}

void WritePastedSlots(SlotContents& contents, const std::vector<PastedSlot>& placed) {
    for (const PastedSlot& slot : placed) {
        // The position is used as an index unchecked, so it must be within the range that
        // PlanPaste ensures; slots not listed keep their contents.
        contents[static_cast<size_t>(slot.position)] = slot.content;
    }
}

}  // namespace phonebook
