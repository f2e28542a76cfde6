// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/utf8.h"

namespace phonebook::utf8 {

// Converts between UTF-8 bytes and code points. DecodeAt reads the sequence length from the lead
// byte, gathers six bits from each following byte and then checks the value; Append does the
// reverse, choosing the length by the size of the code point. A failed decode reports length 1, so
// a caller that advances by length moves on and can resume at the next byte.
Decoded DecodeAt(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {true, lead, 1};
    }
    std::size_t length;
    char32_t code;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return {false, 0, 1};
    }
    // A sequence cut off by the end of the text fails before any byte past the end is read.
    if (at + length > text.size()) {
        return {false, 0, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return {false, 0, 1};
        }
        // For C5 82 the lead leaves 5, and (5 << 6) | 2 gives 0x142, "ł".
        code = (code << 6) | (next & 0x3Fu);
    }
    // least is the smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is
    // refused as over-long.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {false, 0, 1};
    }
    return {true, code, length};
}

// Appends without checking the code point: surrogates and values beyond U+10FFFF are for the
// caller to keep out. U+20AC falls in the three-byte range and gives E2 82 AC.
void Append(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace phonebook::utf8
