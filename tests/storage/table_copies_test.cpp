// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic copies of the data file: when they are written, their
// kinds, the last 100 kept, the list of the restore dialog, restoring one,
// and a copies folder that cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/table_copies.h"
#include "support/temporary_directory.h"

namespace {

using namespace storage;
using phonebook::PhoneBookTable;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Tests the automatic copies with real files under a temporary folder and with a clock that the
// test supplies, so that names, times and order can be compared with exact text. Table(n) builds a
// table with n filled slots, and the filled-slot count of a listed copy then tells which call
// wrote it. Most tests make copies through TableCopies or SaveTableKeepingCopy, read them back
// with List() and compare the bytes on disk. The fixture sets the time zone to UTC before a test
// body runs, as the expected times are written in it.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    // _putenv_s removes a variable that is given an empty value, so null unsets it here as
    // unsetenv does below.
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
#endif
}

// 2026-12-24 10:00:00 UTC, and the copies' times read in UTC.
Clock::time_point Start() {
    return Clock::from_time_t(1798106400);
}

// Dates a file's last write, through the file system's own clock.
void SetLastWritten(const std::string& path, Clock::time_point moment) {
    // C++17 has no conversion between the system clock and the file clock, whose epochs may
    // differ, so the distance from now is carried over instead. The file clock is read second: the
    // date can land a hair late, which still falls within the wanted whole second.
    const auto shift =
        std::chrono::duration_cast<fs::file_time_type::duration>(moment - Clock::now());
    fs::last_write_time(fs::u8path(path), fs::file_time_type::clock::now() + shift);
}

class TableCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before tzset, which reads TZ and makes the C library's local time follow it.
        SetEnvironment("TZ", "UTC");
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

    // A clock that moves on by a second at every copy.
    TableCopies Copies(const std::string& root) {
        // Post-increment: the first reading is 10:00:00, the second 10:00:01. The lambda holds the
        // fixture's `this`, so the returned object must not outlive the test, and all objects made
        // here share one count.
        return TableCopies(root, [this] { return Start() + std::chrono::seconds(m_ticks++); });
    }

    // Equal arguments give equal content, so a test can build the expected table anew instead of
    // keeping it. Table(3) and Table(4) differ in slot 3 alone, "Wpis 3" with 600100203.
    static PhoneBookTable Table(int filled, const std::string& text = "Wpis") {
        PhoneBookTable table;
        for (int p = 0; p < filled; ++p) {
            table.SetSlotDescription(p, text + " " + std::to_string(p));
            table.SetSlotNumber(p, std::to_string(600100200 + p));
        }
        return table;
    }

    // Drops the folder, which differs from run to run. The push_back needs u8string() to give a
    // std::string, as it does in C++17 but not in C++20.
    static std::vector<std::string> Names(const std::vector<TableCopy>& copies) {
        std::vector<std::string> names;
        for (const TableCopy& copy : copies) {
            names.push_back(fs::u8path(copy.path).filename().u8string());
        }
        return names;
    }

    TemporaryDirectory m_folder;
    // Initialised from m_folder, so it has to stay declared after it.
    const std::string m_root = m_folder.File("kopie");
    int m_ticks = 0;
};

