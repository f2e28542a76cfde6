// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "phonebook/phone_book_table.h"
#include "storage/in_out_error.h"

namespace storage {
class DataFile;
}

namespace operations {

// A name that holds no table to read, refused before anything is read
// (storage::NoTableFileReason). what() says why, Polish, UTF-8; ErrorCode()
// is 0, as no system call failed.
class NoTableFile : public storage::InOutError {
public:
    explicit NoTableFile(const std::string& reason) : InOutError(0, reason) {}
};

// Reads a table file that the user names: the window's "Otwórz tabelę z
// pliku", and the table that the command line checks, exports and sends.
// Raises NoTableFile, and storage::InOutError where the file cannot be
// read (a missing file too: the user named it).
phonebook::PhoneBookTable ReadTableFile(const std::string& fileName);

// The same for the bytes already read from the standard input, named
// `shownName` in messages. Raises NoTableFile for no bytes at all.
phonebook::PhoneBookTable ReadTableBytes(const std::string& bytes, const std::string& shownName);

// The table that an import adds to, from its data file: an empty table
// where the file has not been saved yet (storage::IsMissingFile). Raises
// storage::InOutError for every other failure.
phonebook::PhoneBookTable LoadImportTarget(storage::DataFile& file);

}  // namespace operations
