// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// UTF-8, one code point at a time: what the Windows-1250 crossing and the
// contacts files' encodings read and write.
namespace phonebook::utf8 {

struct Decoded {
    bool valid;
    char32_t code;
    std::size_t length;  // 1 for a byte that starts no well-formed sequence
};

// The code point that starts at text[at]: over-long forms, surrogates and
// values beyond U+10FFFF are no code point.
Decoded DecodeAt(const std::string& text, std::size_t at);

void Append(std::string& out, char32_t code);

}  // namespace phonebook::utf8
