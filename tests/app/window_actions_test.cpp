// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of the window's further actions: where it opens from (a right
// click, the Menu key, Shift+F10, the button "Więcej…"), that it leaves the
// window's own keys and the edit boxes' menus alone, and that nothing opens
// or runs while the window's input is blocked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <stdexcept>

#include "app/menu/window_actions.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;
using Kind = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;

// Sends mouse, key and context menu events to a window and checks whether the menu of its actions
// comes up, or triggers the actions directly and checks what they did. SetUp empties the recorded
// boxes and borrows the window's menu after the base fixture is ready. The usual path is an input
// followed by MenuOpened, which waits for the menu, closes it and activates the window again, so
// that the next input in the same test does not land in an open popup.
class WindowActionsTest : public ShownWindowTest {
protected:
    void SetUp() override {
        // A fatal failure only returns from the function it occurs in. Without this wrapper SetUp
        // would go on and use a window that may not exist.
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        boxes.shown.clear();
        menu = window->Actions().Menu();
    }

    void TearDown() override { ClosePopups(); }

    // Popups stack, and the application reports only the topmost, so closing is repeated until
    // none is left.
    void ClosePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        // TearDown also runs after a SetUp that failed, when there may be no window yet.
        if (window != nullptr) {
            window->activateWindow();
        }
    }

    // A right click as the window system reports it: a mouse context menu
    // request at the pointer, after the press.
    static void RightClick(QWidget* widget, QPoint at) {
        QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at);
        // The same point is given twice: in the widget's own coordinates and in the screen's.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        // sendEvent delivers at once, so the request can live on the stack.
        QApplication::sendEvent(widget, &request);
    }

    // Whether the actions' menu came up, closing it again.
    bool MenuOpened() {
        // Returns as soon as the menu is visible, so only a check that expects no menu costs the
        // full 500 ms. The answer is taken before ClosePopups, which would make it false.
        const bool opened = QTest::qWaitFor([this] { return menu->isVisible(); }, 500);
        ClosePopups();
        return opened;
    }

    // A widget has the focus only while its window is active, so this relies on the activation
    // that ClosePopups restores.
    void Focus(QWidget* control) {
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    QMenu* menu = nullptr;
};

