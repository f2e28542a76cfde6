// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace contacts {

// A description made fit for a slot, and the RowFlag bits (import_plan.h)
// that say what was changed.
struct CleanedDescription {
    std::string bytes;  // Windows-1250
    unsigned flags = 0;
};

// UTF-8 to Windows-1250 bytes: a character that the code page lacks becomes
// its letter without the mark ("ă" gives "a", "ø" gives "o", "Æ" gives
// "AE"), or is dropped (emoji, scripts other than Latin), and the row is
// flagged; line breaks, tabs and other control characters become blanks.
// Letters written as a letter and a combining mark are put together first.
// Blanks at both ends go; a text longer than 16 characters is cut to 16
// (and the blanks at its new end go) and flagged. An empty result is
// flagged as well.
CleanedDescription CleanDescription(const std::string& text);
// The same for a name followed by a blank and a kind ("kom."): the name is
// cut, where it must be, so that the kind still fits in the 16 characters.
CleanedDescription CleanDescription(const std::string& name, const std::string& kind);

}  // namespace contacts
