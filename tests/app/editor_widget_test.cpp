// SPDX-License-Identifier: GPL-3.0-or-later
// The entry editor driven through the window's real edit boxes, as the user
// drives it: keys typed into the focused control, Enter, paste and delete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/window/form1.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace phonebook;
using namespace app;

using Kind = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;

class EditorWidgetTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        // The activation loaded "dane.dat", which the fresh folder lacks.
        const std::vector<Shown> loadFailed = {{Kind::Exception, "File not found."}};
        ASSERT_EQ(boxes.shown, loadFailed);
        boxes.shown.clear();
    }

    // Types the text into the control that has the keyboard focus, one key
    // per character. Letters beyond Latin-1 come as the keyboard layout
    // delivers them: a key event that carries the character as its text.
    static void Type(const QString& text) {
        for (QChar character : text) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (character.unicode() < 0x80) {
                QTest::keyClick(focused, character.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, QString(character),
                                    Qt::NoModifier);
            }
        }
    }

    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    static void Focus(QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }

    std::string Counters() const {
        return window->Label6->text().toStdString() + "/" + window->Label7->text().toStdString();
    }
};

TEST_F(EditorWidgetTest, EntriesTypedAndStoredWithEnter) {
    PhoneBookTable& table = window->Table();
    window->CheckBox1->setChecked(true);

    // Position, Tab, description, Tab, number, Enter in the number box.
    Focus(window->Edit1);
    Type(QStringLiteral("  5 "));
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->Edit2);
    Type(QString::fromUtf8(" Dom Łódź "));
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->Edit3);
    Type(QStringLiteral("0123456"));
    EXPECT_EQ(Counters(), "10/7");
    Press(Qt::Key_Return);

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(table.GetSlotDescription(5), "Dom \xA3\xF3\x64\x9F");
    EXPECT_EQ(table.GetSlotNumber(5), "0123456");
    EXPECT_EQ(table.Cell(6, 0), "    5         Zmieniony");
    EXPECT_EQ(table.Cell(7, 0), "    6");
    // Auto-increment: on to the next position, the other boxes and their counters emptied.
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("6"));
    EXPECT_EQ(window->Edit2->text(), QString());
    EXPECT_EQ(window->Edit3->text(), QString());
    EXPECT_EQ(Counters(), "0/0");

    // A wrong number: its box, shown while the box still holds the trimmed
    // number and before the table is touched, then the number box emptied.
    std::string numberWhileShown;
    boxes.onShow = [&](const Shown&) { numberWhileShown = window->Edit3->text().toStdString(); };
    Press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), window->Edit2);
    Type(QString::fromUtf8("Praca żony"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("12a4 "));
    Press(Qt::Key_Return);

    const std::vector<Shown> wrongNumber = {{Kind::Error, "Nr telefonu musi być liczbą"}};
    EXPECT_EQ(boxes.shown, wrongNumber);
    EXPECT_EQ(numberWhileShown, "12a4");
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("6"));
    EXPECT_EQ(window->Edit2->text(), QString::fromUtf8("Praca żony"));
    EXPECT_EQ(window->Edit3->text(), QString());
    EXPECT_EQ(Counters(), "10/0");
    EXPECT_EQ(table.GetSlotDescription(6), "");
    EXPECT_EQ(table.Cell(7, 0), "    6");

    // The number typed again, Enter in the description box this time.
    boxes.shown.clear();
    Type(QStringLiteral("600100200"));
    Press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), window->Edit2);
    Press(Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(table.GetSlotDescription(6), "Praca \xBFony");
    EXPECT_EQ(table.GetSlotNumber(6), "600100200");
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("7"));

    // Enter in the position box with the other two empty: the box about empty
    // fields, and nothing written.
    Press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), window->Edit1);
    Press(Qt::Key_Return);
    const std::vector<Shown> missing = {
        {Kind::Information, "Niepoprawne dane\nWszystkie pola muszą być wypełnione"}};
    EXPECT_EQ(boxes.shown, missing);
    EXPECT_EQ(table.Cell(8, 0), "    7");

    // Clearing slot 5 from the keyboard: its position typed over the old one,
    // Enter on "Wyczyść". Auto-increment moves on; the boxes beside are emptied.
    boxes.shown.clear();
    window->CheckBox1->setChecked(false);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("5"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("nie zapisany"));
    Focus(window->Button2);
    Press(Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(table.GetSlotDescription(5), "");
    EXPECT_EQ(table.GetSlotNumber(5), "");
    EXPECT_EQ(table.Cell(6, 0), "    5         Zmieniony");
    EXPECT_EQ(table.GetSlotDescription(6), "Praca \xBFony");
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("5"));
    EXPECT_EQ(window->Edit2->text(), QString());
    EXPECT_EQ(Counters(), "0/0");
}

