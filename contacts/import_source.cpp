// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/import_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "contacts/csv_contacts.h"
#include "contacts/csv_reader.h"
#include "contacts/reading_progress.h"
#include "contacts/spreadsheet_file.h"
#include "contacts/vcard_reader.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"
#include "phonebook/windows1250.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "storage/system_error.h"

namespace contacts {
namespace {

// Turns a contacts file into an ImportSource: rows of names and numbers, or CSV records whose
// columns are still to be picked. ReadImportFile loads the bytes under the size limit,
// ReadImportBytes takes them ready, and both hand over to ReadBytes, which tries one format after
// another, with CSV last for what nothing else has claimed. Content that cannot be used ends in an
// ImportError with a Polish message, a stopped reading in ImportCancelled. Once the user has
// chosen two columns, RowsFromColumns builds rows from the stored records.
const char kTooBig[] = "Plik jest za duży (ponad 10 MB)\ni nie może być plikiem kontaktów";
const char kEmpty[] = "Plik jest pusty";
const char kNotContacts[] =
    "To nie jest plik kontaktów\n(oczekiwano wizytówek vCard albo pliku CSV)";
const char kNoNumbers[] = "W pliku nie ma żadnego numeru telefonu";
const char kNoWorkbookTable[] =
    "W arkuszu nie ma tabeli eksportu tego programu\n"
    "(kolumny Pozycja, Opis numeru, Nr telefonu)";

// The data file's format: 256 lines, each ended by CR LF, a description
// and then a number of digits for each slot; nothing after them but the
// end-of-data mark.
bool LooksLikeTableFile(const std::string& bytes) {
    constexpr std::size_t kLines = 2 * phonebook::PhoneBookTable::SlotCount;
    std::size_t at = 0;
    for (std::size_t line = 0; line < kLines; ++line) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos || end - at > 64) {
            return false;
        }
        const std::string_view text(bytes.data() + at, end - at);
        const bool numberLine = line % 2 == 1;
        for (char c : text) {
            // Counting from 0, even lines are descriptions and odd lines are numbers. An empty
            // number line passes, since there is no character to check; a description may hold any
            // byte but a lone CR or LF, which the search for the pair lets through.
            if (numberLine ? !phonebook::IsDecimalDigit(c) : c == '\r' || c == '\n') {
                return false;
            }
        }
        at = end + 2;
    }
    // After the last line the file must end, or hold exactly one more byte, 0x1A.
    return at == bytes.size() || bytes.substr(at) == "\x1A";
}

// Contacts without numbers are rows too; a file of nothing else (or of
// this program's export of empty slots) is no import.
bool HasNumber(const std::vector<SourceRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const SourceRow& row) {
        // A row with a position counts even when its number is empty, so an own export that holds
        // descriptions alone is still accepted.
        return !row.number.empty() || row.position.has_value();
    });
}

// Whether the text holds bytes that no text file of contacts holds: zeros
// and other control characters beside tabs and line ends, which tell a
// picture, an archive or a program.
bool LooksBinary(const std::string& text) {
    std::size_t control = 0;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            return true;
        }
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') {
            ++control;
        }
    }
    // The allowance grows with the text: 1,000 bytes may hold 12 control characters, and the 13th
    // makes the text binary. The 2 keeps a very short text from failing on a single stray one.
    return control > text.size() / 100 + 2;
}

// `at` may equal the size, where nothing matches; beyond it compare would throw std::out_of_range.
bool IsUtf8Bom(const std::string& bytes, std::size_t at) {
    return bytes.compare(at, 3, "\xEF\xBB\xBF") == 0;
}

