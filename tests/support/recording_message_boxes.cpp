// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_message_boxes.h"

#include <ostream>

// Prints a recorded box as its kind followed by the quoted text, for example Error("abc"). The
// details are left out, just as the comparison of two boxes ignores them.
std::ostream& operator<<(std::ostream& out, const RecordingMessageBoxes::Shown& box) {
    using Kind = RecordingMessageBoxes::Kind;
    const char* kind = "Exception";
    switch (box.kind) {
        case Kind::Error:
            kind = "Error";
            break;
        case Kind::Information:
            kind = "Information";
            break;
        case Kind::ActionError:
            kind = "ActionError";
            break;
        case Kind::ActionInformation:
            kind = "ActionInformation";
            break;
        case Kind::Exception:
            break;
    }
    return out << kind << "(\"" << box.text << "\")";
}
