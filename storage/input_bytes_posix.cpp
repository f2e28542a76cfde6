// SPDX-License-Identifier: GPL-3.0-or-later
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "storage/in_out_error.h"
#include "storage/input_bytes.h"

namespace storage {

// Classifies a path by one stat call, which follows links, and drains standard input in a loop
// that alternates a short poll with a read. Every pass of that loop asks `interrupted` first, so a
// wait without data still notices a request to stop within about a tenth of a second.
InputKind KindOfInput(const std::string& path) {
    InputKind found;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // The kind stays Missing for any failure of stat, a folder that may not be searched
        // included; only the code tells the cases apart.
        found.error = errno;
        return found;
    }
    if (S_ISREG(info.st_mode)) {
        found.kind = InputKind::Kind::RegularFile;
        found.size = static_cast<std::uint64_t>(info.st_size);
    } else if (S_ISDIR(info.st_mode)) {
        found.kind = InputKind::Kind::Folder;
    } else if (S_ISFIFO(info.st_mode)) {
        found.kind = InputKind::Kind::Pipe;
    } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        found.kind = InputKind::Kind::Device;
    } else {
        found.kind = InputKind::Kind::Other;
    }
    return found;
}

std::optional<std::string> ReadStandardInput(std::size_t limit,
                                             const std::function<bool()>& interrupted) {
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() <= limit) {
        if (interrupted()) {
            return std::nullopt;
        }
        // Waiting a tenth of a second at a time: a signal that comes just
        // before a read would not wake it.
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready < 0 && errno != EINTR) {
            throw InOutError(errno);
        }
        if (ready <= 0) {
            continue;
        }
        // With a limit of 100000, a full first read takes 65536 bytes and the next may take 34465,
        // which makes 100001 and ends the loop.
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t count = ::read(STDIN_FILENO, buffer, wanted);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            // Neither is an end of input: the data was not there after all or a signal came first,
            // so the loop polls again.
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            throw InOutError(errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

}  // namespace storage
