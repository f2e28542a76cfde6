// SPDX-License-Identifier: GPL-3.0-or-later
// The order of the kept copies: the clock set back, a time zone changed,
// copies named by earlier versions of the program, names that are taken,
// and programs that keep copies in one folder at the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <atomic>
#include <thread>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/new_file.h"
#include "storage/table_copies.h"
#include "support/temporary_directory.h"

namespace {

using namespace storage;
using phonebook::PhoneBookTable;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Changes the zone of the whole process. The C library is told by tzset to read TZ again; without
// that call local times could go on in the old zone. Zones are written the POSIX way, where the
// sign counts westwards: "CET-1" is an hour ahead of UTC, so 10:00 UTC is 11:00 there.
void SetTimeZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

// 2026-12-24 10:00:00 UTC.
Clock::time_point Start() {
    return Clock::from_time_t(1798106400);
}

// Fills the first `filled` slots and leaves the rest as a new table has them. Table(2) has "Wpis
// 0" with 600100200 in slot 0 and "Wpis 1" with 600100201 in slot 1. The count, and `text` where
// counts could meet, tell the tests which table a copy came from.
PhoneBookTable Table(int filled, const std::string& text = "Wpis") {
    PhoneBookTable table;
    for (int p = 0; p < filled; ++p) {
        table.SetSlotDescription(p, text + " " + std::to_string(p));
        table.SetSlotNumber(p, std::to_string(600100200 + p));
    }
    return table;
}

// The path is UTF-8, so it goes through u8path: a path made straight from the string would be read
// in the local code page on Windows.
std::string NameOf(const TableCopy& copy) {
    return fs::u8path(copy.path).filename().u8string();
}

// Keeps the order of `copies`, so comparing the result with a list of names checks the order as
// well.
std::vector<std::string> Names(const std::vector<TableCopy>& copies) {
    std::vector<std::string> names;
    for (const TableCopy& copy : copies) {
        names.push_back(NameOf(copy));
    }
    return names;
}

// Gives each test a folder of its own and a known time zone. The copies go under m_root, and tests
// stand for several runs of the program by making several TableCopies on that one root.
class TableCopiesOrderTest : public ::testing::Test {
protected:
    void SetUp() override { SetTimeZone("UTC0"); }
    // TZ outlives the test, and a failed ASSERT leaves a test early, so the zone is put back here
    // and not at the end of a test body.
    void TearDown() override { SetTimeZone("UTC0"); }

