// SPDX-License-Identifier: GPL-3.0-or-later
// The entry editor beside the grid: a slot taken into the editor takes what
// is typed next, and what the editor writes leaves the grid where the user
// left it.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <functional>

#include "app/menu/window_actions.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "phonebook/phone_book_table.h"
#include "support/click_counter.h"
#include "support/desktop_xdotool.h"
#include "support/menu_entries.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"

namespace {

using namespace app;

// "dane.dat" with slot 5 "Dom", 123; the other slots empty.
std::string DataFileWithSlot5() {
    std::string file;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        file += p == 5 ? "Dom\r\n123\r\n" : "\r\n\r\n";
    }
    return file;
}

class SlotEditorTest : public ShownWindowTest {
protected:
    void SetUp() override {
        WriteFileBytes(folder.File("dane.dat"), DataFileWithSlot5());
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        ASSERT_TRUE(boxes.shown.empty());
        ASSERT_EQ(window->Table().GetSlotDescription(5), "Dom");
        grid = window->StringGrid1;
        grid->setFocus(Qt::OtherFocusReason);
    }

    QModelIndex Cell(int row, int column = 0) const { return grid->model()->index(row, column); }
    QPoint CellCentre(int row, int column = 0) const {
        return grid->visualRect(Cell(row, column)).center();
    }

    // The keys as the window system delivers them: to the control that has
    // the focus.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    std::vector<std::string> Editor() const {
        return {window->Edit1->text().toStdString(), window->Edit2->text().toStdString(),
                window->Edit3->text().toStdString()};
    }

    TStringGrid* grid = nullptr;
};

// The ways of taking a slot into the editor.
struct TakingPath {
    const char* name;
    std::function<void(TForm1& window, int row)> take;
};

void PrintTo(const TakingPath& path, std::ostream* out) {
    *out << path.name;
}

class SlotTakenIntoTheEditorTest : public SlotEditorTest,
                                   public ::testing::WithParamInterface<TakingPath> {
protected:
    void Take(int row) { GetParam().take(*window, row); }
};

const TakingPath kTakingPaths[] = {
    {"DoubleClick",
     [](TForm1& window, int row) {
         // A double click comes after a first click on the same cell.
         TStringGrid* grid = window.StringGrid1;
         const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
         QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
     }},
    {"F2",
     [](TForm1& window, int row) {
         TStringGrid* grid = window.StringGrid1;
         grid->setCurrentIndex(grid->model()->index(row, 0));
         QTest::keyClick(grid, Qt::Key_F2);
     }},
    {"MenuEntryPickedByItsLetter",
     [](TForm1& window, int row) {
         TStringGrid* grid = window.StringGrid1;
         grid->setCurrentIndex(grid->model()->index(row, 0));
         QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
         QMenu* menu = window.Actions().Menu();
         ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
         const QAction* entry = FindMenuEntry(menu, QString::fromUtf8("Edytuj pozycję"));
         ASSERT_NE(entry, nullptr);
         const QKeySequence letter = QKeySequence::mnemonic(entry->text());
         ASSERT_FALSE(letter.isEmpty()) << entry->text().toStdString();
         QTest::keyClick(menu, letter[0].key());
         ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 1000));
         // The offscreen platform gives the window back no activation of
         // its own once the menu is gone, as a window system does; its
         // report that the menu's window lost the focus comes a little later.
         QTest::qWait(100);
         // A window that Qt still counts as active takes no activation:
         // another one has it for a moment first.
         QWidget other;
         other.show();
         other.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         other.hide();
         window.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
     }},
};

INSTANTIATE_TEST_SUITE_P(Paths, SlotTakenIntoTheEditorTest, ::testing::ValuesIn(kTakingPaths),
                         [](const ::testing::TestParamInfo<TakingPath>& path) {
                             return std::string(path.param.name);
                         });

// The letters typed to change the description are never the grid's P and
// Z, which would start a run or save the table over "dane.dat".
TEST_P(SlotTakenIntoTheEditorTest, TheDescriptionTakesWhatIsTypedNext) {
    // An entry stored but not saved, which a save would write.
    window->Table().SetSlotDescription(6, "Nowy");
    window->Table().SetSlotNumber(6, "6");
    grid->setCurrentIndex(Cell(2));
    ClickCounter clicks({window->Button1, window->Button3});

    ASSERT_NO_FATAL_FAILURE(Take(5));

    EXPECT_EQ(Editor(), std::vector<std::string>({"5", "Dom", "123"}));
    EXPECT_EQ(window->Label6->text(), QStringLiteral("3"));
    ASSERT_EQ(QApplication::focusWidget(), window->Edit2);
    EXPECT_EQ(window->Edit2->selectedText(), QStringLiteral("Dom"));

    for (char letter : {'p', 'z'}) {
        QTest::keyClick(QApplication::focusWidget(), letter);
    }
    for (char letter : {'P', 'Z'}) {
        QTest::keyClick(QApplication::focusWidget(), letter, Qt::ShiftModifier);
    }
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("pzPZ"));
    EXPECT_EQ(clicks.Take(), std::vector<int>({0, 0}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes(folder.File("dane.dat")), DataFileWithSlot5());

    // Stored with Enter, as any entry.
    Press(Qt::Key_Return);
    EXPECT_EQ(window->Table().GetSlotDescription(5), "pzPZ");
    EXPECT_EQ(window->Table().GetSlotNumber(5), "123");
    EXPECT_TRUE(boxes.shown.empty());
}

