// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>

#include "storage/in_out_error.h"
#include "storage/input_bytes.h"
#include "storage/wide_file_name.h"

namespace storage {

// Classifies a path by its attributes and, unless it is a folder, by the type of a briefly opened
// handle; and reads standard input with blocking ReadFile calls. An interruption is noticed
// between those calls, so the reading loop depends on a cancelled read coming back to it.
InputKind KindOfInput(const std::string& path) {
    InputKind found;
    const std::wstring name = WideFileName(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // A failure here is not final: the open below decides whether the name is Missing, and
    // supplies the error code.
    if (::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes)) {
        if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            found.kind = InputKind::Kind::Folder;
            return found;
        }
        // The size comes in two 32-bit halves; a high half of 1 and a low half of 5 make
        // 4294967301. The cast has to come before the shift, which would otherwise be as wide as
        // the 32-bit type.
        found.size =
            (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    }
    // No access at all: enough to ask the type, even of a port.
    const HANDLE file =
        ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        found.error = static_cast<int>(::GetLastError());
        // The attributes may have been read although the open failed; a Missing result carries no
        // size.
        found.size = 0;
        return found;
    }
    switch (::GetFileType(file)) {
        case FILE_TYPE_DISK:
            found.kind = InputKind::Kind::RegularFile;
            break;
        case FILE_TYPE_CHAR:
            found.kind = InputKind::Kind::Device;
            break;
        case FILE_TYPE_PIPE:
            found.kind = InputKind::Kind::Pipe;
            break;
        default:
            found.kind = InputKind::Kind::Other;
    }
    ::CloseHandle(file);
    return found;
}

// Collects input until its end or until limit + 1 bytes are there. The handle belongs to the
// process, so it is not closed here.
std::optional<std::string> ReadStandardInput(std::size_t limit,
                                             const std::function<bool()>& interrupted) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= limit) {
        if (interrupted()) {
            return std::nullopt;
        }
        // At most 64 KiB, so the cast to DWORD loses nothing.
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, limit + 1 - bytes.size()));
        DWORD count = 0;
        if (!::ReadFile(input, buffer, wanted, &count, nullptr)) {
            const DWORD error = ::GetLastError();
            // A pipe whose writer has gone has ended; a read cancelled by
            // Ctrl+C asks again whether to go on.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                break;
            }
            if (error == ERROR_OPERATION_ABORTED) {
                continue;
            }
            throw InOutError(static_cast<int>(error));
        }
        if (count == 0) {
            // A read that succeeds with no bytes normally means the end, but the request to stop
            // may have come during the wait; asking once more keeps an interrupted input from
            // passing as a complete one.
            if (interrupted()) {
                return std::nullopt;
            }
            break;
        }
        bytes.append(buffer, count);
    }
    return bytes;
}

}  // namespace storage