TEST_F(WindowActionsTest, TheButtonSitsInFreeSpaceAndIsNoTabStop) {
    QPushButton* more = window->MoreButton;
    const double scale = window->LayoutScale();
    // Each number is rounded on its own, halves away from zero: at scale 1.5 the left edge 694
    // becomes 1041, the width 75 becomes 113 (from 112.5) and the height 25 becomes 38.
    auto s = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    EXPECT_EQ(more->text(), QStringLiteral("Więcej…"));
    EXPECT_EQ(more->geometry(), QRect(s(694), s(16), s(75), s(25)));
    EXPECT_EQ(more->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(more->isDefault());
    EXPECT_FALSE(more->autoDefault());
    // It overlaps no other control of the window.
    for (QWidget* control :
         more->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only direct children of the same parent are compared, because geometry() is relative to
        // the parent. Hidden controls may share the place.
        if (control != more && control->isVisible()) {
            EXPECT_FALSE(control->geometry().intersects(more->geometry()))
                << control->objectName().toStdString();
        }
    }
}

TEST_F(WindowActionsTest, TheMenuOpensFromTheButtonARightClickTheMenuKeyAndShiftF10) {
    QTest::mouseClick(window->MoreButton, Qt::LeftButton);
    EXPECT_TRUE(MenuOpened()) << "Więcej…";
    EXPECT_NE(QApplication::focusWidget(), window->MoreButton) << "the focus stays";

    // The cells belong to the grid's viewport, so that is where a real mouse event arrives, while
    // keys go to the grid itself.
    QWidget* cells = window->StringGrid1->viewport();
    RightClick(cells, QPoint(200, 40));
    EXPECT_TRUE(MenuOpened()) << "right click on the grid";

    RightClick(window->Label1, QPoint(2, 2));
    EXPECT_TRUE(MenuOpened()) << "right click on the window";

    // The Menu key comes from the window system as a keyboard context menu
    // request to the focused control.
    Focus(window->StringGrid1);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              window->StringGrid1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(window->StringGrid1, &menuKey);
    EXPECT_TRUE(MenuOpened()) << "Menu key";

    Focus(window->StringGrid1);
    // No context menu request is sent here: the key press alone has to bring up the menu.
    QTest::keyClick(window->StringGrid1, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(MenuOpened()) << "Shift+F10 on the grid";

    Focus(window->BitBtn1);
    QTest::keyClick(window->BitBtn1, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(MenuOpened()) << "Shift+F10 on a button";
}

TEST_F(WindowActionsTest, AnEditBoxKeepsItsOwnMenu) {
    Focus(window->Edit2);
    // The edit box's own menu runs modally: it is looked at and closed from
    // inside its loop.
    QWidget* seen = nullptr;
    // The timer is set before the key press because keyClick does not return until the modal menu
    // has closed.
    QTimer::singleShot(100, [this, &seen] {
        seen = QApplication::activePopupWidget();
        ClosePopups();
    });
    QTest::keyClick(window->Edit2, Qt::Key_F10, Qt::ShiftModifier);
    // Should no modal menu open, this wait still lets the timer fire while `seen`, which it
    // captures by reference, exists.
    QTest::qWait(200);
    ASSERT_NE(seen, nullptr);
    // Only the addresses are compared, as the edit box's menu may already be deleted.
    EXPECT_NE(seen, menu);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(WindowActionsTest, NothingOpensOrRunsWhileTheInputIsBlocked) {
    int runs = 0;
    // F7 is none of the window's own keys, so Add accepts it.
    QAction* action = window->Actions().Add(WindowActions::Group::Find, QStringLiteral("Próba"),
                                            [&runs] { ++runs; }, {QKeySequence(Qt::Key_F7)});
    Focus(window->StringGrid1);
    window->SetInputBlocked(true);

    window->MoreButton->click();  // as a screen reader's press action does
    EXPECT_FALSE(MenuOpened()) << "Więcej…";
    QTest::keyClick(window->StringGrid1, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(MenuOpened()) << "Shift+F10";
    RightClick(window->StringGrid1->viewport(), QPoint(200, 40));
    EXPECT_FALSE(MenuOpened()) << "right click";
    QTest::keyClick(window->StringGrid1, Qt::Key_F7);
    // trigger() bypasses keyboard and mouse, so holding back input events would not be enough to
    // keep the count at 0.
    action->trigger();
    EXPECT_EQ(runs, 0);

    window->SetInputBlocked(false);
    QTest::keyClick(window->StringGrid1, Qt::Key_F7);
    // Exactly one run also shows that the blocked attempts were dropped and not saved up for
    // later.
    EXPECT_EQ(runs, 1);
    window->MoreButton->click();
    EXPECT_TRUE(MenuOpened());
}

TEST_F(WindowActionsTest, ActionsRunAsHandlersAndGoInTheirGroupsOrder) {
    WindowActions& actions = window->Actions();
    // Added in the reverse of the expected order, so a menu that merely appended its actions would
    // fail.
    QAction* late = actions.Add(WindowActions::Group::Copies, QStringLiteral("Kopie"), [] {});
    QAction* early = actions.Add(WindowActions::Group::Contacts, QStringLiteral("Import"),
                                 [] { throw std::runtime_error("Nie ma pliku"); });
    const QList<QAction*> all = menu->actions();
    EXPECT_LT(all.indexOf(early), all.indexOf(late));

    early->trigger();
    // The exception does not escape from trigger(): it ends in one box, whose text gains the full
    // stop that the thrown message lacks.
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Kind::Exception, "Nie ma pliku."}}));
}

TEST_F(WindowActionsTest, NoActionTakesTheWindowsKeys) {
    // Shift and Alt leave P and Z window keys, whereas Ctrl frees them: Alt+Shift+Z is taken and
    // Ctrl+Z is not. Enter stays a window key even with Ctrl.
    const struct {
        QKeySequence keys;
        bool windowKey;
    } cases[] = {
        {QKeySequence(Qt::Key_P), true},
        {QKeySequence(Qt::SHIFT | Qt::Key_Z), true},
        {QKeySequence(Qt::ALT | Qt::Key_P), true},
        {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Z), true},
        {QKeySequence(Qt::Key_Return), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {QKeySequence(Qt::CTRL | Qt::Key_P), false},
        {QKeySequence(Qt::Key_F2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowActions::IsWindowKey(c.keys), c.windowKey)
            << c.keys.toString().toStdString();
    }
    // A clash is refused when the action is added, not discovered when the key is pressed.
    EXPECT_THROW(window->Actions().Add(WindowActions::Group::Find, QStringLiteral("Zła"), [] {},
                                       {QKeySequence(Qt::ALT | Qt::Key_Z)}),
                 std::logic_error);

    // Every action the window has.
    int withKeys = 0;
    for (QAction* action : menu->actions()) {
        for (const QKeySequence& keys : action->shortcuts()) {
            ++withKeys;
            EXPECT_FALSE(WindowActions::IsWindowKey(keys))
                << action->text().toStdString() << ": " << keys.toString().toStdString();
        }
    }
    // Without this the loop would also pass if no action had a shortcut.
    EXPECT_GT(withKeys, 0);
}

}  // namespace
