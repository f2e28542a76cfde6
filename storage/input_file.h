// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "storage/native_file.h"

namespace storage {

// The system call through which a load reads its file; tests hand in one
// that fails where they choose. It reads up to `size` bytes and gives how
// many it read, 0 at the end, or -1 on failure with the system's error code
// where the system keeps it (errno, or GetLastError() on Windows).
struct FileReadCalls {
    std::function<std::int64_t(NativeFile file, void* buffer, std::size_t size)> read;

    static FileReadCalls System();
};

// A file opened for reading only. It must exist; while it is open, other
// programs may read it but, where the system has sharing modes, not write
// it. Closed when the object goes.
class InputFile {
public:
    // Raises InOutError when the file cannot be opened.
    explicit InputFile(const std::string& path,
                       const FileReadCalls& calls = FileReadCalls::System());
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `size` bytes; 0 at the end of the file. Raises InOutError.
    std::size_t Read(char* buffer, std::size_t size);

private:
    NativeFile m_file;
    FileReadCalls m_calls;
};

}  // namespace storage