    // Must stay declared before m_root, whose initializer asks it for a path.
    TemporaryDirectory m_folder;
    const std::string m_root = m_folder.File("kopie");
};

// Two TableCopies on one root play two runs of the program. In the first case the new copy's time
// is earlier than the others' in UTC; in the second only its local time is, 10:01:40 after
// 11:01:39. In both the new copy must head the list, so neither time can decide the order.
TEST_F(TableCopiesOrderTest, ACopyMadeAfterTheClockWentBackIsTheNewest) {
    const struct {
        const char* what;
        const char* zoneBefore;
        const char* zoneAfter;
        std::chrono::seconds clockShift;
        const char* time;  // of the new copy
    } cases[] = {
        {"the clock set back an hour", "UTC0", "UTC0", std::chrono::hours(-1),
         "2026-12-24 09:01:40"},
        // The local time an hour earlier than the copies before it.
        {"the time zone an hour back", "CET-1", "UTC0", std::chrono::seconds(0),
         "2026-12-24 10:01:40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::u8path(m_root));
        SetTimeZone(c.zoneBefore);
        // The clock moves a second each time it is read. With one reading for a copy, the 100
        // copies take 10:00:00 to 10:01:39 UTC and leave `ticks` at 100, from which the expected
        // 10:01:40 and 09:01:40 follow.
        int ticks = 0;
        TableCopies before(m_root, [&ticks] { return Start() + std::chrono::seconds(ticks++); });
        for (int i = 0; i < TableCopies::KeptCopies; ++i) {
            // The number of filled slots, 1 to 100, marks the age of the copy; the check of the
            // order below counts on it.
            ASSERT_TRUE(before.KeepSent(Table(i + 1)));
        }
        // The save below keeps what the data file held before it, so the file gets a content that
        // no sent copy has.
        WriteTableFile(Table(5, "Plik"));

        // The next run of the program, after the change.
        SetTimeZone(c.zoneAfter);
        const Clock::time_point later = Start() + std::chrono::seconds(ticks) + c.clockShift;
        TableCopies after(m_root, [later] { return later; });
        SaveTableKeepingCopy(Table(7), after);
        EXPECT_FALSE(after.TakeFailureMessage());

        const std::vector<TableCopy> list = after.List();
        ASSERT_EQ(list.size(), static_cast<std::size_t>(TableCopies::KeptCopies));
        EXPECT_EQ(list.front().kind, CopyKind::Saved);
        EXPECT_EQ(ReadFileBytes(list.front().path), FormatTableFile(Table(5, "Plik")));
        EXPECT_EQ(list.front().time, c.time);
        // Then the others, newest first; the oldest one went.
        for (std::size_t i = 1; i < list.size(); ++i) {
            // Position 1 has 100 filled slots and position 99 has 2. The table with one slot, the
            // oldest, made room for the copy of the save.
            ASSERT_EQ(list[i].filledSlots, TableCopies::KeptCopies + 1 - static_cast<int>(i))
                << NameOf(list[i]);
        }
    }
}

// Names without a number sort among themselves by their date, newest first, but behind any
// numbered name. Two of them are dated 2027, after the clock's 2026, so an order by date alone
// would put them in front.
TEST_F(TableCopiesOrderTest, CopiesNamedByTheirLocalTimeAloneComeBeforeTheNumberedOnes) {
    TableCopies copies(m_root, [] { return Start(); });
    const std::string folder = copies.FolderFor();
    fs::create_directories(fs::u8path(folder));
    // As earlier versions named them: later dates than the clock says now.
    const struct {
        const char* name;
        int filled;
    } earlier[] = {
        {"2027-06-01_12-00-00.001_wyslana.dat", 3},
        {"2025-01-01_08-00-00.000_przerwana-12.dat", 1},
        {"2027-06-01_12-00-00.000_zapisana.dat", 2},
    };
    // Written out of order, so that the list can't come out right just by the order in which the
    // files were made.
    for (const auto& copy : earlier) {
        WriteFileBytes(folder + "/" + copy.name, FormatTableFile(Table(copy.filled, "Dawny")));
    }
    ASSERT_TRUE(copies.KeepSent(Table(10)));
    ASSERT_TRUE(copies.KeepNow(Table(11)));

    std::vector<TableCopy> list = copies.List();
    EXPECT_EQ(Names(list), (std::vector<std::string>{
                               "00000002_2026-12-24T10-00-00Z_zachowana.dat",
                               "00000001_2026-12-24T10-00-00Z_wyslana.dat",
                               "2027-06-01_12-00-00.001_wyslana.dat",
                               "2027-06-01_12-00-00.000_zapisana.dat",
                               "2025-01-01_08-00-00.000_przerwana-12.dat",
                           }));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[3].time, "2027-06-01 12:00:00");
    EXPECT_EQ(CopyKindText(list[3]), "przed zapisem");
    EXPECT_EQ(CopyKindText(list[4]), "przerwana na pozycji 12");
    EXPECT_EQ(list[2].filledSlots, 3);
    // They are restored as any other.
    PhoneBookTable table = Table(10);
    // The copy fills two slots and the table ten, so the restore must also empty slots 2 to 9, not
    // just write over 0 and 1.
    EXPECT_EQ(RestoreCopy(list[3], table), 10);
    EXPECT_EQ(FormatTableFile(table), FormatTableFile(Table(2, "Dawny")));

    // Beyond the last 100, they are the first to go, oldest first.
    for (int i = 0; i < TableCopies::KeptCopies - 5; ++i) {
        ASSERT_TRUE(copies.KeepSent(Table(1)));
    }
    ASSERT_EQ(copies.List().size(), 100u);
    EXPECT_EQ(NameOf(copies.List().back()), "2025-01-01_08-00-00.000_przerwana-12.dat");
    // Each further copy pushes out one, and the name given here is the oldest left after it. The
    // third push removes the last unnumbered copy, so number 1 becomes the oldest, and the newest
    // is number 100.
    for (const char* oldest :
         {"2027-06-01_12-00-00.000_zapisana.dat", "2027-06-01_12-00-00.001_wyslana.dat",
          "00000001_2026-12-24T10-00-00Z_wyslana.dat"}) {
        ASSERT_TRUE(copies.KeepSent(Table(1)));
        list = copies.List();
        ASSERT_EQ(list.size(), 100u);
        EXPECT_EQ(NameOf(list.back()), oldest);
    }
    EXPECT_EQ(NameOf(list.front()), "00000100_2026-12-24T10-00-00Z_wyslana.dat");
}

// Something other than a copy holds the very name that the first copy would get. The copy must
// take number 2, and the thing in the way must be neither replaced, written through nor listed.
TEST_F(TableCopiesOrderTest, ANameThatIsTakenIsPassedByAndLeftAlone) {
    const std::string name = "00000001_2026-12-24T10-00-00Z_wyslana.dat";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> take;
    } cases[] = {
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }},
#ifndef _WIN32
        // Followed, the link would make a file where it points.
        {"a link to nowhere",
         [](const fs::path& path) { fs::create_symlink("cel-linku.dat", path); }},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::u8path(m_root));
        TableCopies copies(m_root, [] { return Start(); });
        const fs::path folder = fs::u8path(copies.FolderFor());
        fs::create_directories(folder);
        c.take(folder / name);

        ASSERT_TRUE(copies.KeepSent(Table(4)));
        const std::vector<TableCopy> list = copies.List();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(NameOf(list[0]), "00000002_2026-12-24T10-00-00Z_wyslana.dat");
        EXPECT_EQ(ReadFileBytes(list[0].path), FormatTableFile(Table(4)));
        // The link's target is relative, so it is looked up in the folder of the link; a file made
        // through the link would appear here.
        EXPECT_FALSE(fs::exists(folder / "cel-linku.dat"));
        // With an error code the check reports a failure to look at the name as false instead of
        // throwing out of the test.
        std::error_code error;
        EXPECT_FALSE(fs::is_regular_file(folder / name, error));
    }
}

