// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/windows1250.h"

#include <unordered_map>

namespace phonebook::windows1250 {
namespace {

// Unicode code points of the bytes 0x80 to 0xFF.
const char32_t kUpperHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The inverse of kUpperHalf, built on the first call and kept for the rest of the run. It holds no
// ASCII, which FromUtf8 handles itself.
const std::unordered_map<char32_t, char>& ReverseTable() {
    static const std::unordered_map<char32_t, char> table = [] {
        std::unordered_map<char32_t, char> result;
        for (int i = 0; i < 128; ++i) {
            // Index 51 holds 0x0142, so that code point maps back to byte 0x80 + 51 = 0xB3.
            result.emplace(kUpperHalf[i], static_cast<char>(0x80 + i));
        }
        return result;
    }();
    return table;
}

// Three bytes are enough here: the code points come from ToUtf8, which passes ASCII or an entry of
// kUpperHalf, and the greatest of those is 0x2122.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The code point that starts at text[i], and its length in bytes; a length
// of 1 with no code point for a byte that starts no well-formed sequence.
struct Decoded {
    bool valid;
    // Meaningful only when valid is true; 0 otherwise.
    char32_t code;
    // At least 1 in every result, so the loop in FromUtf8 always advances.
    size_t length;
};

// The lead byte fixes the length, the first bits of the code point and the least value that length
// may carry. The index must lie within the text, which the loop condition in FromUtf8 ensures.
Decoded DecodeAt(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        return {true, lead, 1};
    }
    size_t length;
    char32_t code;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {false, 0, 1};
    }
    // The text ends inside the sequence, so the lead byte alone is given up and the bytes after it
    // are decoded on their own.
    if (i + length > text.size()) {
        return {false, 0, 1};
    }
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is consumed on failure, so the byte that broke the sequence is not
        // lost: C5 followed by "A" comes out of FromUtf8 as "?A".
        if ((next & 0xC0) != 0x80) {
            return {false, 0, 1};
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Checked after all bits are in: a value below least is an over-long form, and the surrogate
    // range is no character even when its bytes are well shaped.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {false, 0, 1};
    }
    return {true, code, length};
}

}  // namespace

std::string ToUtf8(const std::string& bytes) {
    std::string text;
    // A lower bound, as each byte from 0x80 up grows to two or three bytes.
    text.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative; without this cast they would pass
        // the ASCII test below and miss the table.
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0xB3 looks up index 0x33, which holds 0x0142, written as C5 82.
        AppendUtf8(text, byte < 0x80 ? char32_t(byte) : kUpperHalf[byte - 0x80]);
    }
    return text;
}

// Works through the text one sequence at a time and adds exactly one byte for each, so the result
// is never longer than the input.
std::string FromUtf8(const std::string& text) {
    const auto& reverse = ReverseTable();
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Decoded decoded = DecodeAt(text, i);
        // Advances before the result is judged, so every branch below moves past the sequence it
        // handles.
        i += decoded.length;
        if (!decoded.valid) {
            bytes.push_back('?');
        } else if (decoded.code < 0x80) {
            bytes.push_back(static_cast<char>(decoded.code));
        } else {
            const auto found = reverse.find(decoded.code);
            // A well-formed character outside the code page gives a single "?", however many bytes
            // it took, whereas malformed input gives one for each rejected byte.
            bytes.push_back(found == reverse.end() ? '?' : found->second);
        }
    }
    return bytes;
}

}  // namespace phonebook::windows1250
