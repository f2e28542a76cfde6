// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a CSV file: the records read must come back the same when
// written out again after RFC 4180, and whatever rows the file gives must
// import within the slots' limits, through any pair of columns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "contacts/csv_reader.h"
#include "contacts/import_source.h"
#include "contacts_invariants.h"

namespace {

std::string Written(const std::vector<std::vector<std::string>>& records, char separator) {
    std::string text;
    for (const auto& record : records) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0) {
                text += separator;
            }
            text += '"';
            for (char c : record[i]) {
                text += c == '"' ? std::string("\"\"") : std::string(1, c);
            }
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = contacts::TextAsUtf8(bytes);
    const char separator = contacts::FindSeparator(text);
    try {
        const auto records = contacts::ParseCsv(text, separator).ToVectors();
        if (contacts::ParseCsv(Written(records, separator), separator).ToVectors() != records) {
            std::abort();
        }
    } catch (const contacts::ImportError&) {
    }
    try {
        const contacts::ImportSource source = contacts::ReadImportBytes(bytes);
        CheckImportOf(source.rows);
        const int columns = static_cast<int>(source.columnNames.size());
        if (columns > 0) {
            CheckImportOf(contacts::RowsFromColumns(source, static_cast<int>(size % 7) % columns,
                                                    static_cast<int>(size % 5) % columns));
        }
    } catch (const contacts::ImportError&) {
    }
    return 0;
}
