// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "contacts/import_source.h"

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
// The same for a name followed by a blank and a kind ("kom."), empty for a
// contact of one number. Where the two are longer than 16 characters, a
// person's name ("Imię [Drugie] Nazwisko") keeps what identifies the person:
// without the middle names, then with the first name's initial ("M. Wójcik",
// "G. Dąbrowski kom."), then the surname alone, which stays whole whenever
// it fits alone; only then is the name cut. An organisation's name is cut
// at its end, so that the kind still fits. `widestKind` is the length of
// the widest kind among the contact's rows, so that the name takes the same
// form in each of them.
CleanedDescription CleanDescription(const std::string& name, const std::string& kind,
                                    NameShape shape = NameShape::Person,
                                    std::size_t widestKind = 0);

}  // namespace contacts