// The hook set by SetBeforeClaim lets the other program in between the reading of the next number
// and its claim. In each case the other copy's name differs from the one about to be made, so an
// exclusive create of the file alone would let both have number 1. The later claimant must move on
// to number 2.
TEST_F(TableCopiesOrderTest, ProgramsThatReadTheSameNextNumberKeepANumberEach) {
    // Another program keeps its copy just after this one read the next
    // number: their names differ by more than the number.
    const struct {
        const char* what;
        std::function<void(const std::string& root)> keepMeanwhile;
        CopyKind kind;  // of the other program's copy
    } cases[] = {
        {"a second later",
         [](const std::string& root) {
             // This object has no hook of its own, so keeping a copy from inside the hook does not
             // call the hook again.
             TableCopies(root, [] { return Start() + std::chrono::seconds(1); }).KeepSent(Table(2));
         },
         CopyKind::Sent},
        {"another kind",
         [](const std::string& root) {
             TableCopies(root, [] { return Start(); }).KeepNow(Table(2));
         },
         CopyKind::OnDemand},
        {"a copy before a save, with its file's time",
         [](const std::string& root) {
             WriteTableFile(Table(3, "Plik"));
             TableCopies(root, [] { return Start(); }).KeepBeforeWrite(FormatTableFile(Table(2)));
         },
         CopyKind::Saved},
        {"an earlier version, which claims no number",
         [](const std::string& root) {
             const std::string folder = TableCopies(root).FolderFor();
             WriteFileBytes(folder + "/00000001_2026-12-24T10-00-05Z_niezapisana.dat",
                            FormatTableFile(Table(2)));
         },
         CopyKind::Unsaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::u8path(m_root));
        // The case of a copy before a save leaves a data file behind, which the next case must not
        // find.
        fs::remove(DataFileName);
        TableCopies copies(m_root, [] { return Start(); });
        // The hook can run more than once, for a further try or for the later KeepSent. The flag
        // is set before the other program acts, so that program keeps a single copy.
        bool other = false;
        copies.SetBeforeClaim([&] {
            if (!other) {
                other = true;
                c.keepMeanwhile(m_root);
            }
        });
        ASSERT_TRUE(copies.KeepSent(Table(1)));

        const std::vector<TableCopy> list = copies.List();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(NameOf(list[0]), "00000002_2026-12-24T10-00-00Z_wyslana.dat");
        EXPECT_EQ(ReadFileBytes(list[0].path), FormatTableFile(Table(1)));
        // Eight digits and the underscore; the rest of the name differs from case to case.
        EXPECT_EQ(NameOf(list[1]).substr(0, 9), "00000001_") << NameOf(list[1]);
        EXPECT_EQ(list[1].kind, c.kind);
        // The next copy is past both.
        ASSERT_TRUE(copies.KeepSent(Table(4)));
        EXPECT_EQ(NameOf(copies.List().front()), "00000003_2026-12-24T10-00-00Z_wyslana.dat");
    }
}

