// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/csv_reader.h"

#include <string_view>

#include "contacts/import_source.h"
#include "contacts/text_encoding.h"

namespace contacts {
namespace {

// Turns the bytes of a CSV file into records. TextAsUtf8 decodes them, FindSeparator picks the
// separator from the first line, and ParseCsv splits the text with it. The last two compare single
// bytes with ASCII characters, so they need the decoded text. A BOM left in front would also keep
// ParseCsv from seeing a quote that opens the first field.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The text without the BOMs in front: a file saved twice by a program that
// adds one each time has two.
std::string WithoutBoms(std::string text) {
    std::size_t at = 0;
    while (std::string_view(text).substr(at, kUtf8Bom.size()) == kUtf8Bom) {
        at += kUtf8Bom.size();
    }
    text.erase(0, at);
    return text;
}

}  // namespace

std::string TextAsUtf8(const std::string& bytes) {
    if (bytes.compare(0, 3, kUtf8Bom.data()) == 0) {
        return WithoutBoms(encoding::FromUtf8(bytes.substr(3)));
    }
    // The flag passes on the byte order that the mark tells: FF FE is little-endian, FE FF below
    // is big-endian.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        return WithoutBoms(encoding::FromUtf16(bytes.substr(2), false));
    }
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        return WithoutBoms(encoding::FromUtf16(bytes.substr(2), true));
    }
    if (encoding::LooksLikeUtf8(bytes)) {
        return encoding::FromUtf8(bytes);
    }
    return encoding::FromWindows1250(bytes);
}

char FindSeparator(const std::string& text) {
    int semicolons = 0;
    int tabs = 0;
    int commas = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            // A doubled quote switches twice and so changes nothing.
            quoted = !quoted;
        } else if (!quoted && (c == '\r' || c == '\n')) {
            break;
        } else if (!quoted && c == ';') {
            ++semicolons;
        } else if (!quoted && c == '\t') {
            ++tabs;
        } else if (!quoted && c == ',') {
            ++commas;
        }
    }
    // Ties go to the semicolon, then to the tab. A line with none of the three gives the comma.
    if (semicolons > 0 && semicolons >= tabs && semicolons >= commas) {
        return ';';
    }
    if (tabs > 0 && tabs >= commas) {
        return '\t';
    }
    return ',';
}

CsvRecords ParseCsv(const std::string& text, char separator, ReadingProgress progress) {
    CsvRecords records;
    std::string field;
    bool fieldStarted = false;  // anything of the record read yet
    bool atFieldStart = true;
    std::size_t line = 1;
    std::size_t recordLine = 1;
    std::size_t i = 0;
    auto addField = [&] {
        // Tested before the cell is added, so a record may have exactly MaxCsvColumns cells.
        if (records.OpenCells() >= MaxCsvColumns) {
            throw ImportError("Wiersz " + std::to_string(recordLine) + " pliku CSV ma więcej niż " +
                              std::to_string(MaxCsvColumns) +
                              " kolumn;\nimport przyjmuje najwyżej tyle");
        }
        records.AddCell(field);
        field.clear();
    };
    auto endRecord = [&] {
        // An empty line makes no record, while a line of one separator makes two empty cells.
        if (fieldStarted || records.OpenCells() > 0) {
            addField();
            if (records.size() > MaxImportRows) {
                throw ImportError("Plik CSV ma więcej niż " + std::to_string(MaxImportRows) +
                                  " wierszy z kontaktami;\nimport przyjmuje najwyżej tyle");
            }
            records.EndRecord();
        }
        field.clear();
        fieldStarted = false;
        atFieldStart = true;
    };
    while (i < text.size()) {
        progress.At(i);
        const char c = text[i];
        if (c == '"' && atFieldStart) {
            // A quoted field, up to the quote that no quote follows.
            const std::size_t startLine = line;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                progress.At(i);
                if (text[i] == '"') {
                    // Two quotes inside a quoted field stand for one: "a ""b""" reads as a "b".
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A line break in quotes stays in the field but must still be counted for the
                // messages. In a CR LF pair only the LF counts.
                if (text[i] == '\n' ||
                    (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
                    ++line;
                }
                field.push_back(text[i++]);
            }
            if (!closed) {
                throw ImportError("Plik CSV jest uszkodzony: cudzysłów otwarty w wierszu " +
                                  std::to_string(startLine) + " nie jest zamknięty");
            }
            // Marks even an empty quoted field as read, so endRecord keeps it. Text after the
            // closing quote is added to the same field.
            fieldStarted = true;
            atFieldStart = false;
            continue;
        }
        if (c == separator) {
            addField();
            fieldStarted = true;
            atFieldStart = true;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            // Goes before the line count changes, since a refusal inside it names recordLine, the
            // line where the record began.
            endRecord();
            ++line;
            recordLine = line;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            ++i;
            continue;
        }
        field.push_back(c);
        fieldStarted = true;
        atFieldStart = false;
        ++i;
    }
    // Closes a last line that has no line break; after a break nothing is open and nothing is
    // added.
    endRecord();
    return records;
}

}  // namespace contacts
