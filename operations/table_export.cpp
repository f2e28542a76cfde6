// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/table_export.h"

#include "contacts/export_writers.h"
#include "storage/data_file.h"
#include "storage/export_file.h"

namespace operations {

// Only picks the formatter and writes no file. The VCard and TableFile branches ignore
// `withEmptySlots`.
std::string ExportContent(const phonebook::PhoneBookTable& table, ExportFormat format,
                          bool withEmptySlots) {
    switch (format) {
        case ExportFormat::Csv:
            return contacts::FormatCsvExport(table, withEmptySlots);
        case ExportFormat::Xlsx:
            return contacts::FormatXlsxExport(table, withEmptySlots);
        case ExportFormat::VCard:
            return contacts::FormatVCardExport(table);
        case ExportFormat::TableFile:
            return storage::FormatTableFile(table);
    }
    // Reached only by a value outside the four enumerators. With no default case, a compiler can
    // warn when a new format is left out of the switch.
    return {};
}

void WriteExport(const std::string& path, const std::string& content, const std::string& dataFile,
                 const storage::FileWriteCalls& calls) {
    storage::WriteExportFile(path, content, dataFile, calls);
}

void ExportTable(const phonebook::PhoneBookTable& table, ExportFormat format, bool withEmptySlots,
                 const std::string& path, const std::string& dataFile,
                 const storage::FileWriteCalls& calls) {
    // The content is built in full before WriteExport is entered, so a formatter that throws
    // leaves the file at `path` untouched.
    WriteExport(path, ExportContent(table, format, withEmptySlots), dataFile, calls);
}

}  // namespace operations