TEST_F(TableCopiesTest, ASaveThatChangesTheFileKeepsTheFileAsItWas) {
    TableCopies copies = Copies(m_root);
    // No file yet: nothing to keep.
    SaveTableKeepingCopy(Table(2), copies);
    EXPECT_TRUE(copies.List().empty());
    // The same content again: nothing either.
    SaveTableKeepingCopy(Table(2), copies);
    EXPECT_TRUE(copies.List().empty());

    // Read now, because the save below replaces the file and the copy is to match these bytes.
    const std::string before = ReadFileBytes(DataFileName);
    // 50 hours before 24 December 10:00 is 22 December 08:00, and 15 minutes more make 08:15. A
    // date this far from the copy's own time shows which of the two times ends up in which field.
    SetLastWritten(DataFileName, Start() - std::chrono::hours(50) + std::chrono::minutes(15));
    SaveTableKeepingCopy(Table(5), copies);
    EXPECT_EQ(ReadFileBytes(DataFileName), FormatTableFile(Table(5)));
    const std::vector<TableCopy> list = copies.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, CopyKind::Saved);
    // The two slots of the old content, not the five of the table being saved.
    EXPECT_EQ(list[0].filledSlots, 2);
    // Still the clock's first reading, and the name below has number 1: the two saves that kept
    // nothing used up neither.
    EXPECT_EQ(list[0].time, "2026-12-24 10:00:00");
    EXPECT_EQ(list[0].fileTime, "2026-12-22 08:15:00");
    EXPECT_EQ(Names(list)[0],
              "00000001_2026-12-24T10-00-00Z_stan-2026-12-22T08-15-00Z_zapisana.dat");
    EXPECT_EQ(ReadFileBytes(list[0].path), before);
    EXPECT_EQ(CopyKindText(list[0]), "przed zapisem (stan pliku z 22.12.2026 08:15:00)");
    EXPECT_FALSE(copies.TakeFailureMessage());
}

TEST_F(TableCopiesTest, AFilesContentIsNeverLaterThanTheCopyOfIt) {
    // Both times to the second below: a file written within the copy's
    // second is from that second.
    const struct {
        // In the first case both times have to be cut to the second: rounding 700 ms up would date
        // the file 10:00:01, after its copy. In the second, -400 ms is 09:59:59.600, which must
        // become 09:59:59 and not 10:00:00.
        std::chrono::milliseconds written;  // after Start()
        std::chrono::milliseconds copied;
        const char* fileTime;
        const char* time;
    } cases[] = {
        {std::chrono::milliseconds(700), std::chrono::milliseconds(900), "2026-12-24 10:00:00",
         "2026-12-24 10:00:00"},
        {std::chrono::milliseconds(-400), std::chrono::milliseconds(100), "2026-12-24 09:59:59",
         "2026-12-24 10:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileTime);
        // Clears the copy of the case before, or the list would hold two.
        fs::remove_all(fs::u8path(m_root));
        WriteTableFile(Table(1));
        // Has to follow the write, which sets the time itself.
        SetLastWritten(DataFileName, Start() + c.written);
        TableCopies copies(m_root, [&c] { return Start() + c.copied; });
        SaveTableKeepingCopy(Table(2), copies);
        const std::vector<TableCopy> list = copies.List();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].fileTime, c.fileTime);
        EXPECT_EQ(list[0].time, c.time);
    }
}

#ifndef _WIN32
TEST_F(TableCopiesTest, ADataFileThatIsADeviceIsNotReadForACopy) {
    // Reading /dev/zero would never end.
    fs::create_symlink("/dev/zero", DataFileName);
    TableCopies copies = Copies(m_root);
    // True although nothing is kept: the result tells that nothing failed, not that a copy exists.
    // The one copy listed below comes from KeepIfUnsaved, which keeps the table when the data file
    // cannot be compared with it.
    EXPECT_TRUE(copies.KeepBeforeWrite(FormatTableFile(Table(1))));
    EXPECT_TRUE(copies.KeepIfUnsaved(Table(1)));
    const auto list = copies.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, CopyKind::Unsaved);
}
#endif

