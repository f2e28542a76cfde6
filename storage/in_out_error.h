// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace storage {

// The error that a failed open, read, write or close of the data file raises.
// It carries the system's error code; the code selects the message, to which
// a save may add what the user should know about the files it left.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int errorCode);
    InOutError(int errorCode, const std::string& message);
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// "File not found", "Invalid filename", "Too many open files",
// "File access denied", or "I/O error <code>" for any other code. The codes
// are the system's own: errno values, or Windows' error codes there.
std::string InOutErrorMessage(int errorCode);

// What a save that failed half way while writing a file in place adds to
// its error: where the whole new content is kept.
std::string WholeContentNote(const std::string& keptAs);

}  // namespace storage
