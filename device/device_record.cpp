#include "device/device_record.h"

#include <stdexcept>

#include "app/phone_book_table.h"

namespace {

constexpr std::uint8_t kDescriptionPad = 0x20;
constexpr std::uint8_t kDigitPad = 0xFF;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string DeviceRecord::Bytes() const {
    std::string bytes;
    bytes.reserve(Size);
    bytes.append(Description.begin(), Description.end());
    bytes.append(Digits.begin(), Digits.end());
    bytes.push_back(static_cast<char>(SlotIndex));
    return bytes;
}

SlotFault CheckSlot(const std::string& description, const std::string& number) {
    if (description.size() > static_cast<std::size_t>(PhoneBookTable::MaxDescriptionLength)) {
        return SlotFault::DescriptionTooLong;
    }
    if (number.size() > static_cast<std::size_t>(PhoneBookTable::MaxNumberLength)) {
        return SlotFault::NumberTooLong;
    }
    for (char c : number) {
        if (!IsDigit(c)) {
            return SlotFault::NumberNotDigits;
        }
    }
    return SlotFault::None;
}

std::optional<SlotBeyondLimits> FindSlotBeyondLimits(const PhoneBookTable& table) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        const SlotFault fault = CheckSlot(table.GetSlotDescription(p), table.GetSlotNumber(p));
        if (fault != SlotFault::None) {
            return SlotBeyondLimits{p, fault};
        }
    }
    return std::nullopt;
}

DeviceRecord BuildDeviceRecord(int position, const std::string& description,
                               const std::string& number) {
    if (CheckSlot(description, number) != SlotFault::None || position < 0 ||
        position >= PhoneBookTable::SlotCount) {
        throw std::invalid_argument("slot beyond the limits of the device record");
    }
    DeviceRecord record;
    record.Description.fill(kDescriptionPad);
    for (std::size_t i = 0; i < description.size(); ++i) {
        record.Description[i] = static_cast<std::uint8_t>(description[i]);
    }
    record.Digits.fill(kDigitPad);
    for (std::size_t i = 0; i < number.size(); ++i) {
        record.Digits[i] = static_cast<std::uint8_t>(number[i] - '0');
    }
    record.SlotIndex = static_cast<std::uint8_t>(position);
    return record;
}
