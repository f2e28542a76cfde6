// SPDX-License-Identifier: GPL-3.0-or-later
// The letters of the menu of further actions: each entry has one of its own
// within its menu, the open menu takes the letters typed, and the window's
// Alt+P and Alt+Z stay the buttons' whenever the menu is closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <memory>

#include "app/menu/window_actions.h"
#include "app/table/find_dialog.h"
#include "app/table/grid_worksheet.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "support/click_counter.h"
#include "support/desktop_xdotool.h"
#include "support/menu_entries.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"

namespace {

using namespace app;
using Group = WindowActions::Group;

// The letter an entry's text marks, in upper case; none where it marks none.
QChar Letter(const QAction* action) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    return mnemonic.isEmpty() ? QChar() : QChar(mnemonic[0].key() & 0xffff);
}

// The entries of a menu, separators left out.
QList<QAction*> Entries(const QMenu* menu) {
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            entries.push_back(action);
        }
    }
    return entries;
}

// The rule by which the entries that mark no letter get one, on a menu of
// its own: each addition given in turn, the texts the menu shows after it.
TEST(MenuLettersTest, EntriesWithoutAMarkShareOutTheLettersTheOthersLeave) {
    const struct {
        const char* name;
        std::vector<const char*> added;
        std::vector<const char*> shown;
    } cases[] = {
        {"marks kept", {"Wy&tnij", "&Kopiuj"}, {"Wy&tnij", "&Kopiuj"}},
        {"a word's first letter", {"Drukuj", "Zapisz jako PDF"}, {"&Drukuj", "&Zapisz jako PDF"}},
        {"the next word's first letter where the first is taken",
         {"&Zamień", "Zapisz jako PDF"},
         {"&Zamień", "Zapisz &jako PDF"}},
        {"another letter where every word's first one is taken",
         {"&Drukuj", "D&rugi", "Druk"},
         {"&Drukuj", "D&rugi", "Dr&uk"}},
        {"an earlier entry moves to free a letter for a later one", {"Ab", "A"}, {"A&b", "&A"}},
        {"a mark given later takes its letter from an entry without one",
         {"Kopia", "&Kopiuj"},
         {"K&opia", "&Kopiuj"}},
        {"\"&&\" is shown, and marks nothing", {"Tom && Jerry"}, {"&Tom && Jerry"}},
        {"letters that need AltGr are never taken", {"Łódź"}, {"Łó&dź"}},
        {"no letter left", {"&Ab", "&Ba", "Ab"}, {"&Ab", "&Ba", "Ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* grid = new QTableView(&window);
        RecordingMessageBoxes boxes;
        WindowActions actions(&window, grid, boxes, [] { return false; });
        for (const char* text : c.added) {
            actions.Add(Group::Find, QString::fromUtf8(text), [] {});
        }
        std::vector<std::string> shown;
        for (const QAction* entry : Entries(actions.Menu())) {
            shown.push_back(entry->text().toStdString());
        }
        EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end()));
    }
}

TEST(MenuLettersTest, ASubmenuHasLettersOfItsOwn) {
    QWidget window;
    auto* grid = new QTableView(&window);
    RecordingMessageBoxes boxes;
    WindowActions actions(&window, grid, boxes, [] { return false; });
    actions.Add(Group::Slot, QStringLiteral("Otwórz"), [] {});
    actions.ShowAsSubmenu(Group::Sort, QStringLiteral("Sortuj"));
    actions.Add(Group::Sort, QStringLiteral("według opisu"), [] {});
    actions.Add(Group::Sort, QStringLiteral("według numeru"), [] {});
    const QList<QAction*> top = Entries(actions.Menu());
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Otwórz"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Sortuj"));
    ASSERT_NE(top[1]->menu(), nullptr);
    std::vector<QString> sub;
    for (const QAction* entry : Entries(top[1]->menu())) {
        sub.push_back(entry->text());
    }
    EXPECT_EQ(sub, std::vector<QString>(
                       {QString::fromUtf8("&według opisu"), QString::fromUtf8("według &numeru")}));
}

// The window's own menu, every entry and every submenu's.
class WindowMenuLettersTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        boxes.shown.clear();
        menu = window->Actions().Menu();
    }

    void TearDown() override { ClosePopups(); }

    void ClosePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        if (FindDialog* find = window->Worksheet().Find()) {
            find->close();
        }
        // The offscreen platform gives the window back no activation of its
        // own once the menu is gone; its report that the menu's window lost
        // the focus comes a little later.
        QTest::qWait(50);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QMenu* menu = nullptr;
};

TEST_F(WindowMenuLettersTest, EveryEntryHasALetterOfItsOwnWithinItsMenu) {
    std::vector<const QMenu*> menus = {menu};
    for (size_t m = 0; m < menus.size(); ++m) {
        QHash<QChar, QString> taken;
        for (const QAction* entry : Entries(menus[m])) {
            const QString text = entry->text();
            SCOPED_TRACE(text.toStdString());
            const QChar letter = Letter(entry);
            EXPECT_TRUE(letter >= QLatin1Char('A') && letter <= QLatin1Char('Z'));
            EXPECT_FALSE(taken.contains(letter)) << "also " << taken.value(letter).toStdString();
            taken.insert(letter, text);
            if (entry->menu() != nullptr) {
                menus.push_back(entry->menu());
            }
        }
    }
    EXPECT_GT(menus.size(), 1u) << "the orders of Sortuj are a submenu";
}

