// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/slot_limits.h"

#include "phonebook/phone_book_table.h"

namespace phonebook {

// Tests slot texts against the limits. CheckSlot judges one description and number and stops at
// the first fault, relying on AllDecimalDigits for the characters; FindSlotBeyondLimits runs it
// over the table in ascending position and only reads.
bool AllDecimalDigits(const std::string& text) {
    for (char c : text) {
        if (!IsDecimalDigit(c)) {
            return false;
        }
    }
    return true;
}

SlotFault CheckSlot(const std::string& description, const std::string& number) {
    // size() counts bytes, which are characters here because the table holds one byte per
    // character; 16 pass, 17 do not.
    if (description.size() > static_cast<std::size_t>(MaxDescriptionLength)) {
        return SlotFault::DescriptionTooLong;
    }
    // A number that is no number at all is told so, however long it is.
    if (!AllDecimalDigits(number)) {
        return SlotFault::NumberNotDigits;
    }
    if (number.size() > static_cast<std::size_t>(MaxNumberLength)) {
        return SlotFault::NumberTooLong;
    }
    return SlotFault::None;
}

std::optional<SlotBeyondLimits> FindSlotBeyondLimits(const PhoneBookTable& table) {
    for (int p = 0; p < SlotCount; ++p) {
        const SlotFault fault = CheckSlot(table.GetSlotDescription(p), table.GetSlotNumber(p));
        if (fault != SlotFault::None) {
            return SlotBeyondLimits{p, fault};
        }
    }
    return std::nullopt;
}

}  // namespace phonebook
