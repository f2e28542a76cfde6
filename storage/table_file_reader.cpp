#include "storage/table_file_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/in_out_error.h"

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfData = '\x1a';
}  // namespace

TableFileReader::TableFileReader(int fd, size_t bufferSize)
    : m_fd(fd), m_buffer(bufferSize == 0 ? 1 : bufferSize) {}

bool TableFileReader::Fill() {
    for (;;) {
        const ssize_t count = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw InOutError(errno);
        }
        m_position = 0;
        m_end = static_cast<size_t>(count);
        return count > 0;
    }
}

std::string TableFileReader::ReadLine() {
    std::string line;
    while (!m_dataEnded) {
        if (m_position == m_end && !Fill()) {
            m_dataEnded = true;
            break;
        }
        const char* begin = m_buffer.data() + m_position;
        const size_t available = m_end - m_position;
        const void* stop = nullptr;
        size_t length = available;
        for (size_t i = 0; i < available; ++i) {
            if (begin[i] == kCarriageReturn || begin[i] == kEndOfData) {
                stop = begin + i;
                length = i;
                break;
            }
        }
        line.append(begin, length);
        m_position += length;
        if (stop == nullptr) {
            continue;
        }
        const char terminator = m_buffer[m_position++];
        if (terminator == kEndOfData) {
            m_dataEnded = true;
            break;
        }
        // A CR ends the line; an LF right after it is part of the line end.
        if (m_position == m_end && !Fill()) {
            m_dataEnded = true;
        } else if (m_buffer[m_position] == kLineFeed) {
            ++m_position;
        }
        return line;
    }
    return line;
}
