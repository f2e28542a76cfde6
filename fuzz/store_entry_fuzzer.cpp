// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's store and clear with any texts typed or pasted into the three
// boxes: no crash, the table untouched whenever a box is shown, and otherwise
// only the one slot written, within the limits that the device needs and
// with nothing that a save and a load would not give back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/device_record.h"
#include "phonebook/entry_editor.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/single_line_text.h"
#include "phonebook/windows1250.h"

namespace {

using namespace phonebook;

// Every cell of the table, the labels included, row by row.
using Cells = std::vector<std::string>;

Cells Snapshot(const PhoneBookTable& table) {
    Cells cells;
    for (int row = 0; row < PhoneBookTable::GridRowCount; ++row) {
        for (int column = 0; column < PhoneBookTable::GridColumnCount; ++column) {
            cells.push_back(table.Cell(row, column));
        }
    }
    return cells;
}

// Input: a flag byte (bit 0 auto-increment, bit 1 clear instead of store),
// then the three texts separated by 0x00 bytes.
EntryTexts TextsOf(const std::string& rest) {
    EntryTexts texts;
    std::string* fields[] = {&texts.position, &texts.description, &texts.number};
    size_t field = 0;
    for (char c : rest) {
        if (c == '\0' && field < 2) {
            ++field;
        } else {
            fields[field]->push_back(c);
        }
    }
    return texts;
}

std::string InBox(const std::string& typed) {
    return windows1250::FromUtf8(SingleLineText(windows1250::ToUtf8(typed)));
}

// A text that a save and a load give back as it is.
bool SurvivesTheFile(const std::string& text) {
    return text.find('\r') == std::string::npos && text.find('\x1a') == std::string::npos;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool autoIncrement = (data[0] & 1) != 0;
    const bool clear = (data[0] & 2) != 0;
    const EntryTexts typed =
        TextsOf(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    // What the edit boxes hold of the typed texts, as the handlers read them.
    EntryTexts texts;
    texts.position = InBox(typed.position);
    texts.description = InBox(typed.description);
    texts.number = InBox(typed.number);

    // One table for the whole run, so that stores pile up as in use.
    static PhoneBookTable& table = *[] {
        auto* t = new PhoneBookTable;
        t->ResetTableLabels();
        return t;
    }();
    const Cells before = Snapshot(table);

    const EditorOutcome outcome =
        clear ? ClearEntry(table, texts, autoIncrement) : StoreEntry(table, texts, autoIncrement);

    if (outcome.message.kind != EditorMessage::Kind::None) {
        Check(!outcome.slot.has_value());
        Check(Snapshot(table) == before);
        return 0;
    }
    Check(outcome.slot.has_value());
    const int p = *outcome.slot;
    Check(p >= 0 && p < PhoneBookTable::SlotCount);
    Check(table.Cell(p + 1, 0) == PhoneBookTable::ChangedLabel(p));
    Check(CheckSlot(table.GetSlotDescription(p), table.GetSlotNumber(p)) == SlotFault::None);
    Check(SurvivesTheFile(table.GetSlotDescription(p)) && SurvivesTheFile(table.GetSlotNumber(p)));
    if (clear) {
        Check(table.GetSlotDescription(p).empty() && table.GetSlotNumber(p).empty());
    } else {
        Check(!table.GetSlotDescription(p).empty() && !table.GetSlotNumber(p).empty());
    }
    // Only row p + 1 may differ.
    const Cells after = Snapshot(table);
    for (size_t cell = 0; cell < after.size(); ++cell) {
        const int row = static_cast<int>(cell) / PhoneBookTable::GridColumnCount;
        Check(row == p + 1 || after[cell] == before[cell]);
    }
    return 0;
}
