// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/csv_reader.h"

#include "contacts/import_source.h"
#include "contacts/text_encoding.h"

namespace contacts {

// Takes a CSV file from raw bytes to records in three independent steps: the bytes become UTF-8,
// the separator is found from the first line, and the text is split into fields. The last two scan
// byte by byte, which suits UTF-8 because quotes, separators and line breaks are ASCII and never
// occur inside a longer character.
std::string TextAsUtf8(const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        return bytes.substr(3);
    }
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        return encoding::FromUtf16(bytes.substr(2), false);
    }
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        return encoding::FromUtf16(bytes.substr(2), true);
    }
    if (encoding::IsValidUtf8(bytes)) {
        return bytes;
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
            // A doubled quote flips this twice and so changes nothing. Line breaks inside quotes
            // do not end the first line.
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
    if (semicolons > 0 && semicolons >= tabs && semicolons >= commas) {
        return ';';
    }
    if (tabs > 0 && tabs >= commas) {
        return '\t';
    }
    return ',';
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text, char separator) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool fieldStarted = false;  // anything of the record read yet
    bool atFieldStart = true;
    std::size_t line = 1;
    std::size_t i = 0;
    auto endRecord = [&] {
        // An empty line has neither a field nor a started one and is skipped, while a line holding
        // just "" gives a record with one empty field. After "a;" the record already has a field,
        // so an empty second one is added.
        if (fieldStarted || !record.empty()) {
            record.push_back(std::move(field));
            records.push_back(std::move(record));
        }
        record.clear();
        field.clear();
        fieldStarted = false;
        atFieldStart = true;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && atFieldStart) {
            // A quoted field, up to the quote that no quote follows.
            const std::size_t startLine = line;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // Counts CR LF once, at its LF, so the line numbers in error messages stay right.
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
            fieldStarted = true;
            // Text after the closing quote is added to the same field, so "ab"c reads as abc.
            atFieldStart = false;
            continue;
        }
        if (c == separator) {
            record.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
            atFieldStart = true;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            endRecord();
            ++line;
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
    // Stores a last line that has no line break; after a final break it adds nothing.
    endRecord();
    return records;
}

}  // namespace contacts
