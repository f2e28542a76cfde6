// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/csv_contacts.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "contacts/contact_rows.h"
#include "contacts/import_plan.h"
#include "contacts/number_cleaning.h"

namespace contacts {
namespace {

using Record = CsvRecord;

// Turns the records of a CSV file into an ImportSource. CsvSource takes the first record as a
// possible header and tries the known layouts in turn: this program's own, Google's numbered phone
// columns, then columns known by their names. A reader that does not know the header refuses
// before it adds a row, so the next one starts with none. ContactNumbers gathers each contact's
// numbers and AppendContactRows makes the rows from them. A table that no reader accepts goes to
// GuessColumns, which judges the columns by their cells as well as their headers.
std::string Key(std::string_view header) {
    std::string key;
    for (char c : header) {
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    const std::size_t begin = key.find_first_not_of(" \t");
    const std::size_t end = key.find_last_not_of(" \t");
    // A blank header has no first character to keep, and substr from npos would throw, so it
    // becomes an empty key here.
    return begin == std::string::npos ? "" : key.substr(begin, end - begin + 1);
}

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The header cells in the form that Key gives them. A key's index is also its column's index in
// the records, so blank headers keep their place in the list.
class Headers {
public:
    explicit Headers(const std::vector<std::string>& header) {
        for (const std::string& cell : header) {
            m_keys.push_back(Key(cell));
        }
    }
    // The order of `names` counts before the order of the columns: with "first name" and "given
    // name" asked for, "first name" is found even when "given name" stands to its left. Of two
    // columns with the same header the left one is found.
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

// Gives a view into the caller's characters, without blanks at the ends; it is good only as long
// as those characters are.
std::string_view TrimmedView(std::string_view cell) {
    const std::size_t begin = cell.find_first_not_of(" \t");
    const std::size_t end = cell.find_last_not_of(" \t");
    return begin == std::string_view::npos ? std::string_view()
                                           : cell.substr(begin, end - begin + 1);
}

// A column that the header lacks and a record too short to reach the column both read as an empty
// cell, so the readers need no checks of their own. Callers that keep the text must copy it, as
// Cell and ContactNumbers::Add do.
std::string_view CellView(const Record& record, std::optional<std::size_t> column) {
    if (!column || *column >= record.size()) {
        return {};
    }
    return TrimmedView(record[*column]);
}

std::string Cell(const Record& record, std::optional<std::size_t> column) {
    return std::string(CellView(record, column));
}

// Empty words leave no double space: "Jan", "" and "Kowalski" give "Jan Kowalski". With all of
// them empty the result is empty, which the readers take as a sign to try the next source of a
// name.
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

// The form in which ContactNumbers compares numbers: "(12) 34-56" and "12 3456" both give "123456"
// and so count as one.
std::string DigitsOf(std::string_view number) {
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return digits;
}

// The numbers of one contact, each once: Outlook repeats the main number
// under "Primary Phone". At most MaxContactNumbers of them.
class ContactNumbers {
public:
    // `record` is the contact's place among the file's contacts, from 1.
    explicit ContactNumbers(std::size_t record) : m_record(record) {}

    void Add(std::string_view number, NumberKind kind) {
        if (number.empty()) {
            return;
        }
        std::string digits = DigitsOf(number);
        // A text without digits has nothing to compare and is kept each time. For a repeated
        // number the first kind stays, as the later one returns here.
        if (!digits.empty() && !m_digits.insert(std::move(digits)).second) {
            return;
        }
        // Repeats have already returned above, so they do not count towards the limit. Exactly
        // MaxContactNumbers are accepted; the next different one is refused.
        if (m_numbers.size() >= MaxContactNumbers) {
            throw TooManyNumbers("Kontakt nr " + std::to_string(m_record) + " pliku CSV");
        }
        m_numbers.push_back({std::string(number), kind});
    }
    const std::vector<ContactNumber>& All() const { return m_numbers; }

private:
    std::size_t m_record;
    std::vector<ContactNumber> m_numbers;
    std::unordered_set<std::string> m_digits;
};

// Google's "Phone 1 - Value" may hold several numbers, " ::: " between them.
void AddGoogleValues(ContactNumbers& numbers, std::string_view cell, NumberKind kind) {
    // For "111 ::: 222" the first separator is found at 4, so the first value is "111 " and is
    // added as "111"; `at` moves to 7, and the rest, " 222", is added as "222".
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = cell.find(":::", at);
        const std::string_view value =
            cell.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
        const std::size_t begin = value.find_first_not_of(' ');
        const std::size_t end = value.find_last_not_of(' ');
        // An empty piece, as after a separator at the end of the cell, is passed over.
        if (begin != std::string_view::npos) {
            numbers.Add(value.substr(begin, end - begin + 1), kind);
        }
        if (next == std::string_view::npos) {
            return;
        }
        at = next + 3;
    }
}

// The columns of one numbered phone. The label may be missing from the header; a phone without a
// value column is not recorded at all.
struct GooglePhone {
    std::optional<std::size_t> label;
    std::size_t value;
};

// Returns false, with `rows` untouched, when the header has no "phone N - value" column. Once it
// has one the answer is true, even if no record gives a row.
bool ReadGoogle(const Headers& headers, const CsvRecords& records, std::vector<SourceRow>& rows) {
    std::vector<GooglePhone> phones;
    for (int n = 1; n <= 50; ++n) {
        const std::string prefix = "phone " + std::to_string(n) + " - ";
        const auto value = headers.Find({(prefix + "value").c_str()});
        // A gap in the numbering does not end the search: phones 1 and 3 are found without a 2.
        if (!value) {
            continue;
        }
        // The "label" column is preferred to "type" when both are there. The strings behind the
        // c_str pointers live until the end of this statement, so Find may read them.
        phones.push_back(
            {headers.Find({(prefix + "label").c_str(), (prefix + "type").c_str()}), *value});
    }
    if (phones.empty()) {
        return false;
    }
    const auto name = headers.Find({"name"});
    const auto first = headers.Find({"first name", "given name"});
    const auto middle = headers.Find({"middle name", "additional name"});
    const auto last = headers.Find({"last name", "family name"});
    const auto nickname = headers.Find({"nickname"});
    const auto organisation = headers.Find({"organization name", "organization 1 - name"});
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Record record = records[r];
        // The name comes from the first of these that is not empty: the whole name, its parts
        // joined, the nickname, the organisation.
        ContactName contact{Cell(record, name), NameShape::Person};
        if (contact.text.empty()) {
            contact.text = Joined({Cell(record, first), Cell(record, middle), Cell(record, last)});
        }
        if (contact.text.empty()) {
            contact.text = Cell(record, nickname);
        }
        if (contact.text.empty()) {
            // Replaces the shape along with the text, since an organisation is not a person's name
            // with parts.
            contact = {Cell(record, organisation), NameShape::Text};
        }
        // Counted from 1 without the header, for the message that TooManyNumbers builds.
        ContactNumbers numbers(r + 1);
        for (const GooglePhone& phone : phones) {
            // Without a label column the text is empty, and KindOfLabel answers Other.
            const NumberKind kind = KindOfLabel(Cell(record, phone.label));
            AddGoogleValues(numbers, CellView(record, phone.value), kind);
        }
        // A contact with a name and no number still goes on, so that AppendContactRows gives it
        // its row; only a record with neither is dropped.
        if (!contact.text.empty() || !numbers.All().empty()) {
            AppendContactRows(rows, contact, numbers.All());
        }
    }
    return true;
}

// What a column of an address book's export holds, known by its header.
enum class Meaning {
    None,
    FirstName,
    MiddleName,
    LastName,
    FullName,
    Nickname,
    Organisation,
    Phone
};

// `key` must be written as Key writes a header, in lower case and without blanks at the ends,
// because the two are compared for equality.
struct NamedColumn {
    const char* key;
    Meaning meaning;
};

// The name columns of the exports users bring (Outlook, Thunderbird, Yahoo,
// Proton, a spreadsheet of their own), English and Polish, compared with
// the header in lower case. A bare "Nazwa" or "Imię i nazwisko" is not
// among them: a table with such a column and one number is the user's own,
// whose columns the user may pick.
const NamedColumn kNameColumns[] = {
    {"first name", Meaning::FirstName},
    {"given name", Meaning::FirstName},
    {"first", Meaning::FirstName},
    {"imię", Meaning::FirstName},
    {"imie", Meaning::FirstName},
    {"middle name", Meaning::MiddleName},
    {"middle", Meaning::MiddleName},
    {"drugie imię", Meaning::MiddleName},
    {"last name", Meaning::LastName},
    {"family name", Meaning::LastName},
    {"surname", Meaning::LastName},
    {"last", Meaning::LastName},
    {"nazwisko", Meaning::LastName},
    {"display name", Meaning::FullName},
    {"full name", Meaning::FullName},
    {"nazwa wyświetlana", Meaning::FullName},
    {"wyświetlana nazwa", Meaning::FullName},
    {"nickname", Meaning::Nickname},
    {"pseudonim", Meaning::Nickname},
    {"company", Meaning::Organisation},
    {"firma", Meaning::Organisation},
    {"organization", Meaning::Organisation},
    {"organisation", Meaning::Organisation},
    {"organizacja", Meaning::Organisation},
    {"company name", Meaning::Organisation},
};

// With 0 as the last position to try, rfind looks at the start of the text only and does not
// search the rest.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A header that names a telephone number: "Mobile Phone", "Work Phone",
// "Fax Number", "Tel. komórkowy", "Telefon służbowy 2", "Komórka",
// Yahoo's bare "Home", "Mobile" and "Other". Not an address, an e-mail, or
// a column that only says what kind the next one is ("Phone 1 - Type").
bool NamesPhone(const std::string& key) {
    // The refusals come first because such headers can hold a phone word too: "typ telefonu"
    // contains "telefon".
    if (Contains(key, "mail") || Contains(key, "adres") || Contains(key, "address") ||
        Contains(key, "type") || Contains(key, "label") || Contains(key, "typ ") ||
        Contains(key, "rodzaj")) {
        return false;
    }
    // These words count only as the whole header. Looked for inside longer ones, "home" would also
    // take "home street".
    static const char* const kBare[] = {"home",  "work", "mobile", "cell", "other", "fax",
                                        "pager", "tel",  "tel.",   "nr",   "numer", "komórka"};
    for (const char* bare : kBare) {
        if (key == bare) {
            return true;
        }
    }
    // These may stand anywhere in the header, except "tel" and the number words, which must begin
    // it: "tel" is also the end of "hotel".
    return Contains(key, "phone") || Contains(key, "telefon") || StartsWith(key, "tel.") ||
           StartsWith(key, "tel ") || Contains(key, "fax") || Contains(key, "faks") ||
           Contains(key, "pager") || Contains(key, "mobile") || Contains(key, "komórk") ||
           StartsWith(key, "numer tel") || StartsWith(key, "nr tel");
}

// Words that only one program's export has in its header.
SourceFormat ProgramOfHeader(const Headers& headers) {
    // The groups are tried in order and the first with any of its words wins, so a header with
    // both "mobile number" and "mobile phone" is ThunderbirdCsv. The answer only names the format;
    // it does not change how the columns are read.
    if (headers.Find({"mobile number", "pager number", "tel. komórkowy", "tel. służbowy",
                      "podstawowy adres e-mail"})) {
        return SourceFormat::ThunderbirdCsv;
    }
    if (headers.Find({"yahoo! phone", "yahoo! id", "messenger id"})) {
        return SourceFormat::YahooCsv;
    }
    if (headers.Find({"business phone", "mobile phone", "e-mail address", "telefon komórkowy",
                      "telefon służbowy", "adres e-mail"})) {
        return SourceFormat::OutlookCsv;
    }
    return SourceFormat::HeaderCsv;
}

// An export whose header names a contact's name and its phones, of any
// program: the columns are taken by what their headers mean, not by their
// places. Nullopt when the header names no name or no phone.
std::optional<SourceFormat> ReadNamedColumns(const Headers& headers, const CsvRecords& records,
                                             std::vector<SourceRow>& rows) {
    // Indexed by the value of Meaning, so the size must cover its last one, Phone, which is 7. A
    // new meaning needs a larger array.
    std::optional<std::size_t> columnOf[8];
    std::vector<std::size_t> phones;
    for (std::size_t i = 0; i < headers.Keys().size(); ++i) {
        const std::string& key = headers.Keys()[i];
        bool named = false;
        for (const NamedColumn& column : kNameColumns) {
            if (key == column.key) {
                auto& slot = columnOf[static_cast<int>(column.meaning)];
                // The leftmost column of a meaning is kept. A later one still counts as named, so
                // it is not tried as a phone.
                if (!slot) {
                    slot = i;
                }
                named = true;
                break;
            }
        }
        if (!named && NamesPhone(key)) {
            phones.push_back(i);
        }
    }
    auto column = [&columnOf](Meaning meaning) { return columnOf[static_cast<int>(meaning)]; };
    const bool namesPerson =
        column(Meaning::FirstName) || column(Meaning::LastName) || column(Meaning::FullName);
    // A nickname or a company alone is not enough to accept the table. The test stands before the
    // first row is added, so `rows` are unchanged for what CsvSource tries next.
    if (!namesPerson || phones.empty()) {
        return std::nullopt;
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Record record = records[r];
        // Here the parts go before the full name, the other way round than in ReadGoogle.
        ContactName name{Joined({Cell(record, column(Meaning::FirstName)),
                                 Cell(record, column(Meaning::MiddleName)),
                                 Cell(record, column(Meaning::LastName))}),
                         NameShape::Person};
        if (name.text.empty()) {
            name.text = Cell(record, column(Meaning::FullName));
        }
        if (name.text.empty()) {
            name.text = Cell(record, column(Meaning::Nickname));
        }
        if (name.text.empty()) {
            name = {Cell(record, column(Meaning::Organisation)), NameShape::Text};
        }
        ContactNumbers numbers(r + 1);
        for (std::size_t phone : phones) {
            // The kind comes from the column's header, not from a cell: "business phone" and
            // "business phone 2" are both Work, and AppendContactRows then tells them apart as
            // "służb." and "służb. 2".
            numbers.Add(CellView(record, phone), KindOfLabel(headers.Keys()[phone]));
        }
        if (!name.text.empty() || !numbers.All().empty()) {
            AppendContactRows(rows, name, numbers.All());
        }
    }
    return ProgramOfHeader(headers);
}

// Only the first three columns are compared, in this order; more may follow. The size is tested
// first because the cells are then read by index.
bool IsOwnHeader(const std::vector<std::string>& header) {
    return header.size() >= 3 && Key(header[0]) == "pozycja" && Key(header[1]) == "opis numeru" &&
           Key(header[2]) == "nr telefonu";
}

// Accepts one to three digits and nothing else, so stoi cannot fail or overflow: "007" gives 7,
// while "-1", "12a" and "1000" give no position.
std::optional<int> PositionOf(const std::string& cell) {
    if (cell.empty() || cell.size() > 3 ||
        cell.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(cell);
}

// A cell that a number column would hold: dialable after the cleaning.
bool LooksLikeNumber(std::string_view cell) {
    if (cell.size() > 64) {
        return false;  // no number is written so long, and the cleaning need not copy it
    }
    const CleanedNumber number = CleanNumber(std::string(cell));
    // The cleaning must report neither an empty cell nor letters, and at least three characters
    // must remain, so a cell with a small count such as "12" is no number.
    return (number.flags & (NumberEmpty | NumberHasLetters)) == 0 && number.digits.size() >= 3;
}

// One letter is enough. Bytes from 0x80 up belong to UTF-8 characters outside ASCII, so a name
// written wholly in such letters counts too. The cast is needed because isalpha is not defined for
// negative values.
bool LooksLikeName(std::string_view cell) {
    return std::any_of(cell.begin(), cell.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
    });
}

// Looser than NamesPhone, as "tel" may stand anywhere. GuessColumns makes up for that by also
// asking for a cell in the column that looks like a number.
bool NamesNumberColumn(const std::string& key) {
    return Contains(key, "tel") || Contains(key, "numer") || Contains(key, "phone") ||
           Contains(key, "nr") || Contains(key, "komór");
}

// Word stems, so that "nazw" finds both "nazwa" and "nazwisko". Here too GuessColumns wants a cell
// that bears the header out.
bool NamesDescriptionColumn(const std::string& key) {
    return Contains(key, "opis") || Contains(key, "nazw") || Contains(key, "imię") ||
           Contains(key, "name") || Contains(key, "kontakt");
}

void GuessColumns(ImportSource& source) {
    // Records may differ in length, so the counters are made as long as the widest of them or the
    // list of column names. That keeps every index used below in range.
    std::size_t columns = source.columnNames.size();
    for (std::size_t r = 0; r < source.records.size(); ++r) {
        columns = std::max(columns, source.records[r].size());
    }
    std::vector<int> numberCells(columns, 0);
    std::vector<int> nameCells(columns, 0);
    for (std::size_t r = 0; r < source.records.size(); ++r) {
        const Record record = source.records[r];
        for (std::size_t c = 0; c < record.size(); ++c) {
            // A cell counts once at most, and as a number first.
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
            // The leftmost fitting column is taken, as `number` is no longer negative after it.
            if (number < 0 && NamesNumberColumn(key) && numberCells[c] > 0) {
                number = static_cast<int>(c);
            }
        }
    }
    if (number < 0) {
        for (std::size_t c = 0; c < columns; ++c) {
            // Only a larger count replaces the choice, so the left column wins a tie: counts of 2,
            // 5, 5 choose column 1.
            if (numberCells[c] > 0 &&
                (number < 0 || numberCells[c] > numberCells[static_cast<std::size_t>(number)])) {
                number = static_cast<int>(c);
            }
        }
    }
    if (source.firstLineIsHeader) {
        for (std::size_t c = 0; c < source.columnNames.size(); ++c) {
            // The column taken for numbers is shut out, because one header can hold words for
            // both, as "nazwa telefonu" does.
            if (static_cast<int>(c) != number && description < 0 &&
                NamesDescriptionColumn(Key(source.columnNames[c])) && nameCells[c] > 0) {
                description = static_cast<int>(c);
            }
        }
    }
    if (description < 0) {
        for (std::size_t c = 0; c < columns; ++c) {
            // When no number column was found, `number` is -1, which equals no index, and all
            // columns remain open to the description.
            if (static_cast<int>(c) != number && nameCells[c] > 0 &&
                (description < 0 ||
                 nameCells[c] > nameCells[static_cast<std::size_t>(description)])) {
                description = static_cast<int>(c);
            }
        }
    }
    // Either may still be -1, meaning that no column fits.
    source.numberColumn = number;
    source.descriptionColumn = description;
}

}  // namespace

ImportSource CsvSource(CsvRecords records) {
    ImportSource source;
    if (records.empty()) {
        return source;
    }
    // Copied before RemoveFirst takes the record away; the cells are needed again for the column
    // names and perhaps as the first contact.
    const std::vector<std::string> header = records.front().Cells();
    const Headers headers(header);
    // Another name for `records`, not a copy: what is removed from or moved out of one is gone
    // from the other.
    CsvRecords& body = records;
    body.RemoveFirst();
    if (IsOwnHeader(header)) {
        source.format = SourceFormat::OwnCsv;
        for (std::size_t r = 0; r < body.size(); ++r) {
            const Record record = body[r];
            // The description as the slot held it, blanks at its ends too.
            const std::string description = record.size() > 1 && record[1].size() <= MaxNameBytes
                                                ? std::string(record[1])
                                                : KeptName(Cell(record, 1));
            SourceRow row{description, Cell(record, 2), PositionOf(Cell(record, 0)), ""};
            // Each row is a contact of its own, numbered by its place in the list. Rows skipped
            // below leave no gap in the numbers.
            row.contact = source.rows.size();
            row.shape = NameShape::Text;
            // An empty slot, with a position but neither description nor number, gives no row.
            if (!row.description.empty() || !row.number.empty()) {
                source.rows.push_back(std::move(row));
            }
        }
    } else if (ReadGoogle(headers, body, source.rows)) {
        // Google's test goes before the named columns because a header with "first name" and
        // "phone 1 - value" would pass there too, and its cells would not be split at ":::".
        source.format = SourceFormat::GoogleCsv;
    } else if (const auto named = ReadNamedColumns(headers, body, source.rows)) {
        source.format = *named;
    } else {
        source.format = SourceFormat::OtherCsv;
        // A first line that holds no number where later lines hold them is
        // a header.
        const bool headerHasNumber =
            std::any_of(header.begin(), header.end(),
                        [](const std::string& cell) { return LooksLikeNumber(cell); });
        bool bodyHasNumber = false;
        for (std::size_t r = 0; r < body.size() && !bodyHasNumber; ++r) {
            for (std::string_view cell : body[r]) {
                if (LooksLikeNumber(cell)) {
                    bodyHasNumber = true;
                    break;
                }
            }
        }
        // A single line without a number is a header with nothing below it. If there are more
        // lines but no number in any, the first line counts as a record.
        source.firstLineIsHeader = !headerHasNumber && (bodyHasNumber || body.empty());
        std::size_t columns = header.size();
        for (std::size_t r = 0; r < body.size(); ++r) {
            columns = std::max(columns, body[r].size());
        }
        for (std::size_t c = 0; c < columns; ++c) {
            // The names are counted from 1, so a column without a header at index 2 is "Kolumna
            // 3".
            source.columnNames.push_back(source.firstLineIsHeader && c < header.size() &&
                                                 !header[c].empty()
                                             ? ShownText(header[c])
                                             : "Kolumna " + std::to_string(c + 1));
        }
        if (!source.firstLineIsHeader) {
            // The first line is a record like the others, and it comes first.
            CsvRecords all;
            // The first record was removed above, so the list is built anew with it in front.
            // EndRecord closes each record after its own cells, which keeps their different
            // lengths.
            for (const std::string& cell : header) {
                all.AddCell(cell);
            }
            all.EndRecord();
            for (std::size_t r = 0; r < body.size(); ++r) {
                for (std::string_view cell : body[r]) {
                    all.AddCell(cell);
                }
                all.EndRecord();
            }
            body = std::move(all);
        }
        // GuessColumns reads the records, the column names and firstLineIsHeader from `source`, so
        // all three must be set before it, and RowsFromColumns needs the columns it picks.
        source.records = std::move(body);
        GuessColumns(source);
        source.rows = RowsFromColumns(source, source.descriptionColumn, source.numberColumn);
        return source;
    }
    // Reached only by the recognised layouts, whose first line is a header by definition; the
    // guessed table has returned above.
    source.firstLineIsHeader = true;
    source.columnNames = header;
    source.records = std::move(body);
    return source;
}

}  // namespace contacts
