// SPDX-License-Identifier: GPL-3.0-or-later
// The grid as a worksheet, driven as the user drives it: keys on the grid,
// clicks, the menu and the clipboard.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "app/menu/window_actions.h"
#include "app/table/find_dialog.h"
#include "app/table/grid_worksheet.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/table_edit.h"
#include "phonebook/windows1250.h"
#include "support/menu_entries.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;
using namespace phonebook;
using Kind = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;

// Drives the shown main window through key presses, mouse clicks, menu entries and the clipboard,
// then checks the slots, the editor boxes, the selection, the recorded messages and the undo
// stack. The tests seed the table directly, act on the grid, and read the result back as short
// strings such as "Dom/1*". User actions that change the table land as steps on the window's undo
// stack, so many checks go through its count, its index and the name shown in the "Cofnij" entry.
// Focus matters throughout, because a simulated key goes to whichever widget holds it.
class GridWorksheetTest : public ShownWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns from that function only; this wrapper stops
        // here too, before the window is used.
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        // Drops whatever was shown while the window came up, so a test sees just its own messages.
        boxes.shown.clear();
        grid = window->StringGrid1;
        grid->setFocus(Qt::OtherFocusReason);
    }

    // Writes past the undo stack and sets no change mark, so a filled slot reads "Dom/1" without a
    // star and a test starts with nothing to undo. The description goes in as Windows-1250, the
    // table's own encoding.
    void Fill(int p, const std::string& description, const std::string& number) {
        window->Table().SetSlotDescription(p, windows1250::FromUtf8(description));
        window->Table().SetSlotNumber(p, number);
    }

    // Selects slots first..last, the current cell on the first.
    void SelectSlots(int first, int last) {
        QAbstractItemModel* model = grid->model();
        // Set before the range is selected: making a cell current changes the selection too, so in
        // the other order the range would be lost. The select call below leaves the current cell
        // alone.
        grid->setCurrentIndex(model->index(first, 0));
        grid->selectionModel()->select(
            QItemSelection(model->index(first, 0), model->index(last, 1)),
            QItemSelectionModel::ClearAndSelect);
    }

    // Slots first..last as "description/number", "" for an empty one,
    // with a "*" for a change mark.
    std::vector<std::string> Slots(int first, int last) const {
        std::vector<std::string> shown;
        const PhoneBookTable& table = window->Table();
        for (int p = first; p <= last; ++p) {
            std::string slot = windows1250::ToUtf8(table.GetSlotDescription(p));
            // A slot with either text gets the slash, so a lone number reads "/55" and differs
            // from an empty slot.
            if (!slot.empty() || !table.GetSlotNumber(p).empty()) {
                slot += "/" + table.GetSlotNumber(p);
            }
            // Row 0 of the cells is the header, so slot p sits in row p + 1; its label in column 0
            // carries the change mark. An empty slot that was changed therefore reads "*".
            if (table.Cell(p + 1, 0) == PhoneBookTable::ChangedLabel(p)) {
                slot += "*";
            }
            shown.push_back(slot);
        }
        return shown;
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sent to the focused widget and not to the grid, so the tests also cover where the focus
        // has gone. Give the grid the focus first when a grid key is meant.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QAction* Action(const char* text) const {
        return FindMenuEntry(window->Actions().Menu(), QString::fromUtf8(text));
    }

    QRect CellRect(int p, int column = 0) const {
        return grid->visualRect(grid->model()->index(p, column));
    }

    // Position, description, number, then the two labels that count the characters of the
    // description and the number.
    std::vector<std::string> Editor() const {
        return {window->Edit1->text().toStdString(), window->Edit2->text().toStdString(),
                window->Edit3->text().toStdString(), window->Label6->text().toStdString(),
                window->Label7->text().toStdString()};
    }

    std::vector<int> SelectedRange() const {
        // An empty vector stands for no range, which lets a plain EXPECT_EQ compare both cases.
        const auto range = window->Worksheet().SelectedRange();
        return range ? std::vector<int>({range->first, range->Last()}) : std::vector<int>();
    }

    TStringGrid* grid = nullptr;
};

