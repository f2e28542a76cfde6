#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class PhoneBookTable;

// The record that the device receives for one slot: 33 bytes, with no
// header, length, checksum or terminator.
struct DeviceRecord {
    static constexpr int FieldLength = 16;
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

// What keeps a slot from going out as a record.
enum class SlotFault {
    None,
    DescriptionTooLong,  // more than 16 bytes
    NumberTooLong,       // more than 16 characters
    NumberNotDigits,     // a character other than the digits 0 to 9
};

// A slot beyond the limits of the table: only a data file edited by hand can
// bring one, since the entry editor stores none.
struct SlotBeyondLimits {
    int position;
    SlotFault fault;
};

SlotFault CheckSlot(const std::string& description, const std::string& number);
// The first slot, from position 0 on, that is beyond the limits.
std::optional<SlotBeyondLimits> FindSlotBeyondLimits(const PhoneBookTable& table);

// The record of one slot. The slot must be within the limits (CheckSlot gives
// SlotFault::None); for any other it throws std::invalid_argument.
DeviceRecord BuildDeviceRecord(int position, const std::string& description,
                               const std::string& number);