// The reading of the bytes, as ReadImportBytes, its progress told from
// `from` on, of `total`.
ImportSource ReadBytes(const std::string& bytes, const ImportProgress& hook, std::size_t from,
                       std::size_t total) {
    if (bytes.size() > MaxImportFileSize) {
        throw ImportError(kTooBig);
    }
    // Tested before the text formats: a table file can pass for text as well, and one with all
    // slots empty, 256 bare line ends, would be reported below as an empty file.
    if (LooksLikeTableFile(bytes)) {
        ImportSource source;
        source.format = SourceFormat::TableFile;
        phonebook::PhoneBookTable table;
        storage::LoadTableBytes(table, bytes, "");
        for (int p = 0; p < phonebook::PhoneBookTable::SlotCount; ++p) {
            if (!phonebook::IsFilled(table, p)) {
                continue;
            }
            SourceRow row{phonebook::windows1250::ToUtf8(table.GetSlotDescription(p)),
                          table.GetSlotNumber(p), p, ""};
            // The index this row is about to get, so it is taken before push_back; each filled
            // slot is a contact of its own.
            row.contact = source.rows.size();
            row.shape = NameShape::Text;
            source.rows.push_back(std::move(row));
        }
        if (source.rows.empty()) {
            throw ImportError("Tabela w pliku jest pusta");
        }
        return source;
    }
    // Has to come before LooksBinary, because an XLSX file is a ZIP archive and would be refused
    // there as no text.
    if (LooksLikeWorkbook(bytes)) {
        // This program's spreadsheet export: its sheet read as a table.
        ImportSource source = CsvSource(ReadWorkbookRows(bytes));
        // Any other workbook is refused, even one with names and phones: its columns cannot be
        // picked by the user as those of an OtherCsv file can.
        if (source.format != SourceFormat::OwnCsv || !HasNumber(source.rows)) {
            throw ImportError(kNoWorkbookTable);
        }
        source.format = SourceFormat::OwnXlsx;
        return source;
    }
    // The checks below need the converted text: in UTF-16 each ASCII letter carries a zero byte,
    // which LooksBinary would take for a sign of a binary file.
    std::string text = TextAsUtf8(bytes);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw ImportError(kEmpty);
    }
    if (LooksBinary(text)) {
        throw ImportError(kNotContacts);
    }
    if (LooksLikeVCard(text)) {
        ImportSource source;
        source.format = SourceFormat::VCard;
        // The vCard's own CHARSET parameters say how to read each value, so
        // the reader takes the bytes as they are, only the BOMs gone.
        std::size_t bom = 0;
        // A loop, since several marks may stand in a row; it ends at the latest at the end of the
        // bytes.
        while (IsUtf8Bom(bytes, bom)) {
            bom += 3;
        }
        const bool utf16 =
            bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
        if (!utf16) {
            // Swapping with an empty string gives the memory back before the cards are parsed;
            // clear() may keep the capacity.
            std::string().swap(text);  // the cards are read from the bytes
        }
        // UTF-16 takes two bytes for each ASCII letter, so such a file is parsed from its
        // converted text, and the offset in `bom`, which counts raw bytes, does not apply to it.
        const std::string& cards = utf16 ? text : bytes;
        source.rows = ReadVCardRows(bom == 0 || utf16 ? cards : bytes.substr(bom),
                                    ReadingProgress(hook, from, total - from, total, cards.size()));
        if (!HasNumber(source.rows)) {
            throw ImportError(kNoNumbers);
        }
        return source;
    }
    ImportSource source = CsvSource(ParseCsv(
        text, FindSeparator(text), ReadingProgress(hook, from, total - from, total, text.size())));
    // An OtherCsv file is not asked for numbers yet, as its columns may be guessed wrongly or not
    // at all. It needs a record and two columns to choose from, so a plain one-column text is
    // refused.
    if (source.format == SourceFormat::OtherCsv) {
        if (source.records.empty() || source.columnNames.size() < 2) {
            throw ImportError(kNotContacts);
        }
    } else if (!HasNumber(source.rows)) {
        throw ImportError(kNoNumbers);
    }
    return source;
}

}  // namespace

ImportSource ReadImportBytes(const std::string& bytes, const ImportProgress& progress) {
    // Nothing was read from a disk here, so the parsing gets the whole progress scale, from 0 to
    // the size.
    return ReadBytes(bytes, progress, 0, bytes.size());
}

