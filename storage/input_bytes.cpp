// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/input_bytes.h"

#include <algorithm>

#include "storage/input_file.h"

namespace storage {

// Gathers a file's bytes in pieces of up to 64 KiB, the last cut so that the total never passes
// limit + 1; a read of 0 bytes ends it sooner.
std::string ReadInputFile(const std::string& path, std::size_t limit) {
    InputFile file(path);
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
        const std::size_t count = file.Read(buffer, wanted);
        if (count == 0) {
            break;
        }
        bytes.append(buffer, count);
    }
    return bytes;
}

}  // namespace storage
