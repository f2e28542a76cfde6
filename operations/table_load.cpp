// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/table_load.h"

#include "phonebook/escaped_text.h"
#include "storage/data_file.h"
#include "storage/input_bytes.h"
#include "storage/system_error.h"

namespace operations {
namespace {

// Why the name is not read as a table; empty where it leads to a file worth
// reading, or to nothing (the load then says why).
std::string NoTableFileReason(const std::string& fileName) {
    const std::string shown = phonebook::EscapedText(fileName);
    const storage::InputKind input = storage::KindOfInput(fileName);
    switch (input.kind) {
        case storage::InputKind::Kind::Missing:
            return {};
        case storage::InputKind::Kind::RegularFile:
            return input.size == 0 ? "plik " + shown + " jest pusty" : std::string();
        case storage::InputKind::Kind::Folder:
            return shown + " jest folderem, a nie plikiem";
        case storage::InputKind::Kind::Pipe:
            return shown + " to potok (FIFO), a nie plik danych";
        case storage::InputKind::Kind::Device:
            return shown + " to urządzenie, a nie plik danych";
        case storage::InputKind::Kind::Other:
            break;
    }
    return shown + " nie jest zwykłym plikiem";
}

}  // namespace

phonebook::PhoneBookTable ReadTableFile(const std::string& fileName) {
    if (const std::string reason = NoTableFileReason(fileName); !reason.empty()) {
        throw NoTableFile(reason);
    }
    phonebook::PhoneBookTable table;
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
            throw;
        }
        return phonebook::PhoneBookTable();
    }
    return table;
}

}  // namespace operations