ImportSource ReadImportFile(const std::string& path, const ImportProgress& progress) {
    // Refused before a byte is read; a file that grows while it is read is
    // caught by the count below.
    std::error_code error;
    // The overload with an error code does not throw. A failure here is not reported: the reading
    // below goes on and gives its own reason if it fails too.
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    if (!error && size > MaxImportFileSize) {
        throw ImportError(kTooBig);
    }
    // With an unknown size this is 0, and the loop below then neither reports progress nor can be
    // stopped by it.
    const std::size_t expected = error ? 0 : static_cast<std::size_t>(size);
    std::string bytes;
    bytes.reserve(expected);
    try {
        storage::InputFile file(path);
        char buffer[64 * 1024];
        for (;;) {
            // The reading of the disk is the first half.
            if (progress && expected > 0 && !progress(bytes.size(), 2 * expected)) {
                throw ImportCancelled();
            }
            const std::size_t count = file.Read(buffer, sizeof buffer);
            if (count == 0) {
                break;
            }
            bytes.append(buffer, count);
            // Checked after each block, so the memory used passes the limit by one buffer at most.
            // The ImportError goes past the handler below, which takes storage::InOutError alone.
            if (bytes.size() > MaxImportFileSize) {
                throw ImportError(kTooBig);
            }
        }
    } catch (const storage::InOutError& failure) {
        throw ImportError(std::string("Nie można odczytać pliku:\n") +
                          storage::ReasonText(failure) + ".");
    }
    // The larger count holds for a file that grew, shrank or had no known size. A file of 4 MB
    // reports 0 to 4 of 8 while it is read, and its parsing goes on from 4 to 8.
    const std::size_t read = std::max(expected, bytes.size());
    return ReadBytes(bytes, progress, read, 2 * read);
}

std::vector<SourceRow> RowsFromColumns(const ImportSource& source, int descriptionColumn,
                                       int numberColumn) {
    std::vector<SourceRow> rows;
    for (std::size_t r = 0; r < source.records.size(); ++r) {
        const CsvRecord record = source.records[r];
        auto cell = [&record](int column) {
            // A column of -1, the mark for none found, gives an empty cell, as does a record
            // shorter than the others.
            return column >= 0 && static_cast<std::size_t>(column) < record.size()
                       ? std::string(record[static_cast<std::size_t>(column)])
                       : std::string();
        };
        SourceRow row{KeptName(cell(descriptionColumn)), cell(numberColumn), std::nullopt, ""};
        // Counts the rows kept, not the records: if the second of three records is empty, the
        // contacts are 0 and 1, without a gap.
        row.contact = rows.size();
        row.shape = NameShape::Text;
        if (!row.description.empty() || !row.number.empty()) {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string KeptName(std::string name) {
    std::size_t begin = 0;
    while (begin < name.size() && (name[begin] == ' ' || name[begin] == '\t')) {
        ++begin;
    }
    name.erase(0, begin);
    if (name.size() > MaxNameBytes) {
        std::size_t end = MaxNameBytes;
        // name[end] is the first byte to be dropped. If a two-byte letter fills bytes 255 and 256,
        // byte 256 is a continuation byte, so `end` steps back to 255 and the letter goes whole.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
            --end;  // not inside a character
        }
        name.resize(end);
    }
    return name;
}

std::string ShownText(const std::string& text, std::size_t characters) {
    std::string shown;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes are not counted, so the limit is in characters. With a limit of 3,
        // "abc" comes back whole, while "abcd" stops at the "d" and gives "abc…".
        if ((byte & 0xC0) != 0x80 && count++ == characters) {
            return shown + "…";
        }
        // Line breaks and other control characters become blanks, which keeps the text on one
        // line.
        shown.push_back(byte < 0x20 ? ' ' : text[i]);
    }
    return shown;
}

std::string SourceFormatName(SourceFormat format) {
    switch (format) {
        case SourceFormat::VCard:
            return "vCard";
        case SourceFormat::GoogleCsv:
            return "CSV (Kontakty Google)";
        case SourceFormat::OutlookCsv:
            return "CSV (Outlook)";
        case SourceFormat::ThunderbirdCsv:
            return "CSV (Thunderbird)";
        case SourceFormat::YahooCsv:
            return "CSV (Yahoo)";
        case SourceFormat::HeaderCsv:
            return "CSV (kolumny według nagłówka)";
        case SourceFormat::OwnCsv:
            return "CSV (eksport programu)";
        case SourceFormat::OwnXlsx:
            return "arkusz XLSX (eksport programu)";
        case SourceFormat::TableFile:
            return "tabela programu (format dane.dat)";
        case SourceFormat::OtherCsv:
            return "CSV";
    }
    // Reached only by a value outside the enumeration. Without a default case the compiler can
    // warn when a new format has no name here.
    return "";
}

bool HoldsContacts(const ImportSource& source) {
    return !source.rows.empty() || !source.records.empty();
}

}  // namespace contacts
