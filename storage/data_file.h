// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "storage/file_replace.h"
#include "storage/input_file.h"

namespace phonebook {
class PhoneBookTable;
}

namespace storage {

// The data file: 256 lines of Windows-1250 text, each ended by CR LF; for
// every slot from 0 to 127 its description line, then its number line.
inline constexpr char DataFileName[] = "dane.dat";

// A table takes a few kilobytes; a file that needs more than this to give
// its 256 lines is no table (a device that never ends, a file that grew by
// mistake), and its load fails rather than fill the memory.
inline constexpr std::size_t MaxTableFileBytes = 16 * 1024 * 1024;

// Fills the description and number of all 128 slots from the file. A failed
// open leaves the table untouched; a failed read leaves the cell it was for,
// and all later ones, as they were. Raises InOutError, also where the file
// holds more than MaxTableFileBytes before its 256th line ends.
void LoadTable(phonebook::PhoneBookTable& table, const std::string& fileName = DataFileName,
               const FileReadCalls& calls = FileReadCalls::System());

// The same for the bytes of a file already read (the standard input).
void LoadTableBytes(phonebook::PhoneBookTable& table, const std::string& bytes,
                    const std::string& fileName);

// Why a table file that a user names is not read at all: a pipe or a device
// gives no table (a pipe without a writer would read as an empty one, and
// one that never ends would never be done), a folder is no file, and an
// empty file is no table file. Polish, UTF-8, naming the file; empty where
// the name leads to a file worth reading, or to nothing (the load then
// says why).
std::string NoTableFileReason(const std::string& fileName);

// The exact bytes that a save writes for the table.
std::string FormatTableFile(const phonebook::PhoneBookTable& table);

// The names a save of the data file gives the files beside it, with the
// time stamp `stamp` ("20261224-113005") where a name needs one.
ReplaceNames TableFileNames(const std::string& fileName, const std::string& stamp = "",
                            bool keepOld = false);

// Writes the table to the file. The file is replaced as a whole: after a
// failure it still holds its old content. Raises InOutError; the table is
// never changed.
void WriteTableFile(const phonebook::PhoneBookTable& table,
                    const std::string& fileName = DataFileName,
                    const FileWriteCalls& calls = FileWriteCalls::System());

// The data file as one run of the program uses it. A load that failed for
// any reason but a missing file leaves the file unread, and a save would
// then write the table that was not read in over a phone book that may
// still be whole: the first save after it keeps the unread file beside the
// new one, under a name of its own in its own folder, by a new name and not
// by a copy.
class DataFile {
public:
    explicit DataFile(std::string fileName = DataFileName,
                      FileWriteCalls writeCalls = FileWriteCalls::System(),
                      FileReadCalls readCalls = FileReadCalls::System());

    // LoadTable, noting a failure. Raises InOutError.
    void Load(phonebook::PhoneBookTable& table);
    // WriteTableFile, keeping the file that a failed load could not read;
    // gives the name it is kept under, or an empty one. Raises InOutError:
    // where the unread file cannot be kept so (a file that is written in
    // place), the save is refused and the file stays as it was.
    std::string Save(const phonebook::PhoneBookTable& table);

    const std::string& FileName() const { return m_fileName; }
    // Whether the last load failed with the file there.
    bool Unread() const { return m_unread; }

private:
    std::string m_fileName;
    FileWriteCalls m_writeCalls;
    FileReadCalls m_readCalls;
    bool m_unread = false;
};

// The text of the box that says where the unread file was kept.
std::string UnreadFileKeptMessage(const std::string& keptAs);

}  // namespace storage