TEST_F(TableCopiesTest, TheKindsOfCopiesAndHowTheyAreListed) {
    TableCopies copies = Copies(m_root);
    // The content that both KeepIfUnsaved calls below are measured against.
    WriteTableFile(Table(3));
    EXPECT_TRUE(copies.KeepSent(Table(3)));
    EXPECT_TRUE(copies.KeepInterrupted(Table(4), 57));
    // -1 stands for no position reached, and gives "brak" in the file name where 57 stands above.
    EXPECT_TRUE(copies.KeepInterrupted(Table(1), -1));
    // Closing with the table as the file holds it keeps nothing.
    EXPECT_TRUE(copies.KeepIfUnsaved(Table(3)));
    EXPECT_TRUE(copies.KeepIfUnsaved(Table(6)));
    // Asked for, a copy is kept even of the table that the file holds.
    EXPECT_TRUE(copies.KeepNow(Table(3)));
    EXPECT_EQ(ReadFileBytes(DataFileName), FormatTableFile(Table(3)));  // not written

    const std::vector<TableCopy> list = copies.List();
    // Six calls but five copies. The call that kept nothing took no number and no second, so the
    // table with six slots is number 4 at 10:00:03.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{
                               "00000005_2026-12-24T10-00-04Z_zachowana.dat",
                               "00000004_2026-12-24T10-00-03Z_niezapisana.dat",
                               "00000003_2026-12-24T10-00-02Z_przerwana-brak.dat",
                               "00000002_2026-12-24T10-00-01Z_przerwana-57.dat",
                               "00000001_2026-12-24T10-00-00Z_wyslana.dat",
                           }));
    const struct {
        CopyKind kind;
        // -1 also for the kinds that have no position, so it means "before the first" only
        // together with Interrupted.
        int lastPosition;
        int filled;
        const char* text;
    } expected[] = {
        {CopyKind::OnDemand, -1, 3, "zachowana na żądanie"},
        {CopyKind::Unsaved, -1, 6, "niezapisane zmiany przy zamknięciu"},
        {CopyKind::Interrupted, -1, 1, "przerwana przed pierwszą pozycją"},
        {CopyKind::Interrupted, 57, 4, "przerwana na pozycji 57"},
        {CopyKind::Sent, -1, 3, "wysłana do urządzenia"},
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].kind, expected[i].kind);
        EXPECT_EQ(list[i].lastPosition, expected[i].lastPosition);
        EXPECT_EQ(list[i].filledSlots, expected[i].filled);
        EXPECT_EQ(CopyKindText(list[i]), expected[i].text);
    }
    EXPECT_EQ(ReadFileBytes(list[1].path), FormatTableFile(Table(6)));
}

TEST_F(TableCopiesTest, ClosingWithoutADataFileKeepsATableThatHoldsAnything) {
    TableCopies copies = Copies(m_root);
    // An empty table without a data file has nothing to lose, so no copy is made and the call
    // still succeeds.
    EXPECT_TRUE(copies.KeepIfUnsaved(PhoneBookTable()));
    EXPECT_TRUE(copies.List().empty());
    EXPECT_TRUE(copies.KeepIfUnsaved(Table(1)));
    EXPECT_EQ(copies.List().size(), 1u);
    EXPECT_FALSE(fs::exists(DataFileName));
}

TEST_F(TableCopiesTest, TheLast100AreKeptAndOtherFilesAreLeftAlone) {
    TableCopies copies = Copies(m_root);
    const std::string folder = copies.FolderFor();
    fs::create_directories(fs::u8path(folder));
    WriteFileBytes(folder + "/moja notatka.txt", "nie ruszać");
    // Table i has i filled slots and is copied at second i, so each copy can be told by its count.
    // The remainder changes nothing below 128; it would keep a longer loop within the table's
    // slots.
    for (int i = 0; i < 105; ++i) {
        ASSERT_TRUE(copies.KeepSent(Table(i % 128)));
    }
    const std::vector<TableCopy> list = copies.List();
    ASSERT_EQ(list.size(), 100u);
    // Newest first: the 105 copies hold 0 to 104 slots, and dropping the oldest five leaves 104 at
    // the front and 5 at the back.
    EXPECT_EQ(list.front().filledSlots, 104);
    EXPECT_EQ(list.back().filledSlots, 5);  // copies 0 to 4 are gone
    EXPECT_EQ(list.back().time, "2026-12-24 10:00:05");
    EXPECT_TRUE(fs::exists(fs::u8path(folder + "/moja notatka.txt")));
    // The folder names the table's folder, for whoever looks into it.
    EXPECT_NE(ReadFileBytes(folder + "/folder.txt").find(fs::current_path().filename().u8string()),
              std::string::npos);
}

