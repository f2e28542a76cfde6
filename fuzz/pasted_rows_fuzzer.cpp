// SPDX-License-Identifier: GPL-3.0-or-later
// A paste of any clipboard text into the grid: no crash, and every slot the
// paste would write fits the device and comes back whole from the data file
// (no line end, no data end, at most 16 bytes and 16 digits), each position
// once.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/pasted_rows.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"

namespace {

using namespace phonebook;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// As the window cleans a pasted number: its digits, or nothing for a number
// with anything else in it.
std::optional<std::string> DigitsOnly(const std::string& number) {
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (c != ' ' && c != '-') {
            return std::nullopt;
        }
    }
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte: where the paste begins and how the rows are placed.
    const int first = data[0] & 0x7F;
    const PastePlacement placement =
        (data[0] & 0x80) != 0 ? PastePlacement::AtRowPositions : PastePlacement::FromFirstSlot;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const NumberCleaner& clean : {NumberCleaner(), NumberCleaner(DigitsOnly)}) {
        const PastePlan plan = PlanPaste(text, first, placement, clean);
        Check(plan.Refused() == plan.placed.empty());
        std::vector<bool> taken(SlotCount, false);
        for (const PastedSlot& slot : plan.placed) {
            Check(IsPosition(slot.position));
            Check(!taken[static_cast<std::size_t>(slot.position)]);
            taken[static_cast<std::size_t>(slot.position)] = true;
            Check(slot.content.description.find_first_of("\r\n\x1a") == std::string::npos);
            Check(CheckSlot(slot.content.description, slot.content.number) == SlotFault::None);
        }
    }
    return 0;
}
