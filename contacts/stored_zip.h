// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace contacts {

// One file of a ZIP archive: its name inside the archive (ASCII) and its
// bytes.
struct ZipEntry {
    std::string name;
    std::string bytes;
};

// A ZIP archive of the entries, in their order, stored without compression:
// what an Office Open XML document needs. The entries' times are 1980-01-01, so that the same
// entries give the same bytes.
std::string StoredZip(const std::vector<ZipEntry>& entries);

// The entries named `names` of a ZIP archive, read through its central
// directory, whether stored (as StoredZip writes them) or deflated (as a
// spreadsheet saves a workbook again); the names not in the archive are left
// out. At most `maxInflated` bytes of the entries together are unpacked, so
// that a small archive that unpacks to gigabytes is refused while it is read.
// On a fault the result is empty and `error` a Polish reason.
std::vector<ZipEntry> ReadZipEntries(const std::string& archive,
                                     const std::vector<std::string>& names, std::size_t maxInflated,
                                     std::string& error);

}  // namespace contacts
