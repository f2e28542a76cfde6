// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/export_writers.h"

#include <vector>

#include "contacts/spreadsheet_file.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/utf8.h"
#include "phonebook/windows1250.h"

namespace contacts {
namespace {

using phonebook::PhoneBookTable;

// Turns the filled slots of a phone book table, and for CSV and XLSX the empty ones on request,
// into the content of an export file. Each writer walks the slots in order of position and
// converts their Windows-1250 bytes to UTF-8. Values are quoted or escaped before they are joined
// with separators, and a vCard line is folded last, because escaping changes its length.
constexpr char kLineEnd[] = "\r\n";
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
// The position in a vCard of the export, read back by the import.
constexpr char kPositionProperty[] = "X-PROGRAMATOR-POSITION";
constexpr std::size_t kFoldAt = 75;

// An empty text stays empty, without quotes, while a;"b" becomes "a;""b""".
std::string CsvField(const std::string& text) {
    const bool quote = text.find_first_of(";\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        return text;
    }
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') {
            field += '"';
        }
        field += c;
    }
    field += '"';
    return field;
}

// A text value of vCard 3.0: backslash, comma, semicolon and line breaks
// escaped.
std::string VCardText(const std::string& text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ',' || c == ';') {
            value += '\\';
            value += c;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one line break, so the LF is skipped and a single \n is written; a lone CR
            // or LF gives one as well.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            value += "\\n";
        } else {
            value += c;
        }
    }
    return value;
}

// Folds a content line after 75 bytes, never inside a UTF-8 character.
std::string Folded(const std::string& line) {
    std::string out;
    // Counts the bytes of the current output line without its CR LF.
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = phonebook::utf8::DecodeAt(line, i).length;
        if (width + length > kFoldAt) {
            out += kLineEnd;
            out += ' ';
            // The blank that opens a continuation line counts towards the 75 bytes, leaving 74 for
            // text: 80 ASCII characters become a line of 75 and one of a blank and 5. A two-byte
            // letter at width 74 would reach 76, so it moves whole to the next line.
            width = 1;
        }
        out.append(line, i, length);
        width += length;
        i += length;
    }
    return out + kLineEnd;
}

}  // namespace

std::string FormatCsvExport(const PhoneBookTable& table, bool includeEmptySlots) {
    std::string content = kUtf8Bom;
    content += CsvExportHeader;
    content += kLineEnd;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        if (!includeEmptySlots && !phonebook::IsFilled(table, p)) {
            continue;
        }
        content += std::to_string(p);
        content += ';';
        content += CsvField(phonebook::windows1250::ToUtf8(table.GetSlotDescription(p)));
        content += ';';
        content += CsvField(phonebook::windows1250::ToUtf8(table.GetSlotNumber(p)));
        content += kLineEnd;
    }
    return content;
}

std::string FormatXlsxExport(const PhoneBookTable& table, bool includeEmptySlots) {
    std::vector<std::vector<SheetCell>> rows;
    // The titles of CsvExportHeader, written out again cell by cell; a change to one has to be
    // made in the other to keep the two exports alike.
    rows.push_back({{"Pozycja"}, {"Opis numeru"}, {"Nr telefonu"}});
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        if (!includeEmptySlots && !phonebook::IsFilled(table, p)) {
            continue;
        }
        rows.push_back({{std::to_string(p), true},
                        {phonebook::windows1250::ToUtf8(table.GetSlotDescription(p))},
                        {phonebook::windows1250::ToUtf8(table.GetSlotNumber(p))}});
    }
    return XlsxWorkbook("Tabela", rows);
}

std::string FormatVCardExport(const PhoneBookTable& table) {
    std::string content;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        if (!phonebook::IsFilled(table, p)) {
            continue;
        }
        const std::string name =
            VCardText(phonebook::windows1250::ToUtf8(table.GetSlotDescription(p)));
        const std::string number =
            VCardText(phonebook::windows1250::ToUtf8(table.GetSlotNumber(p)));
        content += Folded("BEGIN:VCARD");
        content += Folded("VERSION:3.0");
        content += Folded("FN:" + name);
        // N has five parts between semicolons. The whole description goes into the first, the
        // family name, and the other four stay empty; a semicolon in the description is already
        // escaped and does not start a new part.
        content += Folded("N:" + name + ";;;;");
        if (!number.empty()) {
            content += Folded("TEL;TYPE=VOICE:" + number);
        }
        content += Folded(std::string(kPositionProperty) + ":" + std::to_string(p));
        content += Folded("END:VCARD");
    }
    return content;
}

}  // namespace contacts