// Each number is claimed by an entry in the folder "numery". The claims have to go along with
// their copies, or that folder would grow with each copy made. After 105 copies, numbers 1 to 5
// are gone and 6 to 105 stay.
TEST_F(TableCopiesOrderTest, TheClaimsOfNumbersGoWithTheCopiesThatWentBeyondTheLast100) {
    TableCopies copies(m_root, [] { return Start(); });
    for (int i = 0; i < TableCopies::KeptCopies + 5; ++i) {
        ASSERT_TRUE(copies.KeepSent(Table(1)));
    }
    std::vector<std::string> claims;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::u8path(copies.FolderFor()) / "numery")) {
        claims.push_back(entry.path().filename().u8string());
    }
    // A directory is read in no set order. The names have equal length, padded with zeros, so
    // sorting them as text sorts them as numbers.
    std::sort(claims.begin(), claims.end());
    ASSERT_EQ(claims.size(), static_cast<std::size_t>(TableCopies::KeptCopies));
    EXPECT_EQ(claims.front(), "00000006");
    EXPECT_EQ(claims.back(), "00000105");
}

// A folder starting at the highest number but one has room for one more copy, and one starting at
// the highest has none. Past the end a copy must be refused with a message, not written under a
// number that the list would not take.
TEST_F(TableCopiesOrderTest, AFolderWhoseNumbersReachedTheHighestTakesNoFurtherCopy) {
    const struct {
        const char* highest;
        std::vector<std::string> listed;  // after two copies were asked for
    } cases[] = {
        {"999999999999999998",
         {"999999999999999999_2026-12-24T10-00-00Z_zachowana.dat",
          "999999999999999998_2026-12-24T09-00-00Z_wyslana.dat"}},
        {"999999999999999999", {"999999999999999999_2026-12-24T09-00-00Z_wyslana.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        fs::remove_all(fs::u8path(m_root));
        TableCopies copies(m_root, [] { return Start(); });
        const std::string folder = copies.FolderFor();
        fs::create_directories(fs::u8path(folder));
        WriteFileBytes(folder + "/" + c.highest + "_2026-12-24T09-00-00Z_wyslana.dat",
                       FormatTableFile(Table(1)));

        // True just in the first case, where two names are expected: the new copy gets the last
        // number. The next call fails in both.
        EXPECT_EQ(copies.KeepNow(Table(2)), c.listed.size() == 2);
        EXPECT_FALSE(copies.KeepNow(Table(3)));
        ASSERT_TRUE(copies.LastFailureMessage());
        EXPECT_EQ(*copies.LastFailureMessage(),
                  "Nie udało się zachować kopii pliku dane.dat w folderze\n" + folder +
                      ":\nnumery kopii doszły do największego możliwego, 999999999999999999");
        // Every copy written is one that is listed, restored and removed in turn.
        EXPECT_EQ(Names(copies.List()), c.listed);
        // Looks at the folder itself, not through List, so that a file written but not listed
        // would show as a difference in the counts. The filter passes over folders, such as the
        // one of the claims.
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(folder))) {
            if (entry.is_regular_file() && entry.path().extension() == ".dat") {
                files.push_back(entry.path().filename().u8string());
            }
        }
        EXPECT_EQ(files.size(), c.listed.size());
    }
}

// CreateNewFile has two ways to fail: false when the name is taken, so that a caller may try
// another, and InOutError when the file can't be made at all.
TEST_F(TableCopiesOrderTest, TheExclusiveCreateNeverReplacesNorFollows) {
    WriteFileBytes("jest.dat", "stara treść");
    EXPECT_TRUE(CreateNewFile("nowy.dat", "treść"));
    EXPECT_EQ(ReadFileBytes("nowy.dat"), "treść");
    EXPECT_FALSE(CreateNewFile("jest.dat", "inna"));
    EXPECT_EQ(ReadFileBytes("jest.dat"), "stara treść");
#ifndef _WIN32
    // Opened by following, the link would lead to jest.dat and change its content; the link itself
    // has to count as a taken name.
    fs::create_symlink("jest.dat", "link.dat");
    EXPECT_FALSE(CreateNewFile("link.dat", "inna"));
    EXPECT_EQ(ReadFileBytes("jest.dat"), "stara treść");
#endif
    // A missing folder is an error, and it is not created on the way.
    EXPECT_THROW(CreateNewFile("nie-ma-folderu/plik.dat", "x"), InOutError);
    EXPECT_FALSE(fs::exists("nie-ma-folderu"));
}

