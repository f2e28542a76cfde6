// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "storage/in_out_error.h"
#include "storage/input_file.h"

namespace storage {

// Opens a file for reading and hands out its bytes through a replaceable read call, by default the
// system's own. A failed open throws from the constructor, so Read and the destructor work on a
// valid descriptor.
FileReadCalls FileReadCalls::System() {
    return {[](int fd, void* buffer, std::size_t size) -> std::int64_t {
        return ::read(fd, buffer, size);
    }};
}

InputFile::InputFile(const std::string& path, const FileReadCalls& calls)
    // Never blocking: a pipe without a writer does not hold the window up.
    : m_file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)), m_calls(calls) {
    if (m_file < 0) {
        throw InOutError(errno);
    }
}

InputFile::~InputFile() {
    ::close(m_file);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const std::int64_t count = m_calls.read(m_file, buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        // EINTR means that a signal came before any byte was read, so the loop asks again.
        if (errno != EINTR) {
            throw InOutError(errno);
        }
    }
}

}  // namespace storage
