// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace storage {

// What a name leads to, by its links.
struct InputKind {
    enum class Kind { Missing, RegularFile, Folder, Pipe, Device, Other };
    Kind kind = Kind::Missing;
    // RegularFile: its size in bytes.
    std::uint64_t size = 0;
    // Missing: the system's code for why it could not be looked at.
    int error = 0;
};

// Looks at the name without opening what it leads to, where the system
// allows (on Windows a device or pipe is opened for no access at all, to
// ask its type).
InputKind KindOfInput(const std::string& path);

// The whole content of the file, read through InputFile: at most `limit`
// bytes and one more, so that the caller can tell a file beyond the limit.
// Raises InOutError.
std::string ReadInputFile(const std::string& path, std::size_t limit);

// The whole standard input, to its end, at most `limit` bytes and one more.
// `interrupted` is asked while it waits for more; nullopt once it says so.
// Raises InOutError.
std::optional<std::string> ReadStandardInput(std::size_t limit,
                                             const std::function<bool()>& interrupted);

}  // namespace storage
