// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <system_error>

#include "phonebook/system_reason.h"

namespace storage {

class InOutError;

// The reason for an errno value of a POSIX system (on Windows the C
// library's own values, which the system's calls do not give).
phonebook::SystemReason ReasonOfErrno(int error);
// The reason for a Windows error code (GetLastError()); on every system, as
// the codes are plain numbers.
phonebook::SystemReason ReasonOfWindowsError(unsigned long error);
// The reason for this system's own code: errno, or a Windows error code
// there.
phonebook::SystemReason ReasonOfSystemError(int code);
// The system's own text for its code, UTF-8, on one line.
std::string SystemErrorText(int code);

// Whether the error says that the file is not there: neither the file nor,
// on Windows, which tells the two apart, the folder it would be in. Decided
// from the error's code, through the reasons above, on every system alike:
// a data file never saved is an empty table to a load, and leaves nothing
// unread behind it and nothing for a copy to keep.
bool IsMissingFile(const InOutError& error);

// The line that tells the user why the file at `path` could not be read or
// written: the reason in Polish, with the missing folder named where the
// file's folder is not there and a folder named as such where a file was
// asked for; the system's own text only where the reason is not one of
// them. What the error adds about the files a save left follows. An error
// that carries a message of its own ("too big for a table") gives it after
// what could not be done.
std::string FileErrorText(const InOutError& error, phonebook::FileAction action,
                          const std::string& path);

// The reason alone, for a line that has named the file or folder already:
// the Polish phrase ("brak miejsca na dysku"), the error's own message where
// it has one, or the system's code and text where the reason is none of the
// table's.
std::string ReasonText(const InOutError& error);
// The same for an error of the C++ library's file calls (std::filesystem).
std::string ReasonText(const std::error_code& error);

}  // namespace storage
