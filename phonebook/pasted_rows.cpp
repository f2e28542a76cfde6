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

// One pasted row: its first three cells, which are all that a row may fill,
// and what the cells after them hold.
struct Row {
    std::vector<std::string> cells;
    // The cells of the row, the ones after the first three counted too.
    std::size_t count = 0;
    // Whether a cell after the first three holds more than blanks.
    bool filledBeyond = false;

    std::size_t size() const { return count; }
    const std::string& front() const { return cells.front(); }
};

constexpr std::size_t kKeptCells = 3;

// The rows and cells of the text, one row at a time, so that a paste holds
// no more than one row besides the text, whatever the number of its lines
// and cells. A quote at the start of a cell opens a quoted cell, which goes
// on over separators and line breaks up to the next single quote; a doubled
// quote inside stands for one.
class RowReader {
public:
    explicit RowReader(const std::string& text)
        : m_text(text), m_separator(text.find('\t') != std::string::npos ? '\t' : ';') {}

    bool Next(Row& row) {
        row = Row();
        if (m_at >= m_text.size()) {
            return false;
        }
        std::string cell;
        bool quoted = false;
        bool cellStarted = false;
        auto endCell = [&] {
            if (row.count < kKeptCells) {
                row.cells.push_back(std::move(cell));
            } else if (!TrimEntryText(cell).empty()) {
                row.filledBeyond = true;
            }
            ++row.count;
            cell.clear();
            cellStarted = false;
        };
        for (; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (quoted) {
                if (c == '"' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
                    cell += '"';
                    ++m_at;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    cell += c;
                }
            } else if (c == '"' && !cellStarted) {
                quoted = true;
                cellStarted = true;
            } else if (c == m_separator) {
                endCell();
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n') {
                    ++m_at;
                }
                ++m_at;
                endCell();
                return true;
            } else {
                cell += c;
                cellStarted = true;
            }
        }
        // The last row, without a line end after it.
        if (cellStarted || !cell.empty() || row.count > 0) {
            endCell();
            return true;
        }
        return false;
    }

private:
    const std::string& m_text;
    const char m_separator;
    std::size_t m_at = 0;
};

bool IsBlank(const Row& row) {
    if (row.filledBeyond) {
        return false;
    }
    for (const std::string& cell : row.cells) {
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
    RowReader rows(text);
    PastePlan plan;
    std::array<size_t, SlotCount> takenBy{};  // the row number that took a slot, 0 for none
    int next = first;
    std::optional<int> offset;
    bool firstRow = true;
    size_t number = 0;
    for (Row row; rows.Next(row);) {
        ++number;
        if (IsBlank(row)) {
            continue;
        }
        const bool heading = firstRow && IsHeading(row);
        firstRow = false;
        if (heading) {
            continue;
        }
        // A spreadsheet may add empty cells at the end of a row.
        if (row.filledBeyond) {
            return Refuse(RowName(number) +
                          "za dużo kolumn; wiersz ma pozycję, opis i numer albo opis i numer");
        }
        row.count = row.cells.size();
        if (row.size() < 2) {
            return Refuse(RowName(number) +
                          "potrzebne są opis i numer, rozdzielone tabulatorem albo średnikiem");
        }
        int position = next;
        if (row.size() == 3) {
            const std::optional<std::int32_t> parsed = ParseInteger(TrimEntryText(row.cells[0]));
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
                    offset = next - *parsed;
                }
                position = *parsed + *offset;
            }
        }
        if (!IsPosition(position)) {
            return Refuse(RowName(number) +
                          "nie mieści się w tabeli, która kończy się na pozycji " +
                          std::to_string(LastPosition));
        }
        // A quoted cell may hold line breaks, which the edit boxes make
        // blanks of; the slots never hold them.
        const std::string description = TrimEntryText(SingleLineText(row.cells[row.size() - 2]));
        std::string digits = TrimEntryText(SingleLineText(row.cells[row.size() - 1]));
        if (description.empty() != digits.empty()) {
            return Refuse(RowName(number) + "opis i numer muszą być oba wypełnione albo oba puste");
        }
        if (cleanNumber && !digits.empty()) {
            std::optional<std::string> cleaned = cleanNumber(digits);
            if (!cleaned) {
                return Refuse(RowName(number) + NumberNotDigitsMessage);
            }
            digits = std::move(*cleaned);
        }
        SlotContent content{description.substr(0, MaxDescriptionLength),
                            digits.substr(0, MaxNumberLength)};
        if (!AllDecimalDigits(content.number)) {
            return Refuse(RowName(number) + NumberNotDigitsMessage);
        }
        size_t& taken = takenBy[static_cast<size_t>(position)];
        if (taken != 0) {
            return Refuse(RowName(number) + "pozycja " + std::to_string(position) +
                          " powtarza się (wiersz " + std::to_string(taken) + ")");
        }
        taken = number;
        plan.placed.push_back(PastedSlot{position, std::move(content)});
        next = position + 1;
    }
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
