// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/system_error.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "storage/in_out_error.h"

namespace storage {

using phonebook::SystemReason;

// Turns system error codes into reasons common to all platforms, and reasons into texts for the
// user. Two tables cover errno values and Windows codes; a code they don't list becomes Other, and
// the texts then add its number and the system's own wording. FileErrorText names the action and
// the file and looks at the disk to sharpen the reason, while ReasonText gives the reason alone.
// For an InOutError both first check whether its message begins with the standard one for its
// code, because a message that doesn't is passed on in its own words.
SystemReason ReasonOfErrno(int error) {
    switch (error) {
        case ENOENT:
            return SystemReason::NoSuchFile;
        case EACCES:
        case EPERM:
            return SystemReason::AccessDenied;
        case EISDIR:
            return SystemReason::IsFolder;
        case ENOTDIR:
            return SystemReason::NotFolder;
        case ENOSPC:
            return SystemReason::DiskFull;
#ifdef EDQUOT
        // Guarded, like ELOOP and ETXTBSY, because not every system defines this code.
        case EDQUOT:
            return SystemReason::QuotaExceeded;
#endif
        case EROFS:
            return SystemReason::ReadOnlyFileSystem;
#ifdef ELOOP
        case ELOOP:
            return SystemReason::LinkLoop;
#endif
        case EBUSY:
            return SystemReason::Busy;
#ifdef ETXTBSY
        case ETXTBSY:
            return SystemReason::InUse;
#endif
        case ENODEV:
            return SystemReason::NoSuchDevice;
        case EIO:
            return SystemReason::InputOutput;
        case EFBIG:
            return SystemReason::FileTooBig;
        case ENAMETOOLONG:
            return SystemReason::NameTooLong;
        case EMFILE:
        case ENFILE:
            return SystemReason::TooManyOpenFiles;
        case EEXIST:
            return SystemReason::FileExists;
        // A pipe or device opened without waiting: a writer that has sent
        // nothing yet, or no reader for what is written.
        case EAGAIN:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
        // Only where the two values differ: two case labels with one value would not compile.
        case EWOULDBLOCK:
#endif
            return SystemReason::NoDataYet;
        case ENXIO:
        case EPIPE:
            return SystemReason::NoReader;
        case ENOTTY:
            return SystemReason::NotTerminal;
        default:
            return SystemReason::Other;
    }
}

// Works on plain numbers and so needs no Windows header. Unlike the errno table it can tell a
// missing folder (3) from a missing file (2); ENOENT stands for both.
SystemReason ReasonOfWindowsError(unsigned long error) {
    // The codes as winerror.h numbers them.
    switch (error) {
        case 2:  // ERROR_FILE_NOT_FOUND
            return SystemReason::NoSuchFile;
        case 3:   // ERROR_PATH_NOT_FOUND
        case 15:  // ERROR_INVALID_DRIVE
        case 53:  // ERROR_BAD_NETPATH
        case 67:  // ERROR_BAD_NET_NAME
            return SystemReason::NoSuchFolder;
        case 4:  // ERROR_TOO_MANY_OPEN_FILES
            return SystemReason::TooManyOpenFiles;
        case 5:  // ERROR_ACCESS_DENIED
            return SystemReason::AccessDenied;
        case 19:  // ERROR_WRITE_PROTECT
            return SystemReason::ReadOnlyFileSystem;
        case 21:  // ERROR_NOT_READY
        case 55:  // ERROR_DEV_NOT_EXIST
            return SystemReason::NoSuchDevice;
        case 23:    // ERROR_CRC
        case 29:    // ERROR_WRITE_FAULT
        case 30:    // ERROR_READ_FAULT
        case 31:    // ERROR_GEN_FAILURE
        case 1117:  // ERROR_IO_DEVICE
            return SystemReason::InputOutput;
        case 32:  // ERROR_SHARING_VIOLATION
        case 33:  // ERROR_LOCK_VIOLATION
            return SystemReason::InUse;
        case 39:   // ERROR_HANDLE_DISK_FULL
        case 112:  // ERROR_DISK_FULL
            return SystemReason::DiskFull;
        case 80:   // ERROR_FILE_EXISTS
        case 183:  // ERROR_ALREADY_EXISTS
            return SystemReason::FileExists;
        case 123:  // ERROR_INVALID_NAME
            return SystemReason::InvalidName;
        case 206:  // ERROR_FILENAME_EXCED_RANGE
            return SystemReason::NameTooLong;
        case 267:  // ERROR_DIRECTORY
            return SystemReason::NotFolder;
        case 109:  // ERROR_BROKEN_PIPE
        case 232:  // ERROR_NO_DATA: the pipe is being closed
        case 233:  // ERROR_PIPE_NOT_CONNECTED
            return SystemReason::NoReader;
        case 170:  // ERROR_BUSY
        case 231:  // ERROR_PIPE_BUSY
            return SystemReason::Busy;
        case 223:  // ERROR_FILE_TOO_LARGE
            return SystemReason::FileTooBig;
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
            return SystemReason::QuotaExceeded;
        case 1921:  // ERROR_CANT_RESOLVE_FILENAME: a loop of links
            return SystemReason::LinkLoop;
        default:
            return SystemReason::Other;
    }
}

// A missing folder counts as well: the file can't exist without it, and Windows reports it by a
// code of its own.
bool IsMissingFile(const InOutError& error) {
    const SystemReason reason = ReasonOfSystemError(error.ErrorCode());
    return reason == SystemReason::NoSuchFile || reason == SystemReason::NoSuchFolder;
}

// Builds the whole text for a failed action on a file. The disk is examined now, not when the
// error arose, so the refined reason describes the present state of the path.
std::string FileErrorText(const InOutError& error, phonebook::FileAction action,
                          const std::string& path) {
    namespace fs = std::filesystem;
    const std::string plain = InOutErrorMessage(error.ErrorCode());
    const std::string message = error.what();
    phonebook::FileProblem problem;
    problem.action = action;
    problem.file = path;
    // InOutError can carry any text. If it starts with the standard message, what follows is a
    // note added by a save; if not, the whole of it is the explanation and the code is left
    // unused.
    if (message.compare(0, plain.size(), plain) != 0) {
        // A message of its own, Polish already.
        problem.reason = SystemReason::Other;
        std::string text = phonebook::FileProblemText(problem) + ": " + message;
        // Line breaks become spaces, so that the text stays on one line.
        for (char& c : text) {
            if (c == '\n') {
                c = ' ';
            }
        }
        return text;
    }
    problem.reason = ReasonOfSystemError(error.ErrorCode());
    std::error_code ignored;
    const fs::path file = fs::u8path(path);
    // A bare name such as "book.txt" has no parent path; its folder is the current one.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if ((problem.reason == SystemReason::NoSuchFile ||
         problem.reason == SystemReason::NoSuchFolder) &&
        !fs::exists(folder, ignored)) {
        // For "a/b.txt" with no folder "a", the problem names folder "a" and file "b.txt", so the
        // user learns which part of the path is missing.
        problem.reason = SystemReason::NoSuchFolder;
        problem.folder = folder.u8string();
        problem.file = file.filename().u8string();
    } else if (problem.reason == SystemReason::NoSuchFolder) {
        // The folder is there after all, so it is the file itself that can't be found.
        problem.reason = SystemReason::NoSuchFile;
    } else if (problem.reason == SystemReason::AccessDenied && fs::is_directory(file, ignored)) {
        // Windows answers an attempt to open a folder as a file with "access denied"; the real
        // cause is more useful to the user.
        problem.reason = SystemReason::IsFolder;
    }
    // Without a known reason, the number and the system's description are all there is to show.
    if (problem.reason == SystemReason::Other) {
        problem.code = error.ErrorCode();
        problem.systemText = SystemErrorText(error.ErrorCode());
    }
    // Whatever follows the standard message, such as the text of WholeContentNote, is kept behind
    // the new wording; it is empty when nothing was added.
    std::string note = message.substr(plain.size());
    for (char& c : note) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return phonebook::FileProblemText(problem) + note;
}

// The reason without file or action. A message of its own is returned unchanged, line breaks
// included; a note behind a standard message is dropped here, unlike in FileErrorText.
std::string ReasonText(const InOutError& error) {
    const std::string plain = InOutErrorMessage(error.ErrorCode());
    const std::string message = error.what();
    if (message.compare(0, plain.size(), plain) != 0) {
        return message;
    }
    const SystemReason reason = ReasonOfSystemError(error.ErrorCode());
    if (reason != SystemReason::Other) {
        return phonebook::SystemReasonText(reason);
    }
    return "błąd " + std::to_string(error.ErrorCode()) + ": " + SystemErrorText(error.ErrorCode());
}

std::string ReasonText(const std::error_code& error) {
    // The library's errors are errno values on every system (generic), or
    // the system's own codes.
    const SystemReason reason = error.category() == std::generic_category()
                                    ? ReasonOfErrno(error.value())
                                    : ReasonOfSystemError(error.value());
    if (reason != SystemReason::Other) {
        return phonebook::SystemReasonText(reason);
    }
    return "błąd " + std::to_string(error.value()) + ": " + error.message();
}

}  // namespace storage
