// SPDX-License-Identifier: GPL-3.0-or-later
// The users' manual from the window: where it is looked for, F1 from every
// control and the menu's last entry "Pomoc" handing its page to the browser,
// and F1 changing nothing else (no button clicked, the focus, the editor and
// the table as they were); nothing during a run; a box where the manual is
// missing or no browser takes it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/common/help_manual.h"
#include "app/menu/window_actions.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "support/click_counter.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"

namespace {

using namespace app;
using Kind = RecordingMessageBoxes::Kind;

// Makes the folder with any missing parents and puts a minimal page in it. A failed ASSERT in a
// void helper leaves only the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void WritePage(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile page(QDir(folder).filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
}

TEST(ManualPlacesTest, TheFirstPlaceThatHoldsThePageIsTaken) {
    struct Case {
        const char* name;
        std::vector<const char*> pages;  // folders, under the root, that hold index.html
        const char* expected;            // the page found, under the root; empty: none
    };
    // The third case lists the installed folder first and still expects the page beside the
    // program, so the order in which the pages were written cannot be what decides.
    const Case cases[] = {
        {"beside the program", {"bin/podrecznik"}, "bin/podrecznik/index.html"},
        {"installed documentation",
         {"share/doc/programator/podrecznik"},
         "share/doc/programator/podrecznik/index.html"},
        {"beside wins",
         {"share/doc/programator/podrecznik", "bin/podrecznik"},
         "bin/podrecznik/index.html"},
        {"a folder without its page", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = QString::fromStdString(MakeEmptyFolder("manual-places"));
        // The folder beside the program exists in every case, with or without a page. In the last
        // case it stays empty, so a search that tested for the folder alone would wrongly report a
        // manual.
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin/podrecznik")));
        for (const char* folder : c.pages) {
            ASSERT_NO_FATAL_FAILURE(WritePage(QDir(root).filePath(QString::fromUtf8(folder))));
        }
        const QString found = FindManual(QDir(root).filePath(QStringLiteral("bin")));
        // An empty expected text stands for no manual found; a null QString equals "" too, so
        // either form of an empty result passes.
        EXPECT_EQ(found, *c.expected ? QDir(root).filePath(QString::fromUtf8(c.expected)) : "");
        QDir(root).removeRecursively();
    }
}

class HelpManualTest : public ShownWindowTest {
protected:
    // The base class comes first, because the window and the recorded boxes used below are its
    // own. The manual then lies in the test's temporary folder, and the opener only records the
    // address, so no browser is started.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        // Whatever boxes the window showed while starting are dropped, so the tests can count from
        // zero.
        boxes.shown.clear();
        programFolder = QString::fromStdString(folder.File("bin"));
        ASSERT_NO_FATAL_FAILURE(WritePage(programFolder + "/podrecznik"));
        window->Help().SetProgramFolder(programFolder);
        // The lambda reads browserTakesIt at the time of the call, so a test can change the answer
        // after SetUp has run.
        window->Help().SetOpener([this](const QUrl& url) {
            opened.push_back(url);
            return browserTakesIt;
        });
    }

    QUrl Page() const { return QUrl::fromLocalFile(programFolder + "/podrecznik/index.html"); }

    QString programFolder;
    std::vector<QUrl> opened;
    // What the opener answers; false plays a system where no browser takes the page.
    bool browserTakesIt = true;
};

TEST_F(HelpManualTest, F1FromEveryControlOpensThePageAndChangesNothingElse) {
    TForm1& w = *window;
    w.Edit1->setText(QStringLiteral("5"));
    w.Edit2->setText(QStringLiteral("Jan"));
    w.Edit3->setText(QStringLiteral("601"));
    // A copy by value, taken before the first key, so later changes to the window's table cannot
    // reach it.
    const phonebook::PhoneBookTable before = w.Table();
    ClickCounter clicks{w.BitBtn1, w.Button1, w.Button2, w.Button3, w.MoreButton, w.PortButton};
    const std::vector<QWidget*> controls = {w.StringGrid1, w.Edit1,     w.Edit2,   w.Edit3,
                                            w.BitBtn1,     w.CheckBox1, w.Button1, w.RadioButton1,
                                            w.Button2,     w.Button3};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::TabFocusReason);
        // Without this check the one after the key would prove little: a control that never took
        // the focus could not show that F1 left it there.
        ASSERT_EQ(QApplication::focusWidget(), control);
        // Emptied for each control, so the comparison below demands exactly one opening per key
        // press, not merely one somewhere in the loop.
        opened.clear();
        QTest::keyClick(control, Qt::Key_F1);
        EXPECT_EQ(opened, std::vector<QUrl>{Page()});
        EXPECT_EQ(QApplication::focusWidget(), control);
    }
    // One zero for each of the six buttons given to the counter; the number must follow that list.
    EXPECT_EQ(clicks.Take(), std::vector<int>(6, 0));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("5"));
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("Jan"));
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("601"));
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.RadioButton1->isChecked());
    // Row 0 lies above the slots, and rows 1 to 128 hold slots 0 to 127. ASSERT stops at the first
    // cell that differs instead of reporting up to 387 of them.
    for (int row = 0; row <= 128; ++row) {
        for (int column = 0; column < 3; ++column) {
            ASSERT_EQ(w.Table().Cell(row, column), before.Cell(row, column)) << row << column;
        }
    }
}

TEST_F(HelpManualTest, PomocIsTheMenusLastEntryAndOpensThePage) {
    const QList<QAction*> entries = window->Actions().Menu()->actions();
    QAction* last = nullptr;
    for (QAction* entry : entries) {
        if (!entry->isSeparator()) {
            last = entry;
        }
    }
    ASSERT_NE(last, nullptr);
    // The mark for the menu letter is taken out before comparing, so the test does not depend on
    // which letter the entry was given.
    EXPECT_EQ(QString(last->text()).remove('&'), QStringLiteral("Pomoc"));
    EXPECT_EQ(last->shortcut(), QKeySequence(Qt::Key_F1));
    last->trigger();
    EXPECT_EQ(opened, std::vector<QUrl>{Page()});
}

TEST_F(HelpManualTest, NothingOpensWhileTheInputIsBlocked) {
    window->SetInputBlocked(true);
    QTest::keyClick(window->StringGrid1, Qt::Key_F1);
    // The action is triggered directly as well, because a block that only swallowed the key would
    // leave the menu's way open. It is found by its object name, which therefore has to stay as it
    // is.
    window->findChild<QAction*>(QStringLiteral("HelpAction"))->trigger();
    window->SetInputBlocked(false);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HelpManualTest, ABoxSaysWhereTheManualIsWhenItCannotBeOpened) {
    const std::string native =
        QDir::toNativeSeparators(programFolder + "/podrecznik/index.html").toStdString();
    browserTakesIt = false;
    QTest::keyClick(window->StringGrid1, Qt::Key_F1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Kind::ActionInformation);
    // The line break before the path is part of what is sought: the path has to start a line of
    // its own, in the system's own separators.
    EXPECT_NE(boxes.shown[0].text.find("\n" + native), std::string::npos) << boxes.shown[0].text;

    boxes.shown.clear();
    opened.clear();
    // The page was there for the first key press and is gone for the second, so a place remembered
    // from before would fail here. The opener must not be called at all this time.
    QDir(programFolder).removeRecursively();
    QTest::keyClick(window->StringGrid1, Qt::Key_F1);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Nie znaleziono podręcznika"), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find(native), std::string::npos) << boxes.shown[0].text;
}

}  // namespace
