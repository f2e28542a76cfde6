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
// new. The file keeps its permissions and owner; where the name is a
// symbolic link, the file it points to is replaced. A file that may not be
// written is refused. Raises InOutError; after a failure the file is as it
// was.
void ReplaceFileContent(const std::string& fileName, const std::string& content,
                        const FileWriteCalls& calls = FileWriteCalls::System());

}  // namespace storage
