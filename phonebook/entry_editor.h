// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace phonebook {

class PhoneBookTable;

// The entry editor's decisions, apart from the window: what storing or
// clearing a slot does with the texts of the three edit boxes and with the
// table, and which message box it needs. TForm1's handlers read the boxes,
// call these and show the outcome.

// The texts of the edit boxes Edit1, Edit2 and Edit3, as Windows-1250 bytes.
struct EntryTexts {
    std::string position;
    std::string description;
    std::string number;

    bool operator==(const EntryTexts& other) const {
        return position == other.position && description == other.description &&
               number == other.number;
    }
};

// The message box that a store or a clear ends with, if any.
struct EditorMessage {
    enum class Kind { None, Error, Information };
    Kind kind = Kind::None;
    std::string text;  // UTF-8, as MessageBoxes takes it
};

// What a store or a clear did.
struct EditorOutcome {
    // Kind::None exactly when the slot was written.
    EditorMessage message;
    // The slot written; empty when a message stopped the handler.
    std::optional<int> slot;
    // What the three boxes hold when the handler ends.
    EntryTexts texts;
};

inline constexpr char MissingFieldsMessage[] =
    "Niepoprawne dane\nWszystkie pola muszą być wypełnione";
inline constexpr char PositionNotNumberMessage[] = "Nr pozycji musi być liczbą";
inline constexpr char PositionOutOfRangeMessage[] = "Nr pozycji: liczba z zakresu 0-127";
inline constexpr char NumberNotDigitsMessage[] = "Nr telefonu musi być liczbą";

// Removes every character with a code from 0 to 32 (blanks and control
// characters) from both ends of the text.
std::string TrimEntryText(const std::string& text);
EntryTexts TrimEntryTexts(const EntryTexts& texts);

// Stores an entry: trims the three texts, checks them in turn (none empty,
// the position a number within 0..127, the first 16 characters of the number
// all digits), and writes the position's slot with the first 16 characters
// of the description and of the number. When a check fails the table is not
// touched and the outcome carries the message; after a wrong number the
// number box is emptied. With auto-increment on, a store below position 127
// moves the position box on to the next position and empties the other two.
// Any texts are allowed.
EditorOutcome StoreEntry(PhoneBookTable& table, const EntryTexts& texts, bool autoIncrement);

// Clears the slot at the untrimmed position text: the same two checks of the
// position as a store, then the slot emptied and marked changed. After a
// clear the description and number boxes are empty, and with auto-increment
// on, below position 127, the position box moves on. The description and
// number texts are not read. Any texts are allowed.
EditorOutcome ClearEntry(PhoneBookTable& table, const EntryTexts& texts, bool autoIncrement);

// The three boxes' texts that take slot p back into the editor, to be
// changed and stored again: its position in decimal digits, its description
// and its number as the table holds them.
EntryTexts SlotEntryTexts(const PhoneBookTable& table, int p);

}  // namespace phonebook
