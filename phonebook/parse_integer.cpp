// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/parse_integer.h"

#include "phonebook/slot_limits.h"

namespace phonebook {

// Reads a whole text as a signed 32-bit integer, or gives nothing. ParseInteger skips the blanks
// at the start, picks the base from the prefix and passes the index of the first digit to
// ParseDecimal or ParseHexadecimal. Both run to the end of the text and stop at the first foreign
// character or once the value no longer fits.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

namespace {

// The digits from `pos` to the end of the text; at least one is needed.
std::optional<std::int32_t> ParseDecimal(const std::string& text, size_t pos, bool negative) {
    // Counted as a magnitude, which for a negative value may reach 2^31.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    if (pos == text.size()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDecimalDigit(text[pos])) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (text[pos] - '0');
        // Testing after each digit keeps magnitude within the limit before the next
        // multiplication, so a text of any length cannot overflow the 64 bits.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<std::int32_t> ParseHexadecimal(const std::string& text, size_t pos) {
    if (pos == text.size()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    int significantDigits = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0) {
            return std::nullopt;
        }
        // Zeros at the start do not count towards the eight places: "$0000000001" gives 1, while a
        // ninth significant digit would push the first one out of value.
        if (significantDigits > 0 || digit != 0) {
            if (++significantDigits > 8) {
                return std::nullopt;
            }
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // All 32 bits are used: eight digits from 8 up give a negative value.
    if (value >= 0x80000000u) {
        // The subtraction is done in 64 bits so that the result fits the cast: 0x80000000 is
        // 2147483648, less 4294967296 gives -2147483648.
        return static_cast<std::int32_t>(static_cast<std::int64_t>(value) -
                                         (std::int64_t{1} << 32));
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> ParseInteger(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    if (pos == text.size()) {
        return std::nullopt;
    }
    const char first = text[pos];
    if (first == '$' || first == 'x' || first == 'X') {
        return ParseHexadecimal(text, pos + 1);
    }
    // A lone "0" must not be read past its end; it falls through to the decimal reader, as "012"
    // does, which gives 12.
    if (first == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        return ParseHexadecimal(text, pos + 2);
    }
    if (first == '+' || first == '-') {
        return ParseDecimal(text, pos + 1, first == '-');
    }
    return ParseDecimal(text, pos, false);
}

}  // namespace phonebook
