// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/csv_contacts.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "contacts/contact_rows.h"
#include "contacts/import_plan.h"
#include "contacts/number_cleaning.h"

namespace contacts {
namespace {

using Record = std::vector<std::string>;

// Turns the records of a parsed CSV file into an ImportSource. The first record is set apart as a
// possible header, and its cells, lowered and trimmed by this function, decide which layout the
// file has: the program's own, Google's, Outlook's or an unknown table. The Google and Outlook
// readers look up their columns once, then build one contact per record and hand its numbers to
// AppendContactRows. For an unknown table the cells themselves are examined to guess which column
// holds numbers and which holds descriptions.
std::string Key(const std::string& header) {
    std::string key;
    for (char c : header) {
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const std::size_t begin = key.find_first_not_of(" \t");
    const std::size_t end = key.find_last_not_of(" \t");
    return begin == std::string::npos ? "" : key.substr(begin, end - begin + 1);
}

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The header cells as keys, in file order, so an index into Keys() is also the column index in
// each record. Names passed to Find must be lower case and trimmed, as the keys are.
class Headers {
public:
    explicit Headers(const Record& header) {
        for (const std::string& cell : header) {
            m_keys.push_back(Key(cell));
        }
    }
    // The names are tried in the order given, so an earlier name wins even when a later one stands
    // further left in the file. When two columns share a name the leftmost is taken.
    std::optional<std::size_t> Find(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            const auto it = std::find(m_keys.begin(), m_keys.end(), name);
            if (it != m_keys.end()) {
                return static_cast<std::size_t>(it - m_keys.begin());
            }
        }
        return std::nullopt;
    }
    const std::vector<std::string>& Keys() const { return m_keys; }

private:
    std::vector<std::string> m_keys;
};

// Trimmed text of a cell. A column the header lacks and a record too short to reach the column
// both read as empty, so callers need no bounds checks of their own.
std::string Cell(const Record& record, std::optional<std::size_t> column) {
    if (!column || *column >= record.size()) {
        return "";
    }
    const std::string& cell = record[*column];
    const std::size_t begin = cell.find_first_not_of(" \t");
    const std::size_t end = cell.find_last_not_of(" \t");
    return begin == std::string::npos ? "" : cell.substr(begin, end - begin + 1);
}

// Joins the non-empty words with single blanks, so a missing middle name leaves no double blank:
// "Jan", "", "Nowak" gives "Jan Nowak".
std::string Joined(std::initializer_list<std::string> words) {
    std::string text;
    for (const std::string& word : words) {
        if (!word.empty()) {
            text += text.empty() ? "" : " ";
            text += word;
        }
    }
    return text;
}

std::string DigitsOf(const std::string& number) {
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return digits;
}

// A number once per contact: Outlook repeats the main number under
// "Primary Phone".
void AddNumber(std::vector<ContactNumber>& numbers, const std::string& number, NumberKind kind) {
    if (number.empty()) {
        return;
    }
    const std::string digits = DigitsOf(number);
    for (const ContactNumber& known : numbers) {
        // Numbers are compared by digits alone, so "600-100-200" and "600 100 200" count as one,
        // and the first keeps its spelling and kind. "+48600100200" has other digits and stays a
        // separate number. Text without digits is never taken for a repeat.
        if (!digits.empty() && DigitsOf(known.number) == digits) {
            return;
        }
    }
    numbers.push_back({number, kind});
}

// Google's "Phone 1 - Value" may hold several numbers, " ::: " between them.
std::vector<std::string> GoogleValues(const std::string& cell) {
    std::vector<std::string> values;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = cell.find(":::", at);
        std::string value =
            cell.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::size_t begin = value.find_first_not_of(' ');
        const std::size_t end = value.find_last_not_of(' ');
        // Parts that are empty or all blanks are dropped, so an empty cell gives no values.
        if (begin != std::string::npos) {
            values.push_back(value.substr(begin, end - begin + 1));
        }
        if (next == std::string::npos) {
            return values;
        }
        // Steps over the three colons. When they end the cell, this equals its size, which substr
        // still accepts and answers with an empty part.
        at = next + 3;
    }
}

// Column indexes of one numbered phone group. The label column may be missing, and the kind is
// then Other; a group without a value column is not recorded at all.
struct GooglePhone {
    std::optional<std::size_t> label;
    std::size_t value;
};

bool ReadGoogle(const Headers& headers, const std::vector<Record>& records,
                std::vector<SourceRow>& rows) {
    std::vector<GooglePhone> phones;
    for (int n = 1; n <= 50; ++n) {
        const std::string prefix = "phone " + std::to_string(n) + " - ";
        // The temporary string behind c_str() lives until the end of this statement, which is long
        // enough because Find only compares the names and keeps none of them.
        const auto value = headers.Find({(prefix + "value").c_str()});
        if (!value) {
            // A gap in the numbering does not end the search: with "Phone 1" and "Phone 3"
            // present, both are found.
            continue;
        }
        phones.push_back(
            {headers.Find({(prefix + "label").c_str(), (prefix + "type").c_str()}), *value});
    }
    // Returning false before any row is added lets CsvSource offer the same row list to the next
    // reader. ReadOutlook keeps to the same rule.
    if (phones.empty()) {
        return false;
    }
    const auto name = headers.Find({"name"});
    const auto first = headers.Find({"first name", "given name"});
    const auto middle = headers.Find({"middle name", "additional name"});
    const auto last = headers.Find({"last name", "family name"});
    const auto nickname = headers.Find({"nickname"});
    const auto organisation = headers.Find({"organization name", "organization 1 - name"});
    for (const Record& record : records) {
        // The name falls back step by step: the full name column, the joined name parts, the
        // nickname, then the organisation. It may still be empty, and the numbers are then added
        // with an empty name.
        std::string contact = Cell(record, name);
        if (contact.empty()) {
            contact = Joined({Cell(record, first), Cell(record, middle), Cell(record, last)});
        }
        if (contact.empty()) {
            contact = Cell(record, nickname);
        }
        if (contact.empty()) {
            contact = Cell(record, organisation);
        }
        std::vector<ContactNumber> numbers;
        for (const GooglePhone& phone : phones) {
            const NumberKind kind = KindOfLabel(Cell(record, phone.label));
            for (const std::string& number : GoogleValues(Cell(record, phone.value))) {
                AddNumber(numbers, number, kind);
            }
        }
        if (!numbers.empty()) {
            AppendContactRows(rows, contact, numbers);
        }
    }
    return true;
}

bool IsOutlookPhoneColumn(const std::string& key) {
    return Contains(key, "phone") || Contains(key, "fax") || Contains(key, "pager") ||
           Contains(key, "telefon") || Contains(key, "faks");
}

bool ReadOutlook(const Headers& headers, const std::vector<Record>& records,
                 std::vector<SourceRow>& rows) {
    const auto first = headers.Find({"first name", "imię"});
    const auto last = headers.Find({"last name", "nazwisko"});
    // Both name columns must be present, since a phone column alone could belong to any table.
    if (!first || !last) {
        return false;
    }
    std::vector<std::size_t> phones;
    for (std::size_t i = 0; i < headers.Keys().size(); ++i) {
        if (IsOutlookPhoneColumn(headers.Keys()[i])) {
            phones.push_back(i);
        }
    }
    if (phones.empty()) {
        return false;
    }
    const auto middle = headers.Find({"middle name", "drugie imię"});
    const auto display = headers.Find({"display name", "nazwa wyświetlana"});
    const auto company = headers.Find({"company", "firma"});
    for (const Record& record : records) {
        std::string contact = Cell(record, display);
        if (contact.empty()) {
            contact = Joined({Cell(record, first), Cell(record, middle), Cell(record, last)});
        }
        if (contact.empty()) {
            contact = Cell(record, company);
        }
        std::vector<ContactNumber> numbers;
        for (std::size_t column : phones) {
            // The kind comes from the column's header, not from the record: "Home Fax" gives Fax.
            // As columns go from left to right, a number repeated in a later column keeps the kind
            // of the first one.
            AddNumber(numbers, Cell(record, column), KindOfLabel(headers.Keys()[column]));
        }
        if (!numbers.empty()) {
            AppendContactRows(rows, contact, numbers);
        }
    }
    return true;
}

bool IsOwnHeader(const Record& header) {
    return header.size() >= 3 && Key(header[0]) == "pozycja" && Key(header[1]) == "opis numeru" &&
           Key(header[2]) == "nr telefonu";
}

std::optional<int> PositionOf(const std::string& cell) {
    // At most three characters, all of them digits, so std::stoi below can neither throw nor
    // overflow. "012" gives 12, while "1000" and "-1" give no position.
    if (cell.empty() || cell.size() > 3 ||
        cell.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(cell);
}

// A cell that a number column would hold: dialable after the cleaning.
bool LooksLikeNumber(const std::string& cell) {
    const CleanedNumber number = CleanNumber(cell);
    return (number.flags & (NumberEmpty | NumberHasLetters)) == 0 && number.digits.size() >= 3;
}

bool LooksLikeName(const std::string& cell) {
    return std::any_of(cell.begin(), cell.end(), [](char c) {
        // A byte from 0x80 up is part of a non-ASCII UTF-8 character and counts as a letter, so
        // names in other scripts are recognised too.
        return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
    });
}

bool NamesNumberColumn(const std::string& key) {
    return Contains(key, "tel") || Contains(key, "numer") || Contains(key, "phone") ||
           Contains(key, "nr") || Contains(key, "komór");
}

bool NamesDescriptionColumn(const std::string& key) {
    return Contains(key, "opis") || Contains(key, "nazw") || Contains(key, "imię") ||
           Contains(key, "name") || Contains(key, "kontakt");
}

// Sets numberColumn and descriptionColumn from the column names and records, which must be filled
// in beforehand. Either stays -1 when no column qualifies, and the two are never the same column.
void GuessColumns(ImportSource& source) {
    // The widest of the names and all records, so that every cell index used below fits the two
    // tallies.
    std::size_t columns = source.columnNames.size();
    for (const Record& record : source.records) {
        columns = std::max(columns, record.size());
    }
    std::vector<int> numberCells(columns, 0);
    std::vector<int> nameCells(columns, 0);
    for (const Record& record : source.records) {
        for (std::size_t c = 0; c < record.size(); ++c) {
            // A cell adds to one tally at most, and the number test goes first, so a cell passing
            // both tests counts as a number.
            if (LooksLikeNumber(record[c])) {
                ++numberCells[c];
            } else if (LooksLikeName(record[c])) {
                ++nameCells[c];
            }
        }
    }
    // The header's words win where they name a column that holds what they
    // say; else the column holding most numbers, and of the others the
    // first that holds most names.
    int number = -1;
    int description = -1;
    if (source.firstLineIsHeader) {
        for (std::size_t c = 0; c < source.columnNames.size(); ++c) {
            const std::string key = Key(source.columnNames[c]);
            // The header word alone is not enough: a "Telefon" column without a single number-like
            // cell is passed over. Of several that qualify, the leftmost is kept.
            if (number < 0 && NamesNumberColumn(key) && numberCells[c] > 0) {
                number = static_cast<int>(c);
            }
        }
    }
    if (number < 0) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (numberCells[c] > 0 &&
                (number < 0 || numberCells[c] > numberCells[static_cast<std::size_t>(number)])) {
                number = static_cast<int>(c);
            }
        }
    }
    if (source.firstLineIsHeader) {
        for (std::size_t c = 0; c < source.columnNames.size(); ++c) {
            // The number column is excluded, as one header can match both word lists: "Nazwa i
            // numer" contains "nazw" and "numer".
            if (static_cast<int>(c) != number && description < 0 &&
                NamesDescriptionColumn(Key(source.columnNames[c])) && nameCells[c] > 0) {
                description = static_cast<int>(c);
            }
        }
    }
    if (description < 0) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (static_cast<int>(c) != number && nameCells[c] > 0 &&
                (description < 0 ||
                 nameCells[c] > nameCells[static_cast<std::size_t>(description)])) {
                description = static_cast<int>(c);
            }
        }
    }
    source.numberColumn = number;
    source.descriptionColumn = description;
}

}  // namespace

