// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "contacts/csv_records.h"
#include "contacts/reading_progress.h"

namespace contacts {

// The file's bytes as UTF-8, the encoding found from the file: a UTF-8 BOM
// (dropped, and a second one after it as well), a UTF-16 BOM (little or big
// endian, as Outlook writes it), else UTF-8 when the bytes read as UTF-8
// (encoding::LooksLikeUtf8: a stray byte in them becomes U+FFFD, which the
// cleaning flags), else Windows-1250.
std::string TextAsUtf8(const std::string& bytes);

// The separator of a CSV text: of ";", tab and ",", the one that comes most
// often outside quotes in the first line, ";" winning a tie, then tab; ","
// when the line holds none of them.
char FindSeparator(const std::string& text);

// The records of a CSV text after RFC 4180: fields between the separator,
// quoted fields with doubled quotes and line breaks inside, lines ended by
// CR LF, LF or CR. Lines that are entirely empty are skipped. A quote inside
// an unquoted field is taken as it stands. Raises ImportError for a quoted
// field that never ends, for a line of more than MaxCsvColumns cells and for
// more than MaxImportRows + 1 records (a header and the rows).
CsvRecords ParseCsv(const std::string& text, char separator,
                    ReadingProgress progress = ReadingProgress());

}  // namespace contacts
