// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/device_record.h"

#include <stdexcept>

#include "phonebook/phone_book_table.h"

namespace device {

namespace {

// Turns phone book slots into the fixed-size byte records that go to the device. RecordStream
// walks the table in position order, BuildDeviceRecord checks and fills each record, and Bytes
// lays out its fields one after another.
constexpr std::uint8_t kDescriptionPad = 0x20;
constexpr std::uint8_t kDigitPad = 0xFF;

}  // namespace

std::string DeviceRecord::Bytes() const {
    std::string bytes;
    bytes.reserve(Size);
    bytes.append(Description.begin(), Description.end());
    bytes.append(Digits.begin(), Digits.end());
    bytes.push_back(static_cast<char>(SlotIndex));
    return bytes;
}

DeviceRecord BuildDeviceRecord(int position, const std::string& description,
                               const std::string& number) {
    // Checked before any copying, because the loops below write to fixed arrays without bounds of
    // their own.
    if (phonebook::CheckSlot(description, number) != phonebook::SlotFault::None ||
        !phonebook::IsPosition(position)) {
        throw std::invalid_argument("slot beyond the limits of the device record");
    }
    DeviceRecord record;
    record.Description.fill(kDescriptionPad);
    for (std::size_t i = 0; i < description.size(); ++i) {
        record.Description[i] = static_cast<std::uint8_t>(description[i]);
    }
    record.Digits.fill(kDigitPad);
    for (std::size_t i = 0; i < number.size(); ++i) {
        // The digit's value is stored, not its character: '7' becomes 0x07.
        record.Digits[i] = static_cast<std::uint8_t>(number[i] - '0');
    }
    record.SlotIndex = static_cast<std::uint8_t>(position);
    return record;
}

std::string RecordStream(const phonebook::PhoneBookTable& table) {
    std::string stream;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        // A slot beyond the limits throws here, so the caller gets no partial stream.
        stream += BuildDeviceRecord(p, table.GetSlotDescription(p), table.GetSlotNumber(p)).Bytes();
    }
    return stream;
}

}  // namespace device
