// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "storage/native_file.h"

namespace storage {

// A file opened for reading only. It must exist; while it is open, other
// programs may read it but, where the system has sharing modes, not write
// it. Closed when the object goes.
class InputFile {
public:
    // Raises InOutError when the file cannot be opened.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `size` bytes; 0 at the end of the file. Raises InOutError.
    std::size_t Read(char* buffer, std::size_t size);

private:
    NativeFile m_file;
};

}  // namespace storage
