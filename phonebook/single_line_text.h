// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace phonebook {

// What a one-line edit box holds of a text pasted or typed into it: each line
// break (CR LF, CR or LF) becomes one blank, and 0x1A is dropped. The data
// file ends a line at CR and its data at 0x1A, so a slot holding either
// would scramble every later slot at the next load. Works alike on
// Windows-1250 bytes and on UTF-8, where these characters are single bytes.
std::string SingleLineText(const std::string& text);

// Whether the text holds anything that SingleLineText changes.
bool HasLineBreakOrDataEnd(const std::string& text);

}  // namespace phonebook
