// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace phonebook {

// Turns the text of a position box into a signed 32-bit integer, or fails.
// Blanks (code 32) at the start are skipped, nothing else is. What follows
// must be, up to the end of the text, either decimal digits with an optional
// "+" or "-" (within -2147483648..2147483647), or one of the prefixes "$",
// "x", "X", "0x", "0X" and hexadecimal digits of at most eight significant
// places, read as a 32-bit two's complement value ("$FFFFFFFF" is -1).
// Everything else fails: the empty text, blanks alone, a sign or a prefix
// without digits, a sign before a prefix, blanks after the digits, any other
// character. The rules do not depend on the locale.
std::optional<std::int32_t> ParseInteger(const std::string& text);

// The value of a hexadecimal digit, upper or lower case; -1 for any other
// character.
int HexDigitValue(char c);

}  // namespace phonebook
