// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_message_boxes.h"

#include <ostream>

// Prints a box as its kind and quoted text, such as Error("no port"); the details are left out,
// just as operator== ignores them.
std::ostream& operator<<(std::ostream& out, const RecordingMessageBoxes::Shown& box) {
    const char* kind = box.kind == RecordingMessageBoxes::Kind::Error         ? "Error"
                       : box.kind == RecordingMessageBoxes::Kind::Information ? "Information"
                                                                              : "Exception";
    return out << kind << "(\"" << box.text << "\")";
}
