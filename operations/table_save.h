// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "phonebook/phone_book_table.h"

namespace storage {
class DataFile;
class TableCopies;
}  // namespace storage

namespace operations {

// What a save of the data file has for the user to know beside its own
// message.
struct SaveNotes {
    // Where the file that the last load could not read was kept, by a name
    // of its own; empty where nothing was.
    std::string unreadKeptAs;
    // Why the copy of the old file could not be kept: once, until a copy is
    // written again (storage::TableCopies::TakeFailureMessage). Polish,
    // UTF-8.
    std::optional<std::string> copyWarning;
};

// The save of the window and of the command line: the data file as it was
// goes to the copies when the save changes it, then the table is written. A
// copy that cannot be kept stops no save; it comes back as the warning.
// Raises storage::InOutError when the data file cannot be written, and the
// copy's warning then waits for the next save.
SaveNotes SaveDataFile(const phonebook::PhoneBookTable& table, storage::TableCopies& copies,
                       storage::DataFile& file);

}  // namespace operations
