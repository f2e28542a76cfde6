// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace storage {

// Reads the lines of the data file:
// - a line ends at CR; one LF right after that CR belongs to the line end;
//   an LF anywhere else is a character of the line;
// - the data ends at the end of the file or at the first 0x1A, whichever
//   comes first; the text in front of the 0x1A is the last line;
// - a line beyond the end of the data reads as the empty text;
// - a line may be of any length; every other byte is kept as it stands.
class TableFileReader {
public:
    // Reads up to `size` bytes into `buffer` and gives how many; 0 at the end
    // of the file. A failed read raises InOutError, which ReadLine passes on.
    using ReadBytes = std::function<std::size_t(char* buffer, std::size_t size)>;

    static constexpr size_t DefaultBufferSize = 64 * 1024;

    // `bufferSize` bytes are read at a time; tests choose small ones to put
    // line ends across the reads.
    explicit TableFileReader(ReadBytes read, size_t bufferSize = DefaultBufferSize);

    std::string ReadLine();

private:
    bool Fill();  // false at the end of the file

    ReadBytes m_read;
    std::vector<char> m_buffer;
    size_t m_position = 0;
    size_t m_end = 0;
    bool m_dataEnded = false;
};

}  // namespace storage