TEST_F(GridWorksheetTest, ADoubleClickOrF2TakesTheSlotIntoTheEditorAClickOrArrowsDoNot) {
    Fill(3, "Łódź", "600100200");
    Fill(4, "Dom", "0123");
    // The editor as the window opens it: empty boxes and both counters at 0.
    const std::vector<std::string> untouched = {"", "", "", "0", "0"};

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(3).center());
    EXPECT_EQ(grid->currentIndex().row(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    // The click and the arrow moved the current row to 3 and then 4, yet nothing was loaded.
    EXPECT_EQ(Editor(), untouched);

    // A double click comes after a first click on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(3, 1).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(3, 1).center());
    // "Łódź" counts as 4 characters, not as its 7 UTF-8 bytes, and the number has 9 digits. The
    // double click was on the number column, so either column takes the whole slot.
    EXPECT_EQ(Editor(), std::vector<std::string>({"3", "Łódź", "600100200", "4", "9"}));

    // Back on the grid, to the next slot.
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(Editor(), std::vector<std::string>({"4", "Dom", "0123", "3", "4"}));

    // Changed and stored with OK, as any entry.
    window->Edit2->setText(QStringLiteral("Dom 2"));
    // OK stores to the position in Edit1, which F2 filled with 4.
    window->BitBtn1->click();
    EXPECT_EQ(window->Table().GetSlotDescription(4), "Dom 2");
    EXPECT_EQ(window->Table().Cell(5, 0), PhoneBookTable::ChangedLabel(4));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(GridWorksheetTest, KeysOnTheGridMoveInsertDeleteAndSortRowsAndUndoRedoEachStep) {
    Fill(10, "Celina", "3");
    Fill(11, "Łukasz", "1");
    Fill(12, "Lucyna", "2");
    const std::vector<std::string> start = {"", "Celina/3", "Łukasz/1", "Lucyna/2", ""};
    QUndoStack& stack = window->UndoStack();
    grid->setFocus(Qt::OtherFocusReason);

    SelectSlots(10, 12);
    Press(Qt::Key_Down, Qt::ControlModifier);
    // The block 10 to 12 moves to 11 to 13, and the empty slot 13 goes round to 10. That slot is
    // marked as well, though it is still empty, because its place was changed.
    EXPECT_EQ(Slots(9, 13),
              std::vector<std::string>({"", "*", "Celina/3*", "Łukasz/1*", "Lucyna/2*"}));
    Press(Qt::Key_Up, Qt::ControlModifier);
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Slots(9, 13),
              std::vector<std::string>({"Celina/3*", "Łukasz/1*", "Lucyna/2*", "*", "*"}));
    // The second Ctrl+Up works on the moved rows only because the selection went along: 10 to 12,
    // then 11 to 13, back to 10 to 12, and now 9 to 11.
    EXPECT_EQ(SelectedRange(), std::vector<int>({9, 11})) << "the selection follows the rows";

    // The three rows sorted by description, then by number.
    Action("według opisu")->trigger();
    // Polish order puts Ł after L, so Lucyna comes before Łukasz. A comparison that dropped the
    // stroke would put Łukasz after Lucyna only by chance of the later letters.
    EXPECT_EQ(Slots(9, 11), std::vector<std::string>({"Celina/3*", "Lucyna/2*", "Łukasz/1*"}));
    Action("według numeru")->trigger();
    EXPECT_EQ(Slots(9, 11), std::vector<std::string>({"Łukasz/1*", "Lucyna/2*", "Celina/3*"}));

    SelectSlots(10, 10);
    Press(Qt::Key_Insert);
    // The new empty row takes slot 10 and pushes Lucyna to 11 and Celina to 12.
    EXPECT_EQ(Slots(9, 12), std::vector<std::string>({"Łukasz/1*", "*", "Lucyna/2*", "Celina/3*"}));
    Press(Qt::Key_Delete, Qt::ControlModifier);
    // Deleting slot 10 closes the gap: the rows below move up by one and slot 12 is left empty
    // with its mark.
    EXPECT_EQ(Slots(9, 12), std::vector<std::string>({"Łukasz/1*", "Lucyna/2*", "Celina/3*", "*"}));

    // Step by step back to the start, texts and marks as they were, and
    // forward again.
    EXPECT_EQ(stack.count(), 7);
    EXPECT_EQ(ShownText(Action("Cofnij")), QStringLiteral("Cofnij: Usuń pozycję 10"));
    for (int i = 0; i < 7; ++i) {
        Press(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(Slots(9, 13), start);
    EXPECT_FALSE(Action("Cofnij")->isEnabled());
    // With everything undone, the next step to redo is the very first move, named after the rows
    // as they stood before it.
    EXPECT_EQ(ShownText(Action("Ponów")), QStringLiteral("Ponów: Przesuń w dół pozycje 10–12"));
    // Four steps forward are the three moves and the sort by description, so the order by number
    // is not back yet.
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_EQ(Slots(9, 11), std::vector<std::string>({"Celina/3*", "Lucyna/2*", "Łukasz/1*"}));
    // Ctrl+Shift+Z is the second shortcut for redo; it brings back the sort by number, the insert
    // and the delete.
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(Slots(9, 12), std::vector<std::string>({"Łukasz/1*", "Lucyna/2*", "Celina/3*", "*"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(GridWorksheetTest, AWyczyscIsUndoneAndRedoneWithItsMark) {
    Fill(5, "Dom", "0123");
    window->Edit1->setText(QStringLiteral("5"));
    // Button2 clears the slot whose position is in Edit1, whatever row is current in the grid.
    window->Button2->click();
    EXPECT_EQ(Slots(5, 5), std::vector<std::string>({"*"}));
    EXPECT_EQ(ShownText(Action("Cofnij")), QStringLiteral("Cofnij: Wyczyść pozycję 5"));

    // The edit boxes keep their own Ctrl+Z.
    window->Edit2->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(window->Edit2, "ab");
    Press(Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z took back the typed "ab" inside the box and did not reach the window's undo stack.
    EXPECT_EQ(window->Edit2->text(), QStringLiteral(""));
    EXPECT_EQ(Slots(5, 5), std::vector<std::string>({"*"})) << "the table's step stays";

    grid->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Slots(5, 5), std::vector<std::string>({"Dom/0123"})) << "plain label again";
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Slots(5, 5), std::vector<std::string>({"*"}));

    // OK is a step too; a refused entry is none.
    window->Edit1->setText(QStringLiteral("7"));
    window->Edit2->setText(QStringLiteral("Nowy"));
    window->Edit3->setText(QStringLiteral("12a"));
    window->BitBtn1->click();
    // "12a" is no number, so the entry is refused and the clearing of slot 5 stays the one step.
    EXPECT_EQ(window->UndoStack().count(), 1);
    window->Edit3->setText(QStringLiteral("12"));
    window->BitBtn1->click();
    EXPECT_EQ(ShownText(Action("Cofnij")), QStringLiteral("Cofnij: Wpisz pozycję 7"));
    window->UndoStack().undo();
    // Undo removes the change mark along with the texts, so the slot reads "" and not "*".
    EXPECT_EQ(Slots(7, 7), std::vector<std::string>({""}));
    // A save leaves the steps alone.
    window->Button3->click();
    // Two steps with the index at 1: the clearing is in force and the undone entry can still be
    // redone after the save.
    EXPECT_EQ(window->UndoStack().count(), 2);
    EXPECT_EQ(window->UndoStack().index(), 1);
}

TEST_F(GridWorksheetTest, RowsCopiedPasteBackElsewhereAndCutLeavesThemEmpty) {
    Fill(0, "Łódź", "426");
    Fill(1, "Tab\there", "1");
    grid->setFocus(Qt::OtherFocusReason);
    SelectSlots(0, 2);
    Press(Qt::Key_C, Qt::ControlModifier);
    // Each row is position, description and number, parted by tabs and closed by a newline. A
    // field that holds a tab is put in quotes so it stays one column, and the empty slot 2 keeps
    // its position with two empty fields.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("0\tŁódź\t426\n1\t\"Tab\there\"\t1\n2\t\t\n"));

    // Pasted elsewhere, from the current row on; at the rows' own positions
    // with Ctrl+Shift+V.
    window->Table().SetSlotDescription(0, "Zmieniony");
    SelectSlots(30, 30);
    Press(Qt::Key_V, Qt::ControlModifier);
    // Slot 32 gets the empty third row over an already empty slot and stays unmarked, although the
    // step's name below still counts it.
    EXPECT_EQ(Slots(30, 32), std::vector<std::string>({"Łódź/426*", "Tab\there/1*", ""}));
    EXPECT_EQ(ShownText(Action("Cofnij")), QStringLiteral("Cofnij: Wklej pozycje 30–32"));
    SelectSlots(90, 90);
    // The current row 90 plays no part here: the first column of the copied text sends the rows to
    // slots 0 to 2.
    Press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Slots(0, 0), std::vector<std::string>({"Łódź/426*"}));

    // Two columns from a spreadsheet, from the current row on.
    SelectSlots(126, 126);
    QApplication::clipboard()->setText(QStringLiteral("Łódź\t426\r\nPraca\t600100200\r\n"));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Slots(126, 127), std::vector<std::string>({"Łódź/426*", "Praca/600100200*"}));

    // A cut copies and empties: the rows move.
    SelectSlots(126, 127);
    Press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Slots(126, 127), std::vector<std::string>({"*", "*"}));
    SelectSlots(40, 40);
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Slots(40, 41), std::vector<std::string>({"Łódź/426*", "Praca/600100200*"}));

    // Numbers made dialable as the import makes them.
    QApplication::clipboard()->setText(QStringLiteral("Anna\t+48 601-200-300\n"));
    SelectSlots(60, 60);
    Press(Qt::Key_V, Qt::ControlModifier);
    // The country prefix +48, the space and the dashes are gone, which leaves the nine digits
    // 601200300.
    EXPECT_EQ(Slots(60, 60), std::vector<std::string>({"Anna/601200300*"}));

    // A paste that does not fit is refused as a whole, with a message.
    QApplication::clipboard()->setText(QStringLiteral("A\t1\nB\tdwa\n"));
    SelectSlots(50, 50);
    Press(Qt::Key_V, Qt::ControlModifier);
    // The message counts pasted rows from 1, so the second row, with "dwa" for its number, is
    // "Wiersz 2".
    EXPECT_EQ(boxes.shown,
              std::vector<Shown>({{Kind::ActionError, "Wiersz 2: Nr telefonu musi być liczbą"}}));
    // The first row was valid, but it was not written either.
    EXPECT_EQ(Slots(50, 51), std::vector<std::string>({"", ""}));
}

// An insert pushes the rows down by one, so an entry in the last slot would fall off the end. The
// refusal leaves that entry unmarked and records no step.
TEST_F(GridWorksheetTest, InsertIsRefusedWhenSlot127IsNotEmpty) {
    Fill(127, "Ostatni", "9");
    SelectSlots(3, 3);
    Press(Qt::Key_Insert);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Kind::ActionInformation);
    EXPECT_EQ(Slots(127, 127), std::vector<std::string>({"Ostatni/9"}));
    EXPECT_EQ(window->UndoStack().count(), 0);
}

TEST_F(GridWorksheetTest, SwapFindAndRepeatedNumbers) {
    Fill(2, "Łódź Bałuty", "600100200");
    Fill(90, "Biuro", "600100200");
    Fill(100, "ŁÓDŹ dom", "426");
    // Answers in place of the user: the asker is handed the current slot and returns the one to
    // swap with.
    window->Worksheet().SetSwapPositionAsker([](int current) {
        EXPECT_EQ(current, 2);
        return std::optional<int>(127);
    });
    SelectSlots(2, 2);
    Action("Zamień z pozycją")->trigger();
    // Slot 127 was empty, so the swap leaves slot 2 empty, and both ends are marked.
    EXPECT_EQ(Slots(127, 127), std::vector<std::string>({"Łódź Bałuty/600100200*"}));
    EXPECT_EQ(Slots(2, 2), std::vector<std::string>({"*"}));

    grid->setFocus(Qt::OtherFocusReason);
    SelectSlots(0, 0);
    Press(Qt::Key_F, Qt::ControlModifier);
    FindDialog* find = window->Worksheet().Find();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    find->Text()->setText(QStringLiteral("lodz"));
    find->NextButton()->click();
    // "lodz" finds "ŁÓDŹ", so neither case nor Polish marks count. Slot 2 was emptied by the swap
    // and 90 holds "Biuro", which makes 100 the first match after slot 0.
    EXPECT_EQ(grid->currentIndex().row(), 100);
    EXPECT_EQ(find->Result()->text(), QStringLiteral("Pozycja 100: ŁÓDŹ dom, 426"));
    find->NextButton()->click();
    EXPECT_EQ(grid->currentIndex().row(), 127);
    find->NextButton()->click();
    EXPECT_EQ(grid->currentIndex().row(), 100) << "round the end";
    find->PreviousButton()->click();
    // Going back from 100 there is no earlier match, so the search wraps to 127.
    EXPECT_EQ(grid->currentIndex().row(), 127);
    find->Text()->setText(QStringLiteral("nikt"));
    find->NextButton()->click();
    // A search without a match leaves the current cell where it was.
    EXPECT_EQ(grid->currentIndex().row(), 127);
    EXPECT_EQ(find->Result()->text(), QStringLiteral("Nie znaleziono: „nikt”"));
    // A description that looks like markup is named as it is written.
    Fill(50, "<u>Ala</u>", "7");
    find->Text()->setText(QStringLiteral("<u>ala"));
    find->NextButton()->click();
    // The search starts from 127 and goes round the end to reach 50.
    EXPECT_EQ(grid->currentIndex().row(), 50);
    EXPECT_EQ(find->Result()->text(), QStringLiteral("Pozycja 50: <u>Ala</u>, 7"));
    // A label that guesses its format would draw "<u>Ala</u>" as underlined text. Either the
    // format is fixed as plain, or the text must not pass for rich text.
    EXPECT_TRUE(find->Result()->textFormat() == Qt::PlainText ||
                !Qt::mightBeRichText(find->Result()->text()));
    find->close();

    Action("Znajdź powtórzone numery")->trigger();
    // The current cell is on slot 50, yet the pair at 90 and 127 is reported, the second place
    // being the one the swap gave it. The number 426 occurs once and is not listed.
    EXPECT_EQ(boxes.shown,
              std::vector<Shown>(
                  {{Kind::ActionInformation, "Powtórzone numery:\n600100200: pozycje 90, 127"}}));
}

TEST_F(GridWorksheetTest, PZEnterAndTabOnTheGridDoWhatTheyDid) {
    // Enter on the grid stores the entry; Tab goes to the position box.
    window->Edit1->setText(QStringLiteral("4"));
    window->Edit2->setText(QStringLiteral("Dom"));
    window->Edit3->setText(QStringLiteral("1"));
    grid->setFocus(Qt::OtherFocusReason);
    SelectSlots(20, 20);
    Press(Qt::Key_Return);
    // The entry goes to slot 4 from Edit1, not to the grid's current row 20.
    EXPECT_EQ(Slots(4, 4), std::vector<std::string>({"Dom/1*"}));
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit1);

    // P and Z still click their buttons from the grid.
    QSignalSpy programming(window->Button1, &QPushButton::clicked);
    QSignalSpy saving(window->Button3, &QPushButton::clicked);
    // Unhooks the window's own handlers so that the clicks are counted without programming or
    // saving. The spies stay connected, because only the links to the window are cut.
    QObject::disconnect(window->Button1, &QPushButton::clicked, window.get(), nullptr);
    QObject::disconnect(window->Button3, &QPushButton::clicked, window.get(), nullptr);
    grid->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_P);
    // The click may arrive after the key event has returned, so the test waits up to a second for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return programming.count() == 1; }, 1000));
    Press(Qt::Key_Z);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saving.count() == 1; }, 1000));
    Press(Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saving.count() == 2; }, 1000));
    EXPECT_EQ(window->UndoStack().count(), 1) << "only the stored entry";
}

