// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace contacts {

// The file's bytes as UTF-8, the encoding found from the file: a UTF-8 BOM
// (dropped), a UTF-16 BOM (little or big endian, as Outlook writes it),
// else UTF-8 when the bytes are well-formed UTF-8, else Windows-1250.
std::string TextAsUtf8(const std::string& bytes);

// The separator of a CSV text: of ";", tab and ",", the one that comes most
// often outside quotes in the first line, ";" winning a tie, then tab; ","
// when the line holds none of them.
char FindSeparator(const std::string& text);

// The records of a CSV text after RFC 4180: fields between the separator,
// quoted fields with doubled quotes and line breaks inside, lines ended by
// CR LF, LF or CR. Lines that are entirely empty are skipped. A quote inside
// an unquoted field is taken as it stands. Raises ImportError for a quoted
// field that never ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text, char separator);

}  // namespace contacts
