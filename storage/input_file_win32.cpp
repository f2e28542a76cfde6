// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>

#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "storage/wide_file_name.h"

namespace storage {

// Opens a file by its wide-character name and reads it through a replaceable call, by default
// ReadFile. A failed open throws from the constructor, so the destructor closes only a handle that
// was opened. Read reports the end of a pipe as an ordinary 0.
FileReadCalls FileReadCalls::System() {
    return {[](NativeFile file, void* buffer, std::size_t size) -> std::int64_t {
        // ReadFile takes a 32-bit count, so a larger request is cut to MAXDWORD and comes back as
        // a short read.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
        DWORD count = 0;
        if (!::ReadFile(file, buffer, wanted, &count, nullptr)) {
            return -1;
        }
        return count;
    }};
}

InputFile::InputFile(const std::string& path, const FileReadCalls& calls)
    // Others may read the file while it is being loaded, but not change it.
    : m_file(::CreateFileW(WideFileName(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
      m_calls(calls) {
    if (m_file == INVALID_HANDLE_VALUE) {
        throw InOutError(static_cast<int>(::GetLastError()));
    }
}

InputFile::~InputFile() {
    ::CloseHandle(m_file);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    const std::int64_t count = m_calls.read(m_file, buffer, size);
    if (count < 0) {
        // Fetched before anything else, as another system call could overwrite it.
        const DWORD error = ::GetLastError();
        // A pipe whose writer has gone has simply ended.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;
        }
        throw InOutError(static_cast<int>(error));
    }
    return static_cast<std::size_t>(count);
}

}  // namespace storage
