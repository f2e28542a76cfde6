// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace phonebook {

class PhoneBookTable;

// The limits of a slot, which hold for the whole program: positions 0 to 127,
// a description of at most 16 characters and a number of at most 16
// characters, each a decimal digit. The editor stores nothing beyond them;
// the device record has room for exactly this much. Only a data file edited
// by hand can bring a slot beyond them.
inline constexpr int SlotCount = 128;
inline constexpr int LastPosition = SlotCount - 1;
inline constexpr int MaxDescriptionLength = 16;
inline constexpr int MaxNumberLength = 16;

inline bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every character of the text a decimal digit; the empty text too.
bool AllDecimalDigits(const std::string& text);

inline bool IsPosition(long long p) {
    return p >= 0 && p <= LastPosition;
}

// What keeps a slot beyond the limits.
enum class SlotFault {
    None,
    DescriptionTooLong,  // more than 16 characters
    NumberTooLong,       // more than 16 digits
    NumberNotDigits,     // a character other than the digits 0 to 9, at any length
};

struct SlotBeyondLimits {
    int position;
    SlotFault fault;
};

// The slot's first fault: the description's length, then the number's
// characters, then its length.
SlotFault CheckSlot(const std::string& description, const std::string& number);
// The first slot, from position 0 on, that is beyond the limits.
std::optional<SlotBeyondLimits> FindSlotBeyondLimits(const PhoneBookTable& table);

}  // namespace phonebook
