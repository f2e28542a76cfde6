// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace phonebook {

// Why the system refused a file, in the terms users meet, whatever the
// system's own code for it (storage/ maps errno values and Windows' codes to
// these).
enum class SystemReason {
    Other,               // none of these; the system's own text says what
    NoSuchFile,          // the file is not there
    NoSuchFolder,        // the folder that should hold the file is not there
    AccessDenied,        // the user may not read or write it
    IsFolder,            // a folder where a file is expected
    NotFolder,           // a file where a folder of the path is expected
    DiskFull,            // no room left on the disk
    QuotaExceeded,       // the user's share of the disk is used up
    ReadOnlyFileSystem,  // the disk takes no writes
    LinkLoop,            // symbolic links that lead in a circle
    Busy,                // the device or file is busy
    InUse,               // another program keeps the file open
    NoSuchDevice,        // the device behind the name is not there
    InputOutput,         // the disk or device failed to read or write
    FileTooBig,          // larger than the file system or the program takes
    NameTooLong,         // a name longer than the system takes
    InvalidName,         // a name that the system does not take
    TooManyOpenFiles,    // the program or the system has no file left to open
    FileExists,          // a file of the name is there already
    NoDataYet,           // a pipe or device with a writer that has sent nothing yet
    NoReader,            // a pipe that nobody reads, or a device without its hardware
    NotTerminal,         // a terminal's call on what is no serial port or terminal
};

// What was being done to the file when it failed.
enum class FileAction { Read, Write };

// A failure of the system on a file, as the user is told of it.
struct FileProblem {
    SystemReason reason = SystemReason::Other;
    FileAction action = FileAction::Read;
    // The file's name as the user gave it, UTF-8.
    std::string file;
    // NoSuchFolder: the folder that is not there.
    std::string folder;
    // Other: the system's code and its own text for it, UTF-8.
    long code = 0;
    std::string systemText;
};

// The reason alone, as a short Polish phrase without a full stop, UTF-8
// ("nie ma takiego pliku ani folderu"); empty for Other.
std::string SystemReasonText(SystemReason reason);

// One line of Polish, UTF-8, without a full stop, naming the file:
// "nie ma pliku brak.dat", "nie ma folderu /nie-ma dla pliku x.csv",
// "brak miejsca na dysku na plik x.csv". For Other, what could not be done
// and the system's code and text in brackets: "nie można zapisać pliku
// x.csv (błąd 1234: ...)". Control characters in the names are shown
// escaped.
std::string FileProblemText(const FileProblem& problem);

}  // namespace phonebook
