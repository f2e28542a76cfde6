// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <optional>

#include "storage/file_identity.h"
#include "storage/in_out_error.h"
#include "storage/wide_file_name.h"

namespace storage {
namespace {

// Tells whether two names reach one file by volume serial number and file index, and whether a
// name holds an ordinary file. IdOf turns a name into a FileId, or into nothing when a step fails,
// and IsSameFile compares two of them. IsPlainFileOrAbsent opens nothing and goes by the name's
// attributes.
struct FileId {
    DWORD volume;
    DWORD high;
    DWORD low;
    bool operator==(const FileId& other) const {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

// The file's identity, read through a handle that may do nothing but read
// its attributes and lets everyone else do anything meanwhile; links and
// junctions are followed as an open follows them.
std::optional<FileId> IdOf(const std::string& name) {
    std::wstring wide;
    try {
        wide = WideFileName(name);
    } catch (const InOutError&) {
        return std::nullopt;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, and NamesTheFile compares
    // folders through here.
    const HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    // The type check keeps out pipes and consoles, which have no file index to compare.
    const bool known = ::GetFileType(file) == FILE_TYPE_DISK &&
                       ::GetFileInformationByHandle(file, &information) != 0;
    ::CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    return FileId{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                  information.nFileIndexLow};
}

}  // namespace

bool IsSameFile(const std::string& one, const std::string& other) {
    const std::optional<FileId> first = IdOf(one);
    const std::optional<FileId> second = IdOf(other);
    // Both must be present first, since two empty optionals compare equal and two missing files
    // would pass as one.
    return first && second && *first == *second;
}

bool IsPlainFileOrAbsent(const std::string& name) {
    std::wstring wide;
    try {
        wide = WideFileName(name);
    } catch (const InOutError&) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // GetFileAttributesW describes a symbolic link itself, not its target, so the reparse point
    // bit rules links out.
    return (attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace storage
