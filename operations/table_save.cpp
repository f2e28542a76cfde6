// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/table_save.h"

#include "storage/data_file.h"
#include "storage/table_copies.h"

namespace operations {

SaveNotes SaveDataFile(const phonebook::PhoneBookTable& table, storage::TableCopies& copies,
                       storage::DataFile& file) {
    SaveNotes notes;
    notes.unreadKeptAs = storage::SaveTableKeepingCopy(table, copies, file);
    notes.copyWarning = copies.TakeFailureMessage();
    return notes;
}

}  // namespace operations
