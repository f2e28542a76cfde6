// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "storage/native_file.h"

namespace storage {

// The system calls through which a save writes its file; tests hand in ones
// that fail where they choose. A failed call leaves the system's error code
// where the system keeps it (errno, or GetLastError() on Windows).
struct FileWriteCalls {
    // Writes up to `size` bytes and gives how many it wrote, or -1 on failure.
    std::function<std::int64_t(NativeFile file, const void* data, std::size_t size)> write;
    // Puts what was written on the disk; 0 on success, -1 on failure.
    std::function<int(NativeFile file)> flush;

    static FileWriteCalls System();
};

// Replaces the content of the file with `content` as a whole: the new
// content is written beside the file, flushed to the disk and put in the
// file's place, so that the file holds either its old content or all of the
// new, and a save cut off at any moment leaves nothing beside it. The new
// file gets what guards the old one before its first byte: owner, group,
// mode, and on POSIX systems the access list and the other extended
// attributes (a save that cannot carry over one that guards access is
// refused); on Windows the replace carries the file's security and
// attributes over. Where the name is a symbolic link, the file it points to
// is replaced. A file without a write bit, or with the read-only attribute,
// is refused, whoever saves. What cannot be replaced (a file mounted in the
// place of the data file, a pipe, a device) is written into as it stands,
// and a write into it that makes no progress for 2 s fails. Raises
// InOutError; after a failure the file is as it was.
void ReplaceFileContent(const std::string& fileName, const std::string& content,
                        const FileWriteCalls& calls = FileWriteCalls::System());

}  // namespace storage