// As on a desktop: the display's own double click and keys, through the
// window manager (tests/app/under_window_manager.sh runs it on Xvfb with
// openbox), pressed by xdotool.
TEST_F(SlotEditorTest, OnTheDisplayADoubleClickAndPzTypedGoIntoTheDescription) {
    QString xdotool;
    if (const std::string why = WhyNoDesktopForXdotool(xdotool); !why.empty()) {
        GTEST_SKIP() << why;
    }
    window->Table().SetSlotDescription(6, "Nowy");
    window->Table().SetSlotNumber(6, "6");
    ClickCounter clicks({window->Button1, window->Button3});
    auto run = [&xdotool](const QStringList& arguments) {
        QProcess process;
        process.start(xdotool, arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };

    const QPoint at = grid->viewport()->mapToGlobal(CellCentre(5, 1));
    ASSERT_NO_FATAL_FAILURE(
        run({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
             "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return QApplication::focusWidget() == window->Edit2; }, 3000))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
    EXPECT_EQ(Editor(), std::vector<std::string>({"5", "Dom", "123"}));
    ASSERT_NO_FATAL_FAILURE(run({"type", "--delay", "60", "pz"}));

    EXPECT_TRUE(QTest::qWaitFor([this] { return window->Edit2->text() == "pz"; }, 3000))
        << window->Edit2->text().toStdString();
    EXPECT_EQ(clicks.Take(), std::vector<int>({0, 0}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes(folder.File("dane.dat")), DataFileWithSlot5());
}

// The grid as the user left it.
struct GridView {
    QModelIndex current;
    QModelIndexList selected;
    int vertical = 0;
    int horizontal = 0;

    bool operator==(const GridView& other) const {
        return current == other.current && selected == other.selected &&
               vertical == other.vertical && horizontal == other.horizontal;
    }
};

std::ostream& operator<<(std::ostream& out, const GridView& view) {
    out << "current " << view.current.row() << "," << view.current.column() << "; selected";
    for (const QModelIndex& index : view.selected) {
        out << " " << index.row() << "," << index.column();
    }
    return out << "; scrolled to " << view.vertical << ", " << view.horizontal;
}

class EditorLeavesTheGridTest : public SlotEditorTest {
protected:
    GridView View() const {
        GridView view{grid->currentIndex(), grid->selectionModel()->selectedIndexes(),
                      grid->verticalScrollBar()->value(), grid->horizontalScrollBar()->value()};
        std::sort(view.selected.begin(), view.selected.end());
        return view;
    }
};

// OK and Wyczyść write a slot's cells and nothing else: made, undone with
// Ctrl+Z or "Cofnij" and redone with Ctrl+Y or "Ponów", their steps leave
// the grid's current cell, selection and scroll position as they were, the
// slot in sight or not.
TEST_F(EditorLeavesTheGridTest, OkWyczyscAndTheirUndoAndRedo) {
    const struct {
        const char* name;
        const char* position;
        QPushButton* TForm1::*button;
        std::string description;  // of the slot once the step is made
    } cases[] = {
        {"OK out of sight", "100", &TForm1::BitBtn1, "Nowy"},
        {"OK in the selection", "11", &TForm1::BitBtn1, "Nowy"},
        {"Wyczyść out of sight", "5", &TForm1::Button2, ""},
    };
    const struct {
        const char* name;
        std::function<void()> step;
        bool made;  // whether the slot holds the step's result afterwards
    } steps[] = {
        {"made", [] {}, true},
        {"undone with Ctrl+Z",
         [this] {
             grid->setFocus(Qt::OtherFocusReason);
             Press(Qt::Key_Z, Qt::ControlModifier);
         },
         false},
        {"redone with Ctrl+Y",
         [this] {
             grid->setFocus(Qt::OtherFocusReason);
             Press(Qt::Key_Y, Qt::ControlModifier);
         },
         true},
        {"undone from the menu",
         [this] { FindMenuEntry(window->Actions().Menu(), QStringLiteral("Cofnij"))->trigger(); },
         false},
        {"redone from the menu",
         [this] { FindMenuEntry(window->Actions().Menu(), QString::fromUtf8("Ponów"))->trigger(); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows 10 to 12 selected, row 10 at the top, the current cell in the
        // number column.
        grid->setFocus(Qt::OtherFocusReason);
        grid->selectionModel()->setCurrentIndex(Cell(10, 1), QItemSelectionModel::NoUpdate);
        grid->selectionModel()->select(QItemSelection(Cell(10, 0), Cell(12, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        grid->scrollTo(Cell(10, 1), QAbstractItemView::PositionAtTop);
        const GridView before = View();
        ASSERT_GT(before.vertical, 0);

        const int p = std::stoi(c.position);
        const std::string was = window->Table().GetSlotDescription(p);
        window->Edit1->setText(QString::fromLatin1(c.position));
        window->Edit2->setText(QStringLiteral("Nowy"));
        window->Edit3->setText(QStringLiteral("7"));
        (window.get()->*c.button)->click();
        for (const auto& s : steps) {
            SCOPED_TRACE(s.name);
            s.step();
            EXPECT_EQ(window->Table().GetSlotDescription(p), s.made ? c.description : was);
            EXPECT_EQ(View(), before);
        }
        EXPECT_TRUE(boxes.shown.empty());
    }
}

}  // namespace