TEST_F(TableCopiesTest, CopiesOfOneMomentKeepTheirOrder) {
    // The clock stands still, so only the number that begins the name can order the copies.
    TableCopies copies(m_root, [] { return Start(); });
    EXPECT_TRUE(copies.KeepSent(Table(1)));
    EXPECT_TRUE(copies.KeepInterrupted(Table(2), 3));
    EXPECT_TRUE(copies.KeepIfUnsaved(Table(3)));
    EXPECT_EQ(Names(copies.List()), (std::vector<std::string>{
                                        "00000003_2026-12-24T10-00-00Z_niezapisana.dat",
                                        "00000002_2026-12-24T10-00-00Z_przerwana-3.dat",
                                        "00000001_2026-12-24T10-00-00Z_wyslana.dat",
                                    }));
}

TEST_F(TableCopiesTest, EachFolderOfATableHasCopiesOfItsOwn) {
    TableCopies copies = Copies(m_root);
    fs::create_directories("biuro");
    fs::create_directories("dom");
    EXPECT_TRUE(copies.KeepSent(Table(1), "biuro/dane.dat"));
    EXPECT_TRUE(copies.KeepSent(Table(2), "dom/dane.dat"));
    // The absolute path of the file named relatively above, so its copy joins that one: "dom"
    // lists two and "biuro" one.
    EXPECT_TRUE(copies.KeepSent(Table(3), m_folder.File("dom/dane.dat")));
    EXPECT_NE(copies.FolderFor("biuro/dane.dat"), copies.FolderFor("dom/dane.dat"));
    // The same folder, however it is named.
    EXPECT_EQ(copies.FolderFor("dom/dane.dat"), copies.FolderFor("biuro/../dom/dane.dat"));
    EXPECT_EQ(copies.List("biuro/dane.dat").size(), 1u);
    EXPECT_EQ(copies.List("dom/dane.dat").size(), 2u);
    // Without an argument the list is that of the current folder's own data file, for which
    // nothing was copied.
    EXPECT_TRUE(copies.List().empty());
}

TEST_F(TableCopiesTest, RestoringLoadsTheCopyAndMarksTheSlotsThatChange) {
    TableCopies copies = Copies(m_root);
    PhoneBookTable old = Table(3);
    copies.KeepSent(old);
    PhoneBookTable table = Table(3);
    table.ResetTableLabels();
    // Slot 1 gets another text and slot 9, empty in the copy, gets a number: these two slots make
    // the 2 that RestoreCopy returns.
    table.SetSlotDescription(1, "Zmieniony wpis");
    table.SetSlotNumber(9, "5");
    const TableCopy copy = copies.List().front();
    EXPECT_EQ(RestoreCopy(copy, table), 2);
    EXPECT_EQ(FormatTableFile(table), FormatTableFile(old));
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        const bool changed = p == 1 || p == 9;
        // Row p + 1 of the table belongs to slot p, and column 0 holds its label.
        EXPECT_EQ(table.Cell(p + 1, 0),
                  changed ? PhoneBookTable::ChangedLabel(p) : PhoneBookTable::PlainLabel(p));
    }
    // Nothing is saved by a restore.
    EXPECT_FALSE(fs::exists(DataFileName));

    // A copy gone meanwhile: an error, and the table as it was.
    fs::remove(fs::u8path(copy.path));
    // An edit made after the restore, so that a failed restore that cleared or reloaded the table
    // would show.
    table.SetSlotDescription(0, "Po");
    EXPECT_THROW(RestoreCopy(copy, table), InOutError);
    EXPECT_EQ(table.GetSlotDescription(0), "Po");
}

