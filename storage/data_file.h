#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "app/message_boxes.h"
#include "app/phone_book_table.h"

// The data file: 256 lines of Windows-1250 text, each ended by CR LF; for
// every slot from 0 to 127 its description line, then its number line.
inline constexpr char DataFileName[] = "dane.dat";
inline constexpr char SavedMessage[] = "Dane zostały zapamiętane w pliku dane.dat";

// The system calls through which a save writes its file; tests hand in ones
// that fail where they choose.
struct FileWriteCalls {
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;

    static FileWriteCalls System();
};

// Fills the description and number of all 128 slots from the file. A failed
// open leaves the table untouched; a failed read leaves the cell it was for,
// and all later ones, as they were. Raises InOutError.
void LoadTable(PhoneBookTable& table, const std::string& fileName = DataFileName);

// The exact bytes that a save writes for the table.
std::string FormatTableFile(const PhoneBookTable& table);

// Writes the table to the file and, when all of it is on disk, shows the
// information box. The file is replaced as a whole: after a failure it still
// holds its old content. Raises InOutError; the table is never changed.
void SaveTable(const PhoneBookTable& table, MessageBoxes& boxes,
               const std::string& fileName = DataFileName,
               const FileWriteCalls& calls = FileWriteCalls::System());

// Replaces the content of the file with `content`, keeping its permissions
// and, where the name is a symbolic link, replacing the file it points to.
// Raises InOutError; after a failure the file is as it was.
void ReplaceFileContent(const std::string& fileName, const std::string& content,
                        const FileWriteCalls& calls = FileWriteCalls::System());