TEST_F(EditorWidgetTest, CountersFollowTypingPastingDeletingAndProgramWrites) {
    QClipboard* clipboard = QGuiApplication::clipboard();

    Focus(window->Edit2);
    const QString typed = QString::fromUtf8("Zażółć");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        Type(typed.mid(i, 1));
        EXPECT_EQ(window->Label6->text(), QString::number(i + 1)) << "after typing " << i + 1;
    }
    EXPECT_EQ(Counters(), "6/0");

    // Pasted with Ctrl+V at the cursor and with paste(): one count per
    // character, also for a character beyond the code page, which the slot
    // will hold as one "?".
    clipboard->setText(QString::fromUtf8(" gęślą jaźń"));
    ASSERT_EQ(clipboard->text(), QString::fromUtf8(" gęślą jaźń")) << "no clipboard here";
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("17"));
    clipboard->setText(QString::fromUtf8("😀Ω"));
    window->Edit2->paste();
    EXPECT_EQ(window->Edit2->text(), QString::fromUtf8("Zażółć gęślą jaźń😀Ω"));
    EXPECT_EQ(window->Label6->text(), QStringLiteral("19"));

    // Deleted: Backspace, a word, undo, a selection, everything.
    Press(Qt::Key_Backspace);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("18"));
    Press(Qt::Key_Backspace);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("17"));
    Press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("13"));
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("17"));
    Press(Qt::Key_Home);
    Press(Qt::Key_Right, Qt::ShiftModifier);
    Press(Qt::Key_Right, Qt::ShiftModifier);
    Press(Qt::Key_Delete);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("15"));
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Delete);
    EXPECT_EQ(window->Label6->text(), QStringLiteral("0"));

    // The number box counts every character, not capped at 16 and not only digits.
    Focus(window->Edit3);
    Type(QStringLiteral("+48 600 100 200 300 x"));
    EXPECT_EQ(Counters(), "0/21");
    window->Edit3->insert(QString::fromUtf8("ó"));
    EXPECT_EQ(Counters(), "0/22");
    // A label sizes itself to its count.
    EXPECT_EQ(window->Label7->size(), window->Label7->sizeHint());

    // Written by the program: counted; the same text written again is no change.
    window->Edit2->setText(QStringLiteral("abc"));
    EXPECT_EQ(Counters(), "3/22");
    window->Label6->setText(QStringLiteral("untouched"));
    window->Edit2->setText(QStringLiteral("abc"));
    EXPECT_EQ(window->Label6->text(), QStringLiteral("untouched"));
    window->Edit2->clear();
    EXPECT_EQ(Counters(), "0/22");

    // The store's trimming writes the boxes, and the counters follow.
    window->Edit1->setText(QStringLiteral("200"));
    window->Edit2->setText(QStringLiteral("  Dom\t"));
    window->Edit3->setText(QStringLiteral(" 123 "));
    EXPECT_EQ(Counters(), "6/5");
    window->BitBtn1->click();
    const std::vector<Shown> outOfRange = {
        {Kind::Information, "Nr pozycji: liczba z zakresu 0-127"}};
    EXPECT_EQ(boxes.shown, outOfRange);
    EXPECT_EQ(Counters(), "3/3");
}

TEST_F(EditorWidgetTest, StoringLeavesUntrimmedBoxesAsTheyAre) {
    // A box whose text the trimming does not change is not written again: it
    // keeps its cursor and its undo steps, and a character the code page lacks
    // stays in the box while the slot holds "?".
    window->Edit1->setText(QStringLiteral("9"));
    Focus(window->Edit2);
    Type(QString::fromUtf8("Ωmega"));
    Press(Qt::Key_Home);
    Press(Qt::Key_Right);
    window->Edit3->setText(QStringLiteral("42"));

    window->BitBtn1->click();

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window->Table().GetSlotDescription(9), "?mega");
    EXPECT_EQ(window->Edit2->text(), QString::fromUtf8("Ωmega"));
    EXPECT_EQ(window->Edit2->cursorPosition(), 1);
    EXPECT_TRUE(window->Edit2->isUndoAvailable());
}

}  // namespace