// With the menu open, the window's P and Z, with Alt, Shift or neither, go
// to the menu: the entry with that letter runs, if there is one, and
// neither "Programowanie" nor "Zapis na dysk" is clicked. Once the menu is
// closed, Alt+P and Alt+Z click them again, and the menu's letters do
// nothing.
TEST_F(WindowMenuLettersTest, TheOpenMenuTakesPAndZAndTheClosedOneLeavesAltPAndAltZ) {
    for (QPushButton* button : {window->Button1, window->Button3}) {
        QObject::disconnect(button, &QPushButton::clicked, window.get(), nullptr);
    }
    ClickCounter clicks({window->Button1, window->Button3});
    // A step undone, so that "Ponów" can run.
    window->Edit1->setText(QStringLiteral("3"));
    window->Edit2->setText(QStringLiteral("Dom"));
    window->Edit3->setText(QStringLiteral("1"));
    window->BitBtn1->click();
    window->UndoStack().undo();
    ASSERT_TRUE(window->UndoStack().canRedo());

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_P, Qt::NoModifier},  {Qt::Key_P, Qt::ShiftModifier},
        {Qt::Key_P, Qt::AltModifier}, {Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier},
        {Qt::Key_Z, Qt::NoModifier},  {Qt::Key_Z, Qt::ShiftModifier},
        {Qt::Key_Z, Qt::AltModifier}, {Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier},
    };
    for (const auto& k : keys) {
        const QString name = QKeySequence(k.key | k.modifiers).toString();
        SCOPED_TRACE(name.toStdString());
        window->StringGrid1->setFocus(Qt::OtherFocusReason);
        window->MoreButton->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu->isVisible(); }, 1000));
        // The menu is what the window system gives the keys to.
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_EQ(popup, menu);
        QAction* owner = nullptr;
        for (QAction* entry : Entries(menu)) {
            if (Letter(entry) == QChar(static_cast<char16_t>(k.key))) {
                owner = entry;
            }
        }
        std::unique_ptr<QSignalSpy> ran;
        const bool enabled = owner != nullptr && owner->isEnabled();
        if (owner != nullptr) {
            ran = std::make_unique<QSignalSpy>(owner, &QAction::triggered);
        }

        QTest::keyClick(popup, k.key, k.modifiers);

        EXPECT_EQ(clicks.Take(), std::vector<int>({0, 0}));
        // The menu takes a letter alone, with Shift or with Alt.
        const bool picks = !(k.modifiers & Qt::AltModifier && k.modifiers & Qt::ShiftModifier);
        if (ran != nullptr) {
            EXPECT_EQ(ran->count(), picks && enabled ? 1 : 0) << ShownText(owner).toStdString();
        }
        ClosePopups();
        if (window->UndoStack().canUndo()) {
            window->UndoStack().undo();
        }
    }
    EXPECT_TRUE(boxes.shown.empty());

    // The menu closed: Alt+P and Alt+Z click their buttons, from the grid and
    // from an edit box, and Alt with any other letter of the menu does nothing.
    for (QWidget* focused : std::initializer_list<QWidget*>{window->StringGrid1, window->Edit2}) {
        SCOPED_TRACE(focused->objectName().toStdString());
        focused->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focused, Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(clicks.Take(), std::vector<int>({1, 0})) << "Alt+P";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::AltModifier);
        EXPECT_EQ(clicks.Take(), std::vector<int>({0, 1})) << "Alt+Z";

        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* entry : Entries(menu)) {
            spies.push_back(std::make_unique<QSignalSpy>(entry, &QAction::triggered));
        }
        for (QAction* entry : Entries(menu)) {
            const QChar letter = Letter(entry);
            if (letter != QLatin1Char('P') && letter != QLatin1Char('Z')) {
                QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(letter.unicode()),
                                Qt::AltModifier);
            }
        }
        for (size_t i = 0; i < spies.size(); ++i) {
            EXPECT_EQ(spies[i]->count(), 0)
                << ShownText(Entries(menu)[static_cast<qsizetype>(i)]).toStdString();
        }
        EXPECT_FALSE(menu->isVisible());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// As on a desktop: the menu opened with Shift+F10 and Alt+Z pressed, by
// xdotool through the window manager (tests/app/under_window_manager.sh
// runs it on Xvfb with openbox). The keyboard sends Alt first, alone, then
// Z with Alt held.
TEST_F(WindowMenuLettersTest, OnTheDisplayAltZInTheOpenMenuPicksItsEntry) {
    QString xdotool;
    if (const std::string why = WhyNoDesktopForXdotool(xdotool); !why.empty()) {
        GTEST_SKIP() << why;
    }
    for (QPushButton* button : {window->Button1, window->Button3}) {
        QObject::disconnect(button, &QPushButton::clicked, window.get(), nullptr);
    }
    ClickCounter clicks({window->Button1, window->Button3});
    QAction* owner = nullptr;
    for (QAction* entry : Entries(menu)) {
        if (Letter(entry) == QLatin1Char('Z')) {
            owner = entry;
        }
    }
    ASSERT_NE(owner, nullptr);
    QSignalSpy ran(owner, &QAction::triggered);
    auto press = [&xdotool](const char* keys) {
        QProcess process;
        process.start(xdotool, {QStringLiteral("key"), QStringLiteral("--delay"),
                                QStringLiteral("100"), QString::fromLatin1(keys)});
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };

    window->StringGrid1->setFocus(Qt::OtherFocusReason);
    ASSERT_NO_FATAL_FAILURE(press("shift+F10"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return menu->isVisible(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(press("alt+z"));

    EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran.count() == 1; }, 3000))
        << ShownText(owner).toStdString();
    EXPECT_EQ(clicks.Take(), std::vector<int>({0, 0}));
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
