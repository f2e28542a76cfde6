// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "storage/in_out_error.h"
#include "storage/new_file.h"
#include "storage/wide_file_name.h"

namespace storage {
namespace {

// Writes a new file in pieces, flushes it and closes it, and deletes it again if any of these
// steps fails. WriteAll leaves the reason of a failure in GetLastError(), where CreateNewFile
// picks it up before another call can replace it.
bool WriteAll(HANDLE file, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        // WriteFile takes a 32-bit length, so a piece is at most 1 MiB; 2.5 MiB go out as 1, 1 and
        // 0.5.
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - done, std::size_t{1} << 20));
        DWORD written = 0;
        if (!::WriteFile(file, content.data() + done, chunk, &written, nullptr)) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

bool CreateNewFile(const std::string& path, const std::string& content) {
    const std::wstring wide = WideFileName(path);
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return false;
        }
        throw InOutError(static_cast<int>(error));
    }
    const bool written = WriteAll(file, content) && ::FlushFileBuffers(file) != 0;
    // Kept before CloseHandle can overwrite it; it means something only when `written` is false.
    const DWORD writeError = ::GetLastError();
    // Opened without sharing, the file must be closed before DeleteFileW can remove it.
    const bool closed = ::CloseHandle(file) != 0;
    if (!written || !closed) {
        // The first failure is the one reported, and its code is taken before the deletion changes
        // it.
        const DWORD error = written ? ::GetLastError() : writeError;
        ::DeleteFileW(wide.c_str());
        throw InOutError(static_cast<int>(error));
    }
    return true;
}

}  // namespace storage
