// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include "app/common/message_boxes.h"
#include "app/common/qt_text.h"
#include "app/table/grid_worksheet.h"
#include "app/window/form1.h"
#include "phonebook/entry_editor.h"
#include "phonebook/parse_integer.h"

namespace app {

// The entry editor's handlers. The decisions are StoreEntry's and
// ClearEntry's; here the boxes' texts cross to Windows-1250 bytes and back,
// and the message box is shown.

namespace {

using phonebook::EditorMessage;
using phonebook::EditorOutcome;
using phonebook::EntryTexts;
std::string BoxText(const QLineEdit* box) {
    return FromQString(box->text());
}

EntryTexts ReadEntryBoxes(const TForm1& form) {
    return EntryTexts{BoxText(form.Edit1), BoxText(form.Edit2), BoxText(form.Edit3)};
}

// A box is written only when its text is to change, so that an unchanged box
// keeps its cursor, its selection and its undo steps.
void WriteBox(QLineEdit* box, const std::string& text) {
    if (BoxText(box) != text) {
        box->setText(ToQString(text));
    }
}

void WriteEntryBoxes(TForm1& form, const EntryTexts& texts) {
    WriteBox(form.Edit1, texts.position);
    WriteBox(form.Edit2, texts.description);
    WriteBox(form.Edit3, texts.number);
}

void ShowMessage(MessageBoxes& boxes, const EditorMessage& message) {
    switch (message.kind) {
        case EditorMessage::Kind::None:
            break;
        case EditorMessage::Kind::Error:
            boxes.ShowError(message.text);
            break;
        case EditorMessage::Kind::Information:
            boxes.ShowInformation(message.text);
            break;
    }
}

// The names of the steps "Cofnij" undoes: "Wpisz pozycję 5", "Wyczyść
// pozycję 5". Only a position that the editor takes gets that far.
QString PositionName(const char* verb, const std::string& position) {
    const std::optional<std::int32_t> p = phonebook::ParseInteger(position);
    return QString::fromUtf8(verb) + QStringLiteral(" pozycję ") + QString::number(p.value_or(0));
}

QString StoreName(const EntryTexts& texts) {
    return PositionName("Wpisz", texts.position);
}

QString ClearName(const EntryTexts& texts) {
    return PositionName("Wyczyść", texts.position);
}

// A slot written from the editor changes its cells only: made, undone and
// redone, the step leaves the grid's current cell, selection and scroll
// position as they were.
constexpr GridWorksheet::Shown kLeavingTheGrid = GridWorksheet::Shown::LeavingTheGrid;

// Characters as the slot and the device count them: one byte each.
QString CharacterCount(const QLineEdit* box) {
    return QString::number(BoxText(box).size());
}

}  // namespace

void TForm1::BitBtn1Click() {
    // Trim the three boxes and write the results back; the counters follow.
    const EntryTexts trimmed = phonebook::TrimEntryTexts(ReadEntryBoxes(*this));
    WriteEntryBoxes(*this, trimmed);
    // Check the entry and write its slot, or stop with one box. The slot
    // written can be undone.
    EditorOutcome outcome;
    m_worksheet->RecordChange(
        StoreName(trimmed),
        [&] { outcome = phonebook::StoreEntry(m_table, trimmed, CheckBox1->isChecked()); },
        kLeavingTheGrid);
    ShowMessage(m_boxes, outcome.message);
    // A wrong number empties its box; auto-increment moves on to the next position.
    WriteEntryBoxes(*this, outcome.texts);
    if (outcome.slot) {
        AnnounceSlot("Zapisano pozycję", *outcome.slot);
    }
}

void TForm1::Button2Click() {
    // Check the untrimmed position and empty its slot, or stop with one box.
    const EntryTexts texts = ReadEntryBoxes(*this);
    EditorOutcome outcome;
    m_worksheet->RecordChange(
        ClearName(texts),
        [&] { outcome = phonebook::ClearEntry(m_table, texts, CheckBox1->isChecked()); },
        kLeavingTheGrid);
    ShowMessage(m_boxes, outcome.message);
    // After a clear the description and number boxes are empty; auto-increment
    // moves on to the next position.
    WriteEntryBoxes(*this, outcome.texts);
    if (outcome.slot) {
        AnnounceSlot("Wyczyszczono pozycję", *outcome.slot);
    }
}

void TForm1::TakeSlotIntoEditor(int p) {
    WriteEntryBoxes(*this, phonebook::SlotEntryTexts(m_table, p));
    // The slot is taken to be changed: what is typed next goes into its
    // description, replacing it, and is never one of the grid's own keys (P
    // and Z would start a run or a save).
    Edit2->setFocus(Qt::OtherFocusReason);
    Edit2->selectAll();
}

void TForm1::Edit2Change() {
    ShowCount(Label6, CharacterCount(Edit2));
}

void TForm1::Edit3Change() {
    ShowCount(Label7, CharacterCount(Edit3));
}

}  // namespace app
