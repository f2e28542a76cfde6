// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/table_load.h"

#include "storage/data_file.h"
#include "storage/system_error.h"

namespace operations {

phonebook::PhoneBookTable ReadTableFile(const std::string& fileName) {
    // An empty reason means that the file may be read.
    if (const std::string reason = storage::NoTableFileReason(fileName); !reason.empty()) {
        throw NoTableFile(reason);
    }
    phonebook::PhoneBookTable table;
    // Loads into a local table, so a throw here hands the caller no half-filled one.
    storage::LoadTable(table, fileName);
    return table;
}

phonebook::PhoneBookTable ReadTableBytes(const std::string& bytes, const std::string& shownName) {
    if (bytes.empty()) {
        throw NoTableFile(shownName + " jest puste");
    }
    phonebook::PhoneBookTable table;
    storage::LoadTableBytes(table, bytes, shownName);
    return table;
}

phonebook::PhoneBookTable LoadImportTarget(storage::DataFile& file) {
    phonebook::PhoneBookTable table;
    try {
        file.Load(table);
    } catch (const storage::InOutError& error) {
        if (!storage::IsMissingFile(error)) {
            // Rethrows the caught exception itself, with its type and error code kept.
            throw;
        }
        // A fresh table, so the result does not depend on what the failed Load left in `table`.
        return phonebook::PhoneBookTable();
    }
    return table;
}

}  // namespace operations
