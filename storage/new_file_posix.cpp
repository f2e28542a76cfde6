// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "storage/in_out_error.h"
#include "storage/new_file.h"

namespace storage {
namespace {

bool WriteAll(int file, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t count = ::write(file, content.data() + done, content.size() - done);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// The new name on the disk as well, so that a copy made just before a
// power cut is still there; a folder that cannot be flushed is no failure.
void FlushFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

}  // namespace

bool CreateNewFile(const std::string& path, const std::string& content) {
    // Only the user reads the copies of a phone book.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (file < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw InOutError(errno);
    }
    const bool written = WriteAll(file, content) && ::fsync(file) == 0;
    const int writeError = errno;
    const bool closed = ::close(file) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(path.c_str());
        throw InOutError(error);
    }
    FlushFolderOf(path);
    return true;
}

}  // namespace storage
