// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/run_messages.h"

namespace device {

// Turns a run's status or a slot's fault into text for the user; slot messages pass through
// AtPosition, which fills in the first "%1" and returns a message without one unchanged.
std::string AtPosition(const char* message, int position) {
    std::string text = message;
    const std::string::size_type mark = text.find("%1");
    if (mark != std::string::npos) {
        // The mark is two characters long: with position 12, "pozycji %1" becomes "pozycji 12".
        text.replace(mark, 2, std::to_string(position));
    }
    return text;
}

// Returns static text, which the caller must not free.
const char* StatusText(RunStatus status) {
    switch (status) {
        case RunStatus::Programming:
            return ProgrammingStatus;
        case RunStatus::Finished:
            return ProgrammingEndStatus;
        case RunStatus::None:
        case RunStatus::Stopped:
            break;
    }
    return "";
}

// Needs a slot with a fault: None yields an empty string.
std::string SlotBeyondLimitsMessage(const phonebook::SlotBeyondLimits& slot) {
    using phonebook::SlotFault;
    switch (slot.fault) {
        case SlotFault::DescriptionTooLong:
            return AtPosition(SlotDescriptionTooLongMessage, slot.position);
        case SlotFault::NumberTooLong:
            return AtPosition(SlotNumberTooLongMessage, slot.position);
        case SlotFault::NumberNotDigits:
            return AtPosition(SlotNumberNotDigitsMessage, slot.position);
        case SlotFault::None:
            break;
    }
    return {};
}

}  // namespace device