TEST_F(GridWorksheetTest, NothingChangesWhileTheInputIsBlocked) {
    Fill(3, "Dom", "1");
    Fill(4, "Praca", "2");
    window->Edit1->setText(QStringLiteral("3"));
    // Without a recorded step, Ctrl+Z below would have nothing to undo and would prove nothing.
    window->Button2->click();  // a step to undo
    SelectSlots(4, 4);
    window->SetInputBlocked(true);
    for (auto [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Up, Qt::ControlModifier},
             {Qt::Key_Insert, Qt::NoModifier},
             {Qt::Key_Delete, Qt::ControlModifier},
             {Qt::Key_Z, Qt::ControlModifier},
             {Qt::Key_X, Qt::ControlModifier},
             {Qt::Key_F2, Qt::NoModifier}}) {
        // Sent to the grid directly, so the keys arrive there wherever the focus is while the
        // input is blocked.
        QTest::keyClick(grid, key, modifiers);
    }
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(4).center());
    // Triggers the entries of the window's menu one after another, as a second way past the keys.
    for (QAction* action : window->Actions().Menu()->actions()) {
        action->trigger();
    }
    EXPECT_EQ(Slots(3, 4), std::vector<std::string>({"*", "Praca/2"}));
    EXPECT_EQ(window->Edit2->text(), QString());
    // The index is still 1, so the clearing of slot 3 was not undone by the key or the menu.
    EXPECT_EQ(window->UndoStack().index(), 1);
    EXPECT_TRUE(boxes.shown.empty());
    window->SetInputBlocked(false);
}

