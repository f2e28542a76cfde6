// SPDX-License-Identifier: GPL-3.0-or-later
// Slots within the limits go out in the record layout, byte for byte; any
// other slot is refused by the check and by the builder alike.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "device/device_record.h"

namespace {

using namespace phonebook;
using namespace device;

// The input: one byte of position, one byte that splits the rest into the
// description and the number.
struct Slot {
    int position = 0;
    std::string description;
    std::string number;
};

Slot SlotOf(const uint8_t* data, size_t size) {
    Slot slot;
    if (size < 2) {
        return slot;
    }
    slot.position = data[0] % 128;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = std::min<size_t>(data[1], rest.size());
    slot.description = rest.substr(0, split);
    slot.number = rest.substr(split);
    return slot;
}

bool WithinLimits(const Slot& slot) {
    if (slot.description.size() > 16 || slot.number.size() > 16) {
        return false;
    }
    for (char c : slot.number) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string ExpectedRecord(const Slot& slot) {
    std::string bytes = slot.description + std::string(16 - slot.description.size(), ' ');
    for (char c : slot.number) {
        bytes.push_back(static_cast<char>(c - '0'));
    }
    bytes += std::string(16 - slot.number.size(), '\xFF');
    bytes.push_back(static_cast<char>(slot.position));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Slot slot = SlotOf(data, size);
    const bool within = WithinLimits(slot);
    if ((CheckSlot(slot.description, slot.number) == SlotFault::None) != within) {
        std::abort();
    }
    try {
        const DeviceRecord record = BuildDeviceRecord(slot.position, slot.description, slot.number);
        if (!within || record.Bytes() != ExpectedRecord(slot)) {
            std::abort();
        }
    } catch (const std::invalid_argument&) {
        if (within) {
            std::abort();
        }
    }
    return 0;
}
