// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "contacts/csv_records.h"

namespace contacts {

// A cell of a sheet: a number, or a text that a spreadsheet shows exactly
// as it is, never taken for a number, a date or a formula.
struct SheetCell {
    std::string text;  // UTF-8
    bool number = false;
};

// An Office Open XML workbook (.xlsx) of one sheet named `sheetName`, the
// rows in order, the texts as inline strings. Excel and LibreOffice Calc
// open it with their defaults and show every text as written: the leading
// zeros, the "00" in front and all 16 digits of a number stay, and a text
// beginning with "=" stays a text.
std::string XlsxWorkbook(const std::string& sheetName,
                         const std::vector<std::vector<SheetCell>>& rows);

// True for the bytes of a ZIP archive, which a workbook is.
bool LooksLikeWorkbook(const std::string& bytes);

// The first sheet of a workbook as XlsxWorkbook writes it, or as a
// spreadsheet saves it again (deflated parts, texts as shared strings), each
// row a record of its cells (the empty ones too, up to the last one filled).
// Raises ImportError for what is no such workbook, or unpacks to too much.
CsvRecords ReadWorkbookRows(const std::string& bytes);

}  // namespace contacts
