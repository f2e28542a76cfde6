// SPDX-License-Identifier: GPL-3.0-or-later
// ParseInteger against a second reading of its rules, written here without
// looking at how the program does it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "phonebook/parse_integer.h"

namespace {

using namespace phonebook;

// Aborts the run when ParseInteger and Reference disagree on the value or on whether there is one.
// Reference skips leading spaces and picks Hexadecimal or Decimal by the prefix; both refuse any
// character that is not a digit of theirs, trailing spaces included.
bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDecimalDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> Hexadecimal(const std::string& digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    // Counted from the first nonzero digit, so 0000000012 passes, while a ninth significant digit
    // is refused before value can outgrow 32 bits.
    int significant = 0;
    for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0)
            return std::nullopt;
        if (significant > 0 || v != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(v);
    }
    const auto bits = static_cast<std::uint32_t>(value);
    // Eight digits can set the sign bit: FFFFFFFF gives 4294967295 - 4294967296 = -1.
    return bits >= 0x80000000u
               ? static_cast<std::int32_t>(static_cast<std::int64_t>(bits) - 0x100000000LL)
               : static_cast<std::int32_t>(bits);
}

std::optional<std::int32_t> Decimal(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (!IsDecimalDigit(text[at]))
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
        // One above the largest result, since the sign comes later: -2147483648 must pass here,
        // and +2147483648 falls at the check below. Stopping early also keeps long input from
        // overflowing value.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> Reference(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    const std::string rest = text.substr(start);
    // Only Decimal takes a sign, so -0x10 ends there and is refused at the x.
    if (rest.compare(0, 2, "0x") == 0 || rest.compare(0, 2, "0X") == 0) {
        return Hexadecimal(rest.substr(2));
    }
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        return Hexadecimal(rest.substr(1));
    }
    return Decimal(rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ParseInteger(text) != Reference(text)) {
        std::abort();
    }
    return 0;
}
