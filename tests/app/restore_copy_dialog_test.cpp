// SPDX-License-Identifier: GPL-3.0-or-later
// The list of kept copies with the picked copy's slots beside it, and
// "Zachowaj kopię teraz" in the window's menu.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/common/table_context.h"
#include "app/copies/copies_actions.h"
#include "app/copies/restore_copy_dialog.h"
#include "app/menu/window_actions.h"
#include "app/window/form1.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/system_reason.h"
#include "storage/data_file.h"
#include "storage/table_copies.h"
#include "support/menu_entries.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

// Exercises the picker of kept table copies twice: alone, over a copy store whose clock the test
// steps, and through a whole window over a data file in a temporary folder. Tables are built from
// short lists of slots, kept as copies, and the dialog's two trees are read back as rows of
// strings, so one comparison covers order, wording and count. The window tests trigger the menu's
// actions and then compare the recorded message boxes, the files' bytes and the table. Printing a
// QString as quoted text lets a failed comparison show readable rows.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace app;
using phonebook::PhoneBookTable;
using storage::TableCopies;
using storage::TableCopy;
using Box = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// "Łódź" in Windows-1250, as the table holds it.
const char kLodz[] = "\xA3\xF3\x64\x9F";

// Positions count from 0, and a slot not listed stays as a new table has it: {{3, {"Tylko",
// "333"}}} fills slot 3 alone.
PhoneBookTable TableOf(
    const std::vector<std::pair<int, std::pair<std::string, std::string>>>& entries) {
    PhoneBookTable table;
    for (const auto& [position, texts] : entries) {
        table.SetSlotDescription(position, texts.first);
        table.SetSlotNumber(position, texts.second);
    }
    return table;
}

// The count is the item's own, not the tree's, so a row given too few texts comes out shorter and
// fails the comparison.
QStringList RowOf(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column) {
        texts << item->text(column);
    }
    return texts;
}

// Takes the top-level items in the order the tree holds them; children would not be seen.
std::vector<QStringList> Rows(const QTreeWidget* tree) {
    std::vector<QStringList> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        rows.push_back(RowOf(tree->topLevelItem(i)));
    }
    return rows;
}

// Dates and times are compared as shown text, so both the time zone and the clock of the copies
// are fixed here.
class RestoreCopyDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With the zone at UTC, 1798106400 reads as 10:00:00 on any machine; a local zone would
        // shift the hours expected below.
        qputenv("TZ", "UTC0");
#ifdef _WIN32
        // The C library keeps the zone it has read, so a changed TZ has to be taken in explicitly.
        _tzset();
#else
        tzset();
#endif
    }

    // Declared before the copies, whose initializer already asks it for a path; members are
    // initialized in the order of declaration.
    TemporaryDirectory m_folder;
    // Seconds added to the start time. The clock raises it after use, so the first copy is stamped
    // 10:00:00 and the fifth 10:00:04.
    int m_ticks = 0;
    // 2026-12-24 10:00:00 UTC, a second later at each copy.
    TableCopies m_copies{
        m_folder.File("kopie"),
        [this] { return Clock::from_time_t(1798106400) + std::chrono::seconds(m_ticks++); }};
};