TEST_F(GridWorksheetTest, AnImportRecordedAsOneStep) {
    Fill(0, "Stary", "1");
    // The table is changed freely inside the callback, and the difference becomes a single step,
    // here three slots at once.
    window->RecordTableChange(QStringLiteral("Importuj kontakty"), [this] {
        for (int p = 0; p < 3; ++p) {
            window->Table().MarkSlotChanged(p);
            window->Table().SetSlotDescription(p, "Nowy");
            window->Table().SetSlotNumber(p, std::to_string(p));
        }
    });
    EXPECT_EQ(Slots(0, 2), std::vector<std::string>({"Nowy/0*", "Nowy/1*", "Nowy/2*"}));
    EXPECT_EQ(ShownText(Action("Cofnij")), QStringLiteral("Cofnij: Importuj kontakty"));
    window->UndoStack().undo();
    // One undo brings back the old texts and plain labels of the three slots together.
    EXPECT_EQ(Slots(0, 2), std::vector<std::string>({"Stary/1", "", ""}));
    window->UndoStack().redo();
    EXPECT_EQ(Slots(0, 2), std::vector<std::string>({"Nowy/0*", "Nowy/1*", "Nowy/2*"}));

    // A change that stops half-way is recorded as far as it went.
    EXPECT_THROW(window->RecordTableChange(QStringLiteral("Przywróć kopię"),
                                           [this] {
                                               window->Table().SetSlotNumber(5, "55");
                                               throw std::runtime_error("przerwane");
                                           }),
                 std::runtime_error);
    // The import and the interrupted change make two steps.
    EXPECT_EQ(window->UndoStack().count(), 2);
    window->UndoStack().undo();
    EXPECT_EQ(window->Table().GetSlotNumber(5), "");
    // Nothing changed, nothing recorded.
    window->RecordTableChange(QStringLiteral("Nic"), [] {});
    EXPECT_EQ(window->UndoStack().count(), 2);

    // A file's name in the step's name is shown whole in the menu, and its
    // "&" makes no accelerator of the entry.
    window->RecordTableChange(QStringLiteral("Importuj kontakty (Tom&Jerry.vcf)"),
                              [this] { window->Table().SetSlotNumber(7, "7"); });
    const QString undo = Action("Cofnij")->text();
    // The accelerator is still Alt+C, from the C of "Cofnij"; an "&" taken over unescaped could
    // also claim the J of "Jerry".
    EXPECT_EQ(QKeySequence::mnemonic(undo), QKeySequence(Qt::ALT | Qt::Key_C))
        << undo.toStdString();
    EXPECT_EQ(ShownText(undo), QStringLiteral("Cofnij: Importuj kontakty (Tom&Jerry.vcf)"));
}

}  // namespace
