// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace phonebook {

// A name as it can be shown on a terminal, UTF-8: line breaks, tabs and
// every other control character (C0, DEL and the C1 range) written out as
// "\n", "\r", "\t", "\e" or "\xHH" ("\u0085" for C1), so that a name can
// neither break the line it is shown on nor drive the terminal. Every other
// character stays as it is; a backslash too, as in Windows' paths.
std::string EscapedText(const std::string& utf8);

// Whether EscapedText would change the text.
bool HasControlCharacters(const std::string& utf8);

}  // namespace phonebook
