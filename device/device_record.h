// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "phonebook/slot_limits.h"

namespace phonebook {
class PhoneBookTable;
}

namespace device {

// The record that the device receives for one slot: 33 bytes, with no
// header, length, checksum or terminator.
struct DeviceRecord {
    static constexpr int FieldLength = 16;
    static_assert(FieldLength == phonebook::MaxDescriptionLength &&
                      FieldLength == phonebook::MaxNumberLength,
                  "a record has room for a slot within its limits");
    static constexpr int Size = 2 * FieldLength + 1;

    // The description's Windows-1250 bytes, padded with spaces (0x20).
    std::array<std::uint8_t, FieldLength> Description;
    // The value of each digit of the number (0x00 to 0x09), padded with 0xFF.
    std::array<std::uint8_t, FieldLength> Digits;
    // The slot's position, 0 to 127.
    std::uint8_t SlotIndex;

    // The 33 bytes as they go out.
    std::string Bytes() const;
};

// The record of one slot. The slot must be within the limits (phonebook::CheckSlot
// gives SlotFault::None); for any other it throws std::invalid_argument.
DeviceRecord BuildDeviceRecord(int position, const std::string& description,
                               const std::string& number);

// The stream of a whole run: the 128 records of the table's slots, positions
// 0 to 127 in this order, 4224 bytes. The slots must be within the limits.
std::string RecordStream(const phonebook::PhoneBookTable& table);

}  // namespace device
