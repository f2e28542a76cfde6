// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "contacts/import_source.h"
#include "contacts/reading_progress.h"

namespace contacts {

// Whether the text (UTF-8, BOM gone) starts as a vCard file does: blank
// lines, then "BEGIN:VCARD".
bool LooksLikeVCard(const std::string& text);

// The rows of every card of a vCard file, 2.1, 3.0 or 4.0, in the file's
// order: folded lines put together, QUOTED-PRINTABLE values with their soft
// line breaks decoded, each value read in the CHARSET it names (when it names
// none, UTF-8 if the value looks like UTF-8, else Windows-1250; a value that
// could be either goes as the whole file looks), BASE64 values (the photos)
// skipped. The name is FN, else N (given name before family name), else ORG;
// every TEL gives a row. A card without a TEL gives none. Raises ImportError
// for a file with no card at all, a card that never ends, and one of more
// than MaxContactNumbers numbers.
std::vector<SourceRow> ReadVCardRows(const std::string& bytes,
                                     ReadingProgress progress = ReadingProgress());

}  // namespace contacts
