// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a vCard file: the reader must refuse them with its message or
// give rows, and whatever rows it gives must import within the slots'
// limits.
#include <cstdint>
#include <string>

#include "contacts/import_source.h"
#include "contacts/vcard_reader.h"
#include "contacts_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        // A file as the import sees it, and the cards alone.
        CheckImportOf(contacts::ReadVCardRows(bytes));
        CheckImportOf(contacts::ReadImportBytes("BEGIN:VCARD\r\n" + bytes).rows);
    } catch (const contacts::ImportError&) {
    }
    return 0;
}
