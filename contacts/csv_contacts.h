// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "contacts/import_source.h"

namespace contacts {

// A CSV file's records (the first one its possible header) as an import
// source: the headers of Google Contacts' export (old and new), of Outlook's
// (English and Polish) and of this program's own export are recognised and
// give the rows; any other table gives OtherCsv, with the columns that look
// like a description and a number guessed and their rows.
ImportSource CsvSource(CsvRecords records);

}  // namespace contacts
