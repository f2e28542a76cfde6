// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/table_file_reader.h"

#include <utility>

namespace storage {
namespace {
// Splits a stream of bytes into lines ended by CR or CR LF, with 0x1A ending the data. ReadLine
// uses up the bytes between m_position and m_end and calls Fill for more, so a line may span
// several buffers. Once m_dataEnded is set, nothing more is read and further calls give empty
// lines.
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfData = '\x1a';
}  // namespace

// A size of 0 becomes 1, since Fill takes a read of no bytes as the end.
TableFileReader::TableFileReader(ReadBytes read, size_t bufferSize)
    : m_read(std::move(read)), m_buffer(bufferSize == 0 ? 1 : bufferSize) {}

bool TableFileReader::Fill() {
    m_position = 0;
    m_end = m_read(m_buffer.data(), m_buffer.size());
    return m_end > 0;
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
        // An LF without a CR before it is kept as text.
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

}  // namespace storage
