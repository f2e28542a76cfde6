#pragma once

#include <string>
#include <vector>

// Reads the lines of the data file from an open file descriptor:
// - a line ends at CR; one LF right after that CR belongs to the line end;
//   an LF anywhere else is a character of the line;
// - the data ends at the end of the file or at the first 0x1A, whichever
//   comes first; the text in front of the 0x1A is the last line;
// - a line beyond the end of the data reads as the empty text;
// - a line may be of any length; every other byte is kept as it stands.
// A failed read raises InOutError.
class TableFileReader {
public:
    static constexpr size_t DefaultBufferSize = 64 * 1024;

    // `bufferSize` bytes are read at a time; tests choose small ones to put
    // line ends across the reads.
    explicit TableFileReader(int fd, size_t bufferSize = DefaultBufferSize);

    std::string ReadLine();

private:
    bool Fill();  // false at the end of the file

    int m_fd;
    std::vector<char> m_buffer;
    size_t m_position = 0;
    size_t m_end = 0;
    bool m_dataEnded = false;
};