TEST_F(RestoreCopyDialogTest, EachKindIsNamedByWhatItHolds) {
    storage::WriteTableFile(TableOf({{0, {"Stary", "1"}}}));
    // 26 hours before 24.12.2026 10:00:00 is 23.12.2026 08:00:00, the file's time named in the
    // last row expected below.
    const auto written = Clock::from_time_t(1798106400) - std::chrono::hours(26);
    // The file clock may count from another epoch than the system clock, so the distance from now
    // is carried over instead of the time itself.
    fs::last_write_time(
        storage::DataFileName,
        fs::file_time_type::clock::now() +
            std::chrono::duration_cast<fs::file_time_type::duration>(written - Clock::now()));
    // Has to follow the change of the file's time: the copy kept here is of the file's earlier
    // state, with its one slot "Stary" and its time.
    storage::SaveTableKeepingCopy(TableOf({{0, {"Nowy", "2"}}}), m_copies);
    const PhoneBookTable table = TableOf({{0, {"Nowy", "2"}}, {1, {"Drugi", "3"}}});
    m_copies.KeepSent(table);
    m_copies.KeepInterrupted(table, 57);
    // This table differs from the one just saved, so there is something unsaved to keep; its
    // single slot gives the count of 1.
    m_copies.KeepIfUnsaved(TableOf({{4, {"Zmiana", "4"}}}));
    m_copies.KeepNow(table);

    RestoreCopyDialog dialog(m_copies.List(), QStringLiteral("/dom/jan"), table);
    // The newest copy comes first, the reverse of the order of keeping, and the last column counts
    // the filled slots.
    EXPECT_EQ(
        Rows(dialog.Copies),
        (std::vector<QStringList>{
            {"24.12.2026", "10:00:04", "zachowana na żądanie", "2"},
            {"24.12.2026", "10:00:03", "niezapisane zmiany przy zamknięciu", "1"},
            {"24.12.2026", "10:00:02", "przerwana na pozycji 57", "2"},
            {"24.12.2026", "10:00:01", "wysłana do urządzenia", "2"},
            {"24.12.2026", "10:00:00", "przed zapisem (stan pliku z 23.12.2026 08:00:00)", "1"},
        }));
}

