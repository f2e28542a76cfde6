// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "storage/file_replace.h"

namespace phonebook {
class PhoneBookTable;
}

namespace storage {

// The data file: 256 lines of Windows-1250 text, each ended by CR LF; for
// every slot from 0 to 127 its description line, then its number line.
inline constexpr char DataFileName[] = "dane.dat";

// Fills the description and number of all 128 slots from the file. A failed
// open leaves the table untouched; a failed read leaves the cell it was for,
// and all later ones, as they were. Raises InOutError.
void LoadTable(phonebook::PhoneBookTable& table, const std::string& fileName = DataFileName);

// The exact bytes that a save writes for the table.
std::string FormatTableFile(const phonebook::PhoneBookTable& table);

// Writes the table to the file. The file is replaced as a whole: after a
// failure it still holds its old content. Raises InOutError; the table is
// never changed.
void WriteTableFile(const phonebook::PhoneBookTable& table,
                    const std::string& fileName = DataFileName,
                    const FileWriteCalls& calls = FileWriteCalls::System());

}  // namespace storage
