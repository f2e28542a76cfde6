// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
// what an Office Open XML document needs, and small enough to be read back
// without an inflater. The entries' times are 1980-01-01, so that the same
// entries give the same bytes.
std::string StoredZip(const std::vector<ZipEntry>& entries);

// The entries of an archive as StoredZip writes it, read through its
// central directory. Nullopt-like empty result with `error` set for what is
// no such archive, or holds a compressed entry (a spreadsheet saved again
// by another program): `error` is then a Polish reason.
std::vector<ZipEntry> ReadStoredZip(const std::string& archive, std::string& error);

}  // namespace contacts
