// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace phonebook {
class PhoneBookTable;
}

namespace contacts {

// The first line of a CSV export.
inline constexpr char CsvExportHeader[] = "Pozycja;Opis numeru;Nr telefonu";

// The CSV export: UTF-8 with a BOM, so that a spreadsheet in Polish shows
// the letters; the header, then one line per filled slot (every slot with
// `includeEmptySlots`): position;description;number, ";" between them, CR LF
// after each line. A text holding ";", a quote, a line break or blanks at an
// end is quoted, its quotes doubled.
std::string FormatCsvExport(const phonebook::PhoneBookTable& table, bool includeEmptySlots);

// The spreadsheet export (.xlsx): the CSV export's rows in one sheet, the
// position a number and the description and the number texts, so that a
// spreadsheet shows them exactly as the slots hold them.
std::string FormatXlsxExport(const phonebook::PhoneBookTable& table, bool includeEmptySlots);

// The vCard export: one vCard 3.0 per filled slot, UTF-8, CR LF: FN and N of
// the description, TEL of the number, and the position in a NOTE. Lines
// longer than 75 bytes are folded.
std::string FormatVCardExport(const phonebook::PhoneBookTable& table);

}  // namespace contacts
