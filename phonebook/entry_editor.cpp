// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/entry_editor.h"

#include <cstdint>

#include "phonebook/parse_integer.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"

namespace phonebook {

namespace {

// Turns the three box texts into a write of one table slot, or into a message with the table left
// alone. StoreEntry and ClearEntry both parse the position, pass it through CheckPosition and only
// then touch the table, so every early return comes before the first write. SlotEntryTexts goes
// the other way, from a slot back to box texts.
bool IsTrimmed(char c) {
    // Where char is signed, Windows-1250 letters from 0x80 up are negative; without the cast they
    // would compare as below 32 and be trimmed away.
    return static_cast<unsigned char>(c) <= 32;
}

EditorOutcome Stop(EditorMessage::Kind kind, const char* text, const EntryTexts& texts) {
    return EditorOutcome{EditorMessage{kind, text}, std::nullopt, texts};
}

// The position checks that storing and clearing share: a number, within 0..127.
std::optional<EditorMessage> CheckPosition(const std::optional<std::int32_t>& position) {
    if (!position) {
        return EditorMessage{EditorMessage::Kind::Error, PositionNotNumberMessage};
    }
    // Must follow the test for an empty optional, because the value is dereferenced here. "128"
    // parses, so it gets this message and not the one above.
    if (!IsPosition(*position)) {
        return EditorMessage{EditorMessage::Kind::Information, PositionOutOfRangeMessage};
    }
    return std::nullopt;
}

}  // namespace

std::string TrimEntryText(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

EntryTexts TrimEntryTexts(const EntryTexts& texts) {
    return EntryTexts{TrimEntryText(texts.position), TrimEntryText(texts.description),
                      TrimEntryText(texts.number)};
}

EditorOutcome StoreEntry(PhoneBookTable& table, const EntryTexts& texts, bool autoIncrement) {
    const EntryTexts trimmed = TrimEntryTexts(texts);

    // The empty check covers all three fields before the position is parsed, so an empty
    // description is reported even when the position is also wrong.
    for (const std::string* field : {&trimmed.position, &trimmed.description, &trimmed.number}) {
        if (field->empty()) {
            return Stop(EditorMessage::Kind::Information, MissingFieldsMessage, trimmed);
        }
    }

    const std::optional<std::int32_t> parsed = ParseInteger(trimmed.position);
    if (const auto message = CheckPosition(parsed)) {
        return EditorOutcome{*message, std::nullopt, trimmed};
    }
    const int p = *parsed;

    // Only the first 16 characters count; what follows is neither checked nor stored.
    const std::string description = trimmed.description.substr(0, MaxDescriptionLength);
    const std::string number = trimmed.number.substr(0, MaxNumberLength);
    if (!AllDecimalDigits(number)) {
        EntryTexts afterwards = trimmed;
        afterwards.number.clear();
        return Stop(EditorMessage::Kind::Error, NumberNotDigitsMessage, afterwards);
    }

    table.MarkSlotChanged(p);
    table.SetSlotDescription(p, description);
    table.SetSlotNumber(p, number);

    // At the last position there is no next slot, so the boxes keep the trimmed texts: a store at
    // 126 shows "127", one at 127 stays there.
    if (autoIncrement && p < LastPosition) {
        return EditorOutcome{EditorMessage{}, p, EntryTexts{std::to_string(p + 1), "", ""}};
    }
    return EditorOutcome{EditorMessage{}, p, trimmed};
}

EditorOutcome ClearEntry(PhoneBookTable& table, const EntryTexts& texts, bool autoIncrement) {
    // The text is parsed untrimmed, so "5 " fails here although StoreEntry accepts it; blanks at
    // the start pass, because ParseInteger skips them itself.
    const std::optional<std::int32_t> parsed = ParseInteger(texts.position);
    if (const auto message = CheckPosition(parsed)) {
        return EditorOutcome{*message, std::nullopt, texts};
    }
    const int p = *parsed;

    table.MarkSlotChanged(p);
    table.SetSlotDescription(p, "");
    table.SetSlotNumber(p, "");

    // Without a move the typed text is kept as it is, so "$0A" is not rewritten as "10".
    const std::string position =
        autoIncrement && p < LastPosition ? std::to_string(p + 1) : texts.position;
    return EditorOutcome{EditorMessage{}, p, EntryTexts{position, "", ""}};
}

EntryTexts SlotEntryTexts(const PhoneBookTable& table, int p) {
    return EntryTexts{std::to_string(p), table.GetSlotDescription(p), table.GetSlotNumber(p)};
}

}  // namespace phonebook