TEST_F(RestoreCopyDialogTest, ThePickedCopysSlotsAreShownBesideTheListBeforeAnythingChanges) {
    // The older copy: slot 3 only.
    m_copies.KeepSent(TableOf({{3, {"Tylko", "333"}}}));
    // The newer: a slot as the table has it, one that differs, one that the
    // table has empty; a description that reads like markup and a mnemonic.
    m_copies.KeepSent(
        TableOf({{0, {kLodz, "426"}}, {5, {"<b>Tom&Jerry</b>", "123"}}, {127, {"", "5"}}}));
    // Against the newer copy, slot 0 agrees, 5 differs in its description, 127 is empty here and 9
    // is empty in the copy: three changes. Against the older, slot 3 would be filled and 0, 5 and
    // 9 emptied: four.
    const PhoneBookTable table =
        TableOf({{0, {kLodz, "426"}}, {5, {"Inny", "123"}}, {9, {"Tylko w tabeli", "9"}}});
    const std::string before = storage::FormatTableFile(table);

    RestoreCopyDialog dialog(m_copies.List(), QStringLiteral("/dom/jan"), table);
    dialog.show();
    // Visibility and key presses are tested below, and a child widget counts as visible only once
    // its window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.Preview->isVisible());
    // Plain text keeps anything like markup in the summary from being rendered.
    EXPECT_EQ(dialog.Summary->textFormat(), Qt::PlainText);

    // The rows are visited as 0, 1, 0: the return to the first shows that a preview replaces the
    // former one and does not add to it.
    const struct {
        int row;
        std::vector<QStringList> rows;
        QString summary;
    } cases[] = {
        {0,
         {{"0", QString::fromUtf8("Łódź"), "426", "ta sama"},
          {"5", "<b>Tom&Jerry</b>", "123", "inna"},
          {"127", "", "5", "pusta"}},
         // Slots 5, 9 and 127 would change.
         QStringLiteral("Pozycje wypełnione w kopii: 3; do zmiany w tabeli: 3.")},
        {1,
         {{"3", "Tylko", "333", "pusta"}},
         QStringLiteral("Pozycje wypełnione w kopii: 1; do zmiany w tabeli: 4.")},
        {0,
         {{"0", QString::fromUtf8("Łódź"), "426", "ta sama"},
          {"5", "<b>Tom&Jerry</b>", "123", "inna"},
          {"127", "", "5", "pusta"}},
         QStringLiteral("Pozycje wypełnione w kopii: 3; do zmiany w tabeli: 3.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The first Up is pressed with the top row already picked and leaves it there, so the
        // first case checks the preview the dialog opens with.
        QTest::keyClick(dialog.Copies, c.row == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(dialog.Copies->indexOfTopLevelItem(dialog.Copies->currentItem()), c.row);
        EXPECT_EQ(Rows(dialog.Preview), c.rows);
        EXPECT_EQ(dialog.Summary->text(), c.summary);
        EXPECT_TRUE(dialog.RestoreButton()->isEnabled());
    }
    // Browsing the copies must leave the table as it was; only accepting the dialog may lead to a
    // change.
    EXPECT_EQ(storage::FormatTableFile(table), before);
}

TEST_F(RestoreCopyDialogTest, ACopyThatCannotBeReadIsSaidAndCannotBeRestored) {
    m_copies.KeepSent(TableOf({{3, {"Starsza", "3"}}}));
    m_copies.KeepSent(TableOf({{4, {"Nowsza", "4"}}}));
    const std::vector<TableCopy> list = m_copies.List();
    // Removed after listing, so the list still names a file that is gone. Index 1 is the older
    // copy, as the newest comes first.
    fs::remove(fs::u8path(list[1].path));

    const PhoneBookTable table;
    RestoreCopyDialog dialog(list, QStringLiteral("/dom/jan"), table);
    // The unreadable copy is not the one picked at the start, so it must not disable the button
    // yet.
    EXPECT_TRUE(dialog.RestoreButton()->isEnabled());
    dialog.Copies->setCurrentItem(dialog.Copies->topLevelItem(1));
    // Why, in Polish: never the system's English text or its number.
    EXPECT_EQ(dialog.Summary->text(),
              QStringLiteral("Nie można odczytać tej kopii:\n%1 (%2).")
                  .arg(QDir::toNativeSeparators(QString::fromStdString(list[1].path)),
                       QString::fromStdString(
                           phonebook::SystemReasonText(phonebook::SystemReason::NoSuchFile))));
    EXPECT_EQ(dialog.Preview->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.RestoreButton()->isEnabled());
    // Nor by a double click.
    emit dialog.Copies->itemDoubleClicked(dialog.Copies->topLevelItem(1), 0);
    // A dialog not yet finished also has the result Rejected; had the double click accepted it,
    // this would be Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Picking a readable copy again must bring back both the preview and the button, so the
    // failure does not stick.
    dialog.Copies->setCurrentItem(dialog.Copies->topLevelItem(0));
    EXPECT_EQ(dialog.Preview->topLevelItemCount(), 1);
    EXPECT_TRUE(dialog.RestoreButton()->isEnabled());
}

// "Zachowaj kopię teraz" in the window.
class KeepCopyWindowTest : public ::testing::Test {
protected:
    // The data file is written before the window is made, so that the window's table starts with
    // "Stary" in slot 0.
    void SetUp() override {
        WriteFileBytes(m_folder.File("dane.dat"),
                       storage::FormatTableFile(TableOf({{0, {"Stary", "111"}}})));
        m_window = MakeTestWindow(m_boxes);
        // Sends the copies into the temporary folder before any test asks for one.
        m_window->DataFileCopies().SetCopiesRoot(m_folder.File("dane-uzytkownika"));
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        // Later tests compare the whole list of boxes, so the start must have shown none.
        ASSERT_TRUE(m_boxes.shown.empty());
    }

    // Goes through the window's own fields and button, and changes the table but not the data
    // file. Position "1" is slot 1 of the table, counted from 0.
    void Store(const char* position, const char* description, const char* number) {
        m_window->Edit1->setText(QString::fromUtf8(position));
        m_window->Edit2->setText(QString::fromUtf8(description));
        m_window->Edit3->setText(QString::fromUtf8(number));
        m_window->BitBtn1->click();
    }

    // Members are destroyed in reverse order, so the window goes before the message boxes it was
    // given and the folder it works in.
    TemporaryDirectory m_folder;
    RecordingMessageBoxes m_boxes;
    std::unique_ptr<TForm1> m_window;
};

TEST_F(KeepCopyWindowTest, TheEntryStandsBeforeTheRestoreAndTakesNoKey) {
    QList<QAction*> entries;
    for (QAction* action : m_window->Actions().Menu()->actions()) {
        if (!action->isSeparator()) {
            entries << action;
        }
    }
    // Separators were left out, so neighbours here are neighbouring commands; a missing entry
    // gives -1 and stops the test.
    const qsizetype keep = entries.indexOf(m_window->DataFileCopies().KeepCopy);
    ASSERT_GE(keep, 0);
    // If the entry were last, value() would give a null pointer and a plain failure, where
    // indexing would run past the end.
    EXPECT_EQ(entries.value(keep + 1), m_window->DataFileCopies().RestoreCopy);
    EXPECT_EQ(ShownText(m_window->DataFileCopies().KeepCopy),
              QStringLiteral("Zachowaj kopię teraz"));
    EXPECT_TRUE(m_window->DataFileCopies().KeepCopy->shortcuts().isEmpty());
}

TEST_F(KeepCopyWindowTest, AKeptCopyHoldsTheTableAsItIsAndTheFileStaysAsSaved) {
    Store("1", "Niezapisany", "222");
    const std::string table = storage::FormatTableFile(m_window->Table());
    const std::string file = ReadFileBytes(m_folder.File("dane.dat"));
    // If the two were equal, a copy taken from the file instead of the table would pass unnoticed.
    ASSERT_NE(table, file);

    m_window->DataFileCopies().KeepCopy->trigger();
    EXPECT_EQ(m_boxes.shown,
              std::vector<Shown>({{Box::ActionInformation,
                                   "Zachowano kopię tabeli.\nMożna ją przywrócić poleceniem "
                                   "\"Przywróć kopię…\"."}}));
    const std::vector<TableCopy> copies = m_window->DataFileCopies().Copies().List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].kind, storage::CopyKind::OnDemand);
    // The copy has the same bytes as the data file would have if this table were saved.
    EXPECT_EQ(ReadFileBytes(copies[0].path), table);
    EXPECT_EQ(ReadFileBytes(m_folder.File("dane.dat")), file);

    // Asked twice, kept twice, even unchanged.
    m_window->DataFileCopies().KeepCopy->trigger();
    EXPECT_EQ(m_window->DataFileCopies().Copies().List().size(), 2u);
}

TEST_F(KeepCopyWindowTest, ACopyThatCannotBeKeptIsSaidEachTimeItIsAskedFor) {
    const std::string blocked = m_folder.File("plik-zamiast-folderu");
    WriteFileBytes(blocked, "x");
    // The root is now an ordinary file, so no folder for copies can be made under it.
    m_window->DataFileCopies().SetCopiesRoot(blocked);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Each attempt must give a box of its own; without clearing, the second would count the
        // first one's too.
        m_boxes.shown.clear();
        m_window->DataFileCopies().KeepCopy->trigger();
        ASSERT_EQ(m_boxes.shown.size(), 1u);
        EXPECT_EQ(m_boxes.shown[0].kind, Box::ActionError);
        // Only the beginning is compared, as the rest of the text may vary.
        EXPECT_EQ(m_boxes.shown[0].text.rfind("Nie udało się zachować kopii pliku dane.dat", 0), 0u)
            << m_boxes.shown[0].text;
    }
}

