// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "contacts/import_source.h"

namespace contacts {

// Whether the text (UTF-8, BOM gone) starts as a vCard file does: blank
// lines, then "BEGIN:VCARD".
bool LooksLikeVCard(const std::string& text);

// The rows of every card of a vCard file, 2.1, 3.0 or 4.0, in the file's
// order: folded lines put together, QUOTED-PRINTABLE values with their soft
// line breaks decoded, each value read in the CHARSET it names (UTF-8 when
// it names none and is well-formed, else Windows-1250), BASE64 values (the
// photos) skipped. The name is FN, else N (given name before family name),
// else ORG; every TEL gives a row. A card without a TEL gives none. Raises
// ImportError for a file with no card at all, or a card that never ends.
std::vector<SourceRow> ReadVCardRows(const std::string& bytes);

}  // namespace contacts