ImportSource CsvSource(std::vector<Record> records) {
    ImportSource source;
    if (records.empty()) {
        return source;
    }
    // A copy, since the header is still needed after the remaining records have been moved into
    // body.
    const Record header = records.front();
    const Headers headers(header);
    std::vector<Record> body(std::make_move_iterator(records.begin() + 1),
                             std::make_move_iterator(records.end()));
    // Google's test must come before Outlook's: a Google header with "First Name", "Last Name" and
    // "Phone 1 - Value" would satisfy ReadOutlook as well.
    if (IsOwnHeader(header)) {
        source.format = SourceFormat::OwnCsv;
        for (const Record& record : body) {
            SourceRow row{Cell(record, 1), Cell(record, 2), PositionOf(Cell(record, 0)), ""};
            // A line with neither description nor number gives no row, even when it has a
            // position.
            if (!row.description.empty() || !row.number.empty()) {
                source.rows.push_back(std::move(row));
            }
        }
    } else if (ReadGoogle(headers, body, source.rows)) {
        source.format = SourceFormat::GoogleCsv;
    } else if (ReadOutlook(headers, body, source.rows)) {
        source.format = SourceFormat::OutlookCsv;
    } else {
        source.format = SourceFormat::OtherCsv;
        // A first line that holds no number where later lines hold them is
        // a header.
        const bool headerHasNumber = std::any_of(header.begin(), header.end(), LooksLikeNumber);
        const bool bodyHasNumber = std::any_of(body.begin(), body.end(), [](const Record& r) {
            return std::any_of(r.begin(), r.end(), LooksLikeNumber);
        });
        // A lone line without a number is also taken as a header. When neither the first line nor
        // the later ones hold a number, the first line counts as data and goes back to the front
        // of body.
        source.firstLineIsHeader = !headerHasNumber && (bodyHasNumber || body.empty());
        if (!source.firstLineIsHeader) {
            body.insert(body.begin(), header);
        }
        std::size_t columns = source.firstLineIsHeader ? header.size() : 0;
        for (const Record& record : body) {
            columns = std::max(columns, record.size());
        }
        for (std::size_t c = 0; c < columns; ++c) {
            // Columns without a header text are named by their place counted from 1, so the third
            // becomes "Kolumna 3". This also names the columns of records wider than the header.
            source.columnNames.push_back(source.firstLineIsHeader && c < header.size() &&
                                                 !header[c].empty()
                                             ? header[c]
                                             : "Kolumna " + std::to_string(c + 1));
        }
        // The records and column names must be in place before GuessColumns reads them, and its
        // choice before the rows are built.
        source.records = std::move(body);
        GuessColumns(source);
        source.rows = RowsFromColumns(source, source.descriptionColumn, source.numberColumn);
        // Returns here so that the lines below, meant for the recognised layouts, do not overwrite
        // the header decision and the column names.
        return source;
    }
    source.firstLineIsHeader = true;
    source.columnNames = header;
    source.records = std::move(body);
    return source;
}

}  // namespace contacts
