// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "contacts/csv_records.h"

namespace contacts {

// The largest file that an import reads; a bigger one is refused before a
// byte of it is read.
inline constexpr std::size_t MaxImportFileSize = 10u * 1024u * 1024u;

// What one file may hold, so that the import's time and memory follow the
// file's size whatever its shape. Google keeps at most 25,000 contacts in an
// account; the table has 128 slots. A file beyond a limit is refused, its
// message saying which.
inline constexpr std::size_t MaxImportRows = 50000;    // numbers of a file; CSV lines
inline constexpr std::size_t MaxContactNumbers = 100;  // numbers of one contact
inline constexpr std::size_t MaxCsvColumns = 1000;     // cells of one CSV line

// The bytes of a name that the import keeps: many times what a slot holds,
// enough for every word of any real name (which the cleaning may need), but
// not a megabyte for each of a contact's numbers.
inline constexpr std::size_t MaxNameBytes = 256;

// The name as the import keeps it: the blanks in front gone, then at most
// MaxNameBytes bytes, cut before a character that would not fit whole.
std::string KeptName(std::string name);

// A file's text as a box or a report line shows it: at most `characters`
// characters, "…" after a text that goes on.
std::string ShownText(const std::string& text, std::size_t characters = 60);

// What a row's name is: a person's, whose words are given names and a
// surname last ("Jan Maria Kowalski"), or a text whose words are kept in
// their order: an organisation's name, or a description of the user's own
// table.
enum class NameShape { Person, Text };

// One row that a file brings: a name and one of its numbers, as the file
// gives them. A contact with several numbers brings one row for each, with
// the kind of the number ("kom."), which the description carries after the
// name ("Jan Kowalski kom."); a name too long for both is cut so that the
// kind stays.
struct SourceRow {
    std::string description;  // UTF-8: the name
    std::string number;       // as written in the file: "+48 600-123-456"
    // The position it had in the table, when the file is this program's own
    // export; rows of other files have none.
    std::optional<int> position;
    // UTF-8, empty when the contact has one number only.
    std::string kind{};
    // Which contact of the file it belongs to, from 0: the rows of one
    // contact share it. A contact without a number brings one row with an
    // empty number, so that it is counted and shown as left out.
    std::size_t contact{};
    NameShape shape{};

    bool operator==(const SourceRow& other) const {
        return description == other.description && number == other.number &&
               position == other.position && kind == other.kind && contact == other.contact &&
               shape == other.shape;
    }
};

// What a contacts file was recognised as.
enum class SourceFormat {
    VCard,           // .vcf: vCard 2.1, 3.0 or 4.0
    GoogleCsv,       // Google Contacts' export
    OutlookCsv,      // Outlook's export (English or Polish headers)
    ThunderbirdCsv,  // Thunderbird's address book (English or Polish headers)
    YahooCsv,        // Yahoo's export
    HeaderCsv,       // any other export whose header names the name and phone columns
    OwnCsv,          // this program's "Pozycja;Opis numeru;Nr telefonu"
    OwnXlsx,         // this program's spreadsheet export, or that sheet saved again
    TableFile,       // a table in the data file's format: a copy, a table from another PC
    OtherCsv,        // any other table: the user picks the two columns
};

// A contacts file as read, before anything is cleaned for the table.
struct ImportSource {
    SourceFormat format = SourceFormat::OtherCsv;
    // The rows in the file's order. For OtherCsv the rows of the columns
    // guessed below, until the user picks others (RowsFromColumns).
    std::vector<SourceRow> rows;

    // CSV files only: the columns as the first line names them ("Kolumna 1",
    // "Kolumna 2", ... when the first line holds no header), and every
    // record after the header, cells as UTF-8.
    std::vector<std::string> columnNames;
    CsvRecords records;
    bool firstLineIsHeader = false;
    // OtherCsv: the columns that look like a description and a number; -1
    // when none does.
    int descriptionColumn = -1;
    int numberColumn = -1;
};

// Whether the file holds any contact: rows, or the records of a CSV whose
// columns are still to be chosen. A file without any is imported no
// further.
bool HoldsContacts(const ImportSource& source);

// A file that cannot be imported: unreadable, too big, or of no format that
// the import knows. The message is Polish, UTF-8, ready for a box.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Told how far the reading of a file has come, `done` of `total` (the units
// are the reader's own); returns false to stop the reading, which then
// raises ImportCancelled. Asked every few tens of kilobytes.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A reading that its ImportProgress stopped.
class ImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Import przerwany"; }
};

// Reads the file at `path` (UTF-8 name) and recognises its format from its
// content: vCard, or CSV with its separator (";", "," or tab) and encoding
// (UTF-8 with or without BOM, UTF-16 with BOM, else Windows-1250). Raises
// ImportError, and ImportCancelled when `progress` stops it.
ImportSource ReadImportFile(const std::string& path, const ImportProgress& progress = {});
// The same for bytes already read.
ImportSource ReadImportBytes(const std::string& bytes, const ImportProgress& progress = {});

// The rows of a CSV file's records with the columns the user picked: the
// description from one, the number from the other; records whose both cells
// are empty are left out. Columns out of range read as empty cells.
std::vector<SourceRow> RowsFromColumns(const ImportSource& source, int descriptionColumn,
                                       int numberColumn);

// The format's name for the preview: "vCard", "CSV (Google)", ...
std::string SourceFormatName(SourceFormat format);

}  // namespace contacts
