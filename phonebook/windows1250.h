// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The program keeps every text as Windows-1250 bytes, one byte per character,
// exactly as the data file and the device hold them. These two functions are
// the only crossing between those bytes and the UTF-8 texts that the window
// shows and reads.
namespace phonebook::windows1250 {

// Every byte maps to one character. The five bytes that have no character in
// the code page (0x81, 0x83, 0x88, 0x90, 0x98) map to the control characters
// of the same value, so that they come back unchanged.
std::string ToUtf8(const std::string& bytes);

// One byte per character; a character that the code page lacks, and every
// byte of UTF-8 that is not well formed, becomes "?".
std::string FromUtf8(const std::string& text);

}  // namespace phonebook::windows1250
