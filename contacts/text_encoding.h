// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The encodings that contacts files come in, turned into UTF-8, the import's
// own text until the description is made Windows-1250 for the slot.
namespace contacts::encoding {

// (One UTF-8 character at a time: phonebook/utf8.h.)
bool IsValidUtf8(const std::string& text);

// Each of these turns the whole text into UTF-8.
std::string FromLatin2(const std::string& bytes);  // ISO-8859-2
std::string FromWindows1250(const std::string& bytes);
// UTF-16 without its BOM; a lone surrogate or an odd last byte becomes
// U+FFFD.
std::string FromUtf16(const std::string& bytes, bool bigEndian);

// The text in a CHARSET that a vCard names (case ignored): UTF-8, ISO-8859-2,
// Windows-1250 / CP1250, US-ASCII, ISO-8859-1. An unknown name, or none,
// gives UTF-8 when the bytes are well-formed UTF-8, else Windows-1250.
std::string FromCharset(const std::string& bytes, const std::string& charset);

}  // namespace contacts::encoding