// Runs `save` in `count` programs (POSIX: processes; Windows: threads of
// this one) that all start at the same moment; gives the code each returned
// (0 to 127), or -1 for a program that did not end by itself.
std::vector<int> AllAtOnce(int count, const std::function<int(int)>& save) {
    // Starts at -1, so a program that could not be started, or was ended by a signal, keeps that
    // code without further handling.
    std::vector<int> codes(static_cast<std::size_t>(count), -1);
#ifdef _WIN32
    std::atomic<int> waiting{count};
    std::vector<std::thread> savers;
    for (int i = 0; i < count; ++i) {
        savers.emplace_back([&, i] {
            // Each thread counts itself in and then spins until the last one has, so none begins
            // to save while others are still being created.
            --waiting;
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            // Each thread writes an element of its own and the vector keeps its size, so no lock
            // is needed; the joins below make the codes visible to the caller.
            codes[static_cast<std::size_t>(i)] = save(i);
        });
    }
    for (std::thread& saver : savers) {
        saver.join();
    }
#else
    // The children wait for the end of the pipe, which comes to all of
    // them at once when the parent closes it.
    int start[2];
    if (::pipe(start) != 0) {
        return codes;
    }
    std::vector<pid_t> children(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        // The child first closes its own copy of the writing end. A pipe ends only when no process
        // holds that end open, so a child that kept it would wait for itself for ever. It leaves
        // by _exit, which runs no exit handlers and does not flush stdio, so `save` must flush
        // what it prints.
        if (child == 0) {
            ::close(start[1]);
            char byte;
            // Nothing is ever written to the pipe; the read just blocks until the end of the pipe
            // gives 0.
            while (::read(start[0], &byte, 1) > 0) {
            }
            ::_exit(save(i));
        }
        children[static_cast<std::size_t>(i)] = child;
    }
    ::close(start[0]);
    ::close(start[1]);
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        // A failed fork left -1 here. It must not reach waitpid, for which -1 means any child, and
        // which could then take the status of another one.
        if (children[i] > 0 && ::waitpid(children[i], &status, 0) == children[i] &&
            WIFEXITED(status)) {
            codes[i] = WEXITSTATUS(status);
        }
    }
#endif
    return codes;
}

// Twelve savers share one data file and one folder of copies. Which table each finds in the file
// depends on the race, so the test checks what holds in any order: twelve copies, numbers 1 to 12
// without a gap, and whole tables in them.
TEST_F(TableCopiesOrderTest, TwelveProgramsSavingAtTheSameMomentKeepTwelveCopies) {
    constexpr int kPrograms = 12;
    enum Code { Saved, CopyFailed, WriteFailed };
    // Gives the first saver a file to keep a copy of; without it there would be one copy fewer
    // than there are saves.
    WriteTableFile(Table(0));
    const std::vector<int> codes = AllAtOnce(kPrograms, [this](int i) {
        // One moment on every clock: the names differ by their numbers alone.
        TableCopies copies(m_root, [] { return Start(); });
        int code = Saved;
        try {
            SaveTableKeepingCopy(Table(i + 1), copies);
        } catch (const InOutError& error) {
            std::printf("program %d: the save failed: %s\n", i, error.what());
            code = WriteFailed;
        }
        // Asked after the save whether it threw or not, so a copy that failed is reported even
        // where the write failed too.
        if (const auto failure = copies.TakeFailureMessage()) {
            std::printf("program %d: %s\n", i, failure->c_str());
            code = CopyFailed;
        }
        // In a forked child the text would otherwise be lost when the process leaves by _exit.
        std::fflush(stdout);
        return code;
    });
    // A failed write alone is printed but not counted; each program must have ended by itself and
    // kept its copy.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CopyFailed), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), -1), 0);

    const std::vector<TableCopy> list = TableCopies(m_root).List();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kPrograms));
    std::set<std::string> tables;
    // Thirteen tables are possible: the empty one written at the start and the twelve saved, with
    // 1 to 12 filled slots. Content mixed from two savers would match none of them.
    for (int i = 0; i <= kPrograms; ++i) {
        tables.insert(FormatTableFile(Table(i)));
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(NameOf(list[i]));
        // The newest comes first: i = 0 expects "00000012_", i = 2 "00000010_" and i = 3
        // "00000009_". From i = 3 on the number has one digit, hence the longer padding.
        EXPECT_EQ(NameOf(list[i]).substr(0, 9),
                  (i < 3 ? "000000" : "0000000") + std::to_string(kPrograms - i) + "_");
        EXPECT_EQ(list[i].kind, CopyKind::Saved);
        EXPECT_EQ(tables.count(ReadFileBytes(list[i].path)), 1u) << "a whole table";
    }
#ifdef _WIN32
    // Windows' replace of one file by several savers at once may leave no
    // file at all; that belongs to the replace, and is only shown here.
    if (tables.count(ReadFileBytes(DataFileName)) != 1) {
        std::printf("dane.dat holds no whole table after the saves\n");
    }
#else
    EXPECT_EQ(tables.count(ReadFileBytes(DataFileName)), 1u);
#endif
}

}  // namespace
