// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The encodings that contacts files come in, turned into UTF-8, the import's
// own text until the description is made Windows-1250 for the slot.
namespace contacts::encoding {

// (One UTF-8 character at a time: phonebook/utf8.h.)
bool IsValidUtf8(const std::string& text);

// Whether bytes that are not all well-formed UTF-8 are still UTF-8 with a
// few stray bytes rather than another encoding: more well-formed characters
// beyond ASCII than bytes that start none. A text in Windows-1250 or
// ISO-8859-2 makes a well-formed pair only by chance ("ĆŁ"), among many
// stray bytes. A tie, pure ASCII among them, gives `tie`.
bool LooksLikeUtf8(const std::string& bytes, bool tie = false);

// UTF-8 as it stands, each byte that starts no well-formed character made
// U+FFFD, which the cleaning flags.
std::string FromUtf8(const std::string& bytes);

// Each of these turns the whole text into UTF-8.
std::string FromLatin2(const std::string& bytes);  // ISO-8859-2
std::string FromWindows1250(const std::string& bytes);
// UTF-16 without its BOM; a lone surrogate or an odd last byte becomes
// U+FFFD.
std::string FromUtf16(const std::string& bytes, bool bigEndian);

// The text in a CHARSET that a vCard names (case ignored): UTF-8, ISO-8859-2,
// Windows-1250 / CP1250, US-ASCII, ISO-8859-1. An unknown name, or none,
// gives UTF-8 when the bytes look like UTF-8 (LooksLikeUtf8, a tie going to
// `utf8ByDefault`, which is what the whole file looks like), else
// Windows-1250.
std::string FromCharset(const std::string& bytes, const std::string& charset,
                        bool utf8ByDefault = false);

}  // namespace contacts::encoding