TEST_F(TableCopiesTest, ACopyThatCannotBeWrittenStopsNoSaveAndIsSaidOnce) {
    // A file where the copies' folder should be: no folder can be made.
    WriteFileBytes(m_root, "to nie folder");
    TableCopies copies = Copies(m_root);
    // The save needs a file with other content to replace, otherwise it would have nothing to keep
    // and nothing could fail.
    WriteTableFile(Table(1));
    SaveTableKeepingCopy(Table(2), copies);
    EXPECT_EQ(ReadFileBytes(DataFileName), FormatTableFile(Table(2)));
    // Taking the message also clears it, so the second call below finds none.
    const auto message = copies.TakeFailureMessage();
    ASSERT_TRUE(message);
    // rfind from position 0 can match only at the very start, which makes this a test of the
    // prefix. The folder named after it changes with each run.
    EXPECT_EQ(message->rfind("Nie udało się zachować kopii pliku dane.dat w folderze\n", 0), 0u)
        << *message;
    EXPECT_FALSE(copies.TakeFailureMessage());
    // Failing again is not said again...
    EXPECT_FALSE(copies.KeepSent(Table(3)));
    EXPECT_FALSE(copies.KeepInterrupted(Table(3), 5));
    EXPECT_FALSE(copies.TakeFailureMessage());
    EXPECT_TRUE(copies.List().empty());
    // ...until a copy has been written again.
    fs::remove(fs::u8path(m_root));
    // This success is what ends the silence: the next failure is reported once more.
    EXPECT_TRUE(copies.KeepSent(Table(3)));
    // The root is a folder with a copy in it by now, so it takes remove_all before a file can
    // stand in its place again.
    fs::remove_all(fs::u8path(m_root));
    WriteFileBytes(m_root, "znowu plik");
    EXPECT_FALSE(copies.KeepSent(Table(4)));
    EXPECT_TRUE(copies.TakeFailureMessage());

    // No data folder at all.
    TableCopies nowhere("", [] { return Start(); });
    EXPECT_FALSE(nowhere.KeepSent(Table(1)));
    const auto none = nowhere.TakeFailureMessage();
    ASSERT_TRUE(none);
    EXPECT_EQ(*none,
              "Nie udało się zachować kopii pliku dane.dat:\n"
              "system nie podaje folderu danych użytkownika");
    EXPECT_TRUE(nowhere.List().empty());
}

TEST_F(TableCopiesTest, TheCopiesLiveInTheUsersDataFolder) {
#ifdef _WIN32
    SetEnvironment("LOCALAPPDATA", "C:\\Users\\jan\\AppData\\Local");
    EXPECT_EQ(DefaultCopiesRoot(), "C:\\Users\\jan\\AppData\\Local\\Programator\\kopie");
#else
    const char* home = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // changed.
    const std::string savedHome = home == nullptr ? "" : home;
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string savedData = data == nullptr ? "" : data;
    SetEnvironment("HOME", "/home/jan");
    // Without XDG_DATA_HOME the folder is derived from HOME, as the XDG rules have it.
    SetEnvironment("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DefaultCopiesRoot(), "/home/jan/.local/share/programator/kopie");
    SetEnvironment("XDG_DATA_HOME", "/srv/dane");
    EXPECT_EQ(DefaultCopiesRoot(), "/srv/dane/programator/kopie");
    SetEnvironment("XDG_DATA_HOME", "wzgledna");  // relative: not to be used
    EXPECT_EQ(DefaultCopiesRoot(), "/home/jan/.local/share/programator/kopie");
    SetEnvironment("HOME", nullptr);
    SetEnvironment("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DefaultCopiesRoot(), "");
    // Puts the environment back for the tests that run later in this process.
    SetEnvironment("HOME", savedHome.empty() ? nullptr : savedHome.c_str());
    SetEnvironment("XDG_DATA_HOME", savedData.empty() ? nullptr : savedData.c_str());
#endif
}

}  // namespace
