// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "phonebook/phone_book_table.h"
#include "storage/file_replace.h"

namespace operations {

// The files a table is exported to.
enum class ExportFormat {
    Csv,
    Xlsx,
    VCard,
    // Another table file, in the data file's own format: the window's
    // "Zapisz tabelę jako…" and the command line's export --dat.
    TableFile,
};

// The bytes of the export; `withEmptySlots` gives the CSV and the XLSX a
// row for every slot, filled or not.
std::string ExportContent(const phonebook::PhoneBookTable& table, ExportFormat format,
                          bool withEmptySlots = false);

// Writes an exported file (the table's exports, the window's PDF) to `path`,
// never over the data file `dataFile`, however the name is spelt: the data
// file is known by its identity, through links and "sub/..", and a name
// that is no file of the user's own is refused as well. Raises
// storage::ExportRefused before anything is written, and storage::InOutError
// where the file cannot be written; the file then holds its old content.
void WriteExport(const std::string& path, const std::string& content, const std::string& dataFile,
                 const storage::FileWriteCalls& calls = storage::FileWriteCalls::System());

// ExportContent written by WriteExport.
void ExportTable(const phonebook::PhoneBookTable& table, ExportFormat format, bool withEmptySlots,
                 const std::string& path, const std::string& dataFile,
                 const storage::FileWriteCalls& calls = storage::FileWriteCalls::System());

}  // namespace operations