TEST_F(KeepCopyWindowTest, TheRestoreShowsTheCopyBeforeTheTableChanges) {
    Store("1", "Do kopii", "222");
    m_window->DataFileCopies().KeepCopy->trigger();
    Store("1", "Potem", "333");
    const std::string before = storage::FormatTableFile(m_window->Table());

    std::vector<QStringList> previewed;
    std::string tableWhileShown;
    // The runner takes the place of the dialog's own loop: it reads the preview and the table
    // while the dialog exists, then answers as if the user had accepted. The cast to a reference
    // throws if another dialog is opened.
    m_window->Dialogs().SetDialogRunner([&](QDialog& dialog) {
        auto& restore = dynamic_cast<RestoreCopyDialog&>(dialog);
        previewed = Rows(restore.Preview);
        tableWhileShown = storage::FormatTableFile(m_window->Table());
        return int(QDialog::Accepted);
    });
    // Drops the message about the kept copy, so the last check concerns the restore alone.
    m_boxes.shown.clear();
    m_window->DataFileCopies().RestoreCopy->trigger();
    // Slot 0 is the same in both, while slot 1 holds "Do kopii" in the copy and "Potem" in the
    // table.
    EXPECT_EQ(previewed, (std::vector<QStringList>{{"0", "Stary", "111", "ta sama"},
                                                   {"1", "Do kopii", "222", "inna"}}));
    EXPECT_EQ(tableWhileShown, before);
    EXPECT_EQ(m_window->Table().GetSlotDescription(1), "Do kopii");
    EXPECT_TRUE(m_boxes.shown.empty());
}

}  // namespace
