// SPDX-License-Identifier: GPL-3.0-or-later
// The save and the load on Windows: error codes, the read-only attribute, a
// save cut off anywhere, files that other handles hold, UTF-8 names.
#include <windows.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "support/data_file_support.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace data_file_support;

// No file in the folder but dane.dat.
const std::vector<std::string> kNothing;

// Four codes have a text of their own, and the last two show the fallback, "I/O error " and the
// number: ERROR_SHARING_VIOLATION is 32 and ERROR_DISK_FULL is 112.
TEST(WindowsInOutErrorTest, MessagesFollowWindowsErrorCodes) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "File not found"},
        {ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
        {ERROR_ACCESS_DENIED, "File access denied"},
        {ERROR_SHARING_VIOLATION, "I/O error 32"},
        {ERROR_DISK_FULL, "I/O error 112"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(InOutError(c.code).what(), std::string(c.message));
        EXPECT_EQ(InOutError(c.code).ErrorCode(), c.code);
    }
}

// On failure the result is INVALID_FILE_ATTRIBUTES, which has every bit set, so a test of a single
// bit says something only if the file is known to exist. The narrow path is converted with the
// process's code page, not as UTF-8, so pass plain ASCII names.
DWORD AttributesOf(const std::string& path) {
    return ::GetFileAttributesW(std::filesystem::path(path).wstring().c_str());
}

bool SetAttributes(const std::string& path, DWORD attributes) {
    return ::SetFileAttributesW(std::filesystem::path(path).wstring().c_str(), attributes) != 0;
}

// A handle on dane.dat that another program holds while the program loads or
// saves, with the sharing it allows.
class HeldFile {
public:
    // OPEN_EXISTING never creates the file, and a refused open leaves INVALID_HANDLE_VALUE for
    // held() to report. The sharing limits what other handles may do until this one closes; the
    // open itself also fails if a handle already there does not share the access asked for.
    HeldFile(const std::string& path, DWORD access, DWORD sharing)
        : m_handle(::CreateFileW(std::filesystem::path(path).wstring().c_str(), access, sharing,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_handle);
        }
    }
    // A copy would close the same handle twice.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// The data file's save and load on Windows' own file system.
class WindowsReplaceTest : public DataFileTest {};

TEST_F(WindowsReplaceTest, ReadOnlyFileLoadsButRefusesTheSaveAndStaysAsItWas) {
    // The expected bytes are kept apart from the table, which the test changes before it saves.
    const std::string old = "Dom\r\n0123\r\n";
    WriteFileBytes("dane.dat", old);
    ASSERT_TRUE(SetAttributes("dane.dat", FILE_ATTRIBUTE_READONLY));
    LoadTable(m_table);
    EXPECT_EQ(m_table.GetSlotDescription(0), "Dom");

    // Makes the table differ from the file, so a save that got through would show in the bytes.
    m_table.SetSlotDescription(1, "Praca");
    // The code is only stored here, because the attributes must be read as the save left them
    // before the next step clears them.
    const int code = ErrorCodeOf([&] { WriteTableFile(m_table); });
    const DWORD attributes = AttributesOf("dane.dat");
    // Windows refuses to delete a read-only file, so the attribute goes before the checks and the
    // folder can be emptied however they turn out.
    SetAttributes("dane.dat", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(InOutErrorMessage(code), "File access denied");
    EXPECT_EQ(ReadFileBytes("dane.dat"), old);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "still read-only";
    EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
}

TEST_F(WindowsReplaceTest, SaveCutOffAtAnyByteKeepsTheOldFileWholeAndLeavesNothingBehind) {
    FillTable(m_table, "old");
    WriteTableFile(m_table);
    const std::string old = ReadFileBytes("dane.dat");
    FillTable(m_table, "new");
    // The length of the new content bounds the loop: the last round fails at size - 1, one byte
    // short of a complete file.
    const std::size_t size = FormatTableFile(m_table).size();

    for (std::size_t failAt = 0; failAt < size; ++failAt) {
        SCOPED_TRACE(failAt);
        std::size_t written = 0;
        FileWriteCalls calls = FileWriteCalls::System();
        // The replaced write forwards to this untouched copy; going through `calls` would make it
        // call itself.
        const FileWriteCalls system = FileWriteCalls::System();
        // Stands in for a disk that fills up after failAt bytes. If each write completes, failAt =
        // 250 gives chunks of 100, 100 and 50 bytes, and the next call fails. A short count is no
        // error, so the save has to go on with the rest.
        calls.write = [&](NativeFile file, const void* data, std::size_t count) -> std::int64_t {
            if (written >= failAt) {
                ::SetLastError(ERROR_DISK_FULL);
                return -1;
            }
            // Partial writes, a few bytes at a time, up to the failing byte.
            const std::size_t chunk = std::min({count, failAt - written, std::size_t{100}});
            const std::int64_t done = system.write(file, data, chunk);
            // A failed write returns -1, which would become a huge unsigned number if it were
            // added as it is.
            written += static_cast<std::size_t>(std::max<std::int64_t>(done, 0));
            return done;
        };
        // The assertions stop at the first failing byte, which the trace names, instead of
        // repeating the failure for each one after it.
        ASSERT_EQ(MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); }), "I/O error 112");
        ASSERT_EQ(ReadFileBytes("dane.dat"), old);
        ASSERT_EQ(LeftoverFiles(m_directory.path()), kNothing);
    }
    // A failed save leaves the table in memory as it was, with the new texts still there to be
    // saved again.
    EXPECT_EQ(m_table.GetSlotDescription(0), "newopis0");
}

TEST_F(WindowsReplaceTest, FailedFlushToDiskKeepsTheOldFile) {
    WriteFileBytes("dane.dat", "old\r\n");
    FileWriteCalls calls = FileWriteCalls::System();
    // The writes themselves go through the system, so the new content is already written when this
    // fails. The old file survives only if the flush comes before the replacement.
    // ERROR_WRITE_FAULT is 29, the number in the expected message.
    calls.flush = [](NativeFile) {
        ::SetLastError(ERROR_WRITE_FAULT);
        return -1;
    };
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); }), "I/O error 29");
    EXPECT_EQ(ReadFileBytes("dane.dat"), "old\r\n");
    EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
}

// The child of the test below: saves in the folder it is given and kills
// its own process in the middle of writing. Skipped when run on its own.
TEST(KilledSaveChild, SavesUntilItIsKilled) {
    const char* folder = std::getenv("PROGRAMATOR_TEST_KILLED_SAVE_FOLDER");
    if (folder == nullptr) {
        GTEST_SKIP() << "run by ASaveKilledWhileWritingLeavesTheOldFileAndNothingBeside";
    }
    // This test has no fixture to choose its folder, and the save below uses a relative name.
    std::filesystem::current_path(folder);
    PhoneBookTable table;
    FillTable(table, "new");
    FileWriteCalls calls = FileWriteCalls::System();
    const FileWriteCalls system = FileWriteCalls::System();
    // TerminateProcess runs no destructors, so the save gets no chance to clean up after the bytes
    // just written. The exit code 7 tells the parent that the process ended here: a test run that
    // finishes returns 0 or 1.
    calls.write = [&](NativeFile file, const void* data, std::size_t) -> std::int64_t {
        (void)system.write(file, data, 100);
        ::TerminateProcess(::GetCurrentProcess(), 7);
        return -1;
    };
    WriteTableFile(table, "dane.dat", calls);
}

TEST_F(WindowsReplaceTest, ASaveKilledWhileWritingLeavesTheOldFileAndNothingBeside) {
    FillTable(m_table, "old");
    WriteTableFile(m_table);
    const std::string old = ReadFileBytes("dane.dat");

    wchar_t self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // The quotes keep a program path with spaces in one piece. The filter makes the new process
    // run the child test and nothing else.
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --gtest_filter=KilledSaveChild.SavesUntilItIsKilled";
    // TRUE makes the handle inheritable; without it the child could not use it as its standard
    // input and output.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The child's own test report goes to NUL and stays out of this run's output.
    const HANDLE nothing =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherited, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nothing, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nothing;
    PROCESS_INFORMATION child{};
    ::SetEnvironmentVariableW(L"PROGRAMATOR_TEST_KILLED_SAVE_FOLDER",
                              std::filesystem::path(m_directory.path()).wstring().c_str());
    // Without an environment block of its own the child gets this process's variables as they are
    // at this call, so the folder is set before it and taken away straight after. CreateProcessW
    // may write into the command line, hence the mutable buffer. Inheriting handles must be on for
    // the standard handles to reach the child.
    const bool started = ::CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &child) != 0;
    ::SetEnvironmentVariableW(L"PROGRAMATOR_TEST_KILLED_SAVE_FOLDER", nullptr);
    ::CloseHandle(nothing);
    // Checked only after the variable and the NUL handle are cleaned up, since a failed assertion
    // leaves the test at once.
    ASSERT_TRUE(started);
    // The time limit keeps a child that hangs from blocking the whole run; the wait then returns
    // WAIT_TIMEOUT and the assertion on it fails.
    const DWORD waited = ::WaitForSingleObject(child.hProcess, 30000);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(child.hProcess, &exitCode);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    ASSERT_EQ(exitCode, 7u) << "the save was not killed while it wrote";

    EXPECT_EQ(ReadFileBytes("dane.dat"), old);
    // The killed process could remove nothing itself, so the new file has to disappear with it.
    EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
}

// Gives the file a last write time `minutes` ago.
bool WrittenMinutesAgo(const std::string& path, int minutes) {
    const HANDLE file =
        ::CreateFileW(std::filesystem::path(path).wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10000000;
    FILETIME then{time.LowPart, time.HighPart};
    const bool set = ::SetFileTime(file, nullptr, nullptr, &then) != 0;
    ::CloseHandle(file);
    return set;
}

TEST_F(WindowsReplaceTest, ASaveRemovesNewFilesThatCutOffSavesLeftButNoneThatIsHeld) {
    WriteFileBytes("dane.dat", "old\r\n");
    // Left by a save killed after its file was complete, an hour ago.
    const std::string left = ".dane.dat.00001f2a0c3b.tmp";
    WriteFileBytes(left, "new\r\n");
    ASSERT_TRUE(WrittenMinutesAgo(left, 60));
    // A save in progress, elsewhere, holds its own.
    const std::string held = ".dane.dat.00002b1c0d4e.tmp";
    WriteFileBytes(held, "other\r\n");
    ASSERT_TRUE(WrittenMinutesAgo(held, 60));
    HeldFile saving(held, GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(saving.held());
    // Another save's new file, complete and closed a moment before it takes
    // dane.dat's place: nobody holds it, and it is not a leftover yet.
    const std::string closing = ".dane.dat.00003c2d1e5f.tmp";
    WriteFileBytes(closing, "another\r\n");
    // Not named as the program names its new files.
    const std::vector<std::string> others = {".dane.dat.tmp", ".dane.dat.00001f2a0c3.tmp",
                                             "dane.dat.00001f2a0c3b.tmp",
                                             ".dane.dat.00001f2a0c3g.tmp"};
    for (const std::string& other : others) {
        WriteFileBytes(other, "x");
    }

    WriteTableFile(m_table);

    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
    std::vector<std::string> expected = others;
    expected.push_back(held);
    expected.push_back(closing);
    std::vector<std::string> remaining = LeftoverFiles(m_directory.path());
    std::sort(expected.begin(), expected.end());
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, expected);
}

TEST_F(WindowsReplaceTest, SavesAtOnceInOneFolderNeverLoseTheFile) {
    // Copies of the program, or the program and its command line, saving
    // the same dane.dat at the same moment: a save may fail, but once they
    // are done dane.dat is one whole table, and nothing beside it is a part
    // of one. The saves start together, round after round, and each
    // round's end is looked at: a later round could make a lost file anew.
    constexpr std::size_t kSavers = 8;
    constexpr int kRounds = 60;
    std::vector<PhoneBookTable> tables(kSavers);
    std::vector<std::string> contents;
    for (std::size_t saver = 0; saver < kSavers; ++saver) {
        FillTable(tables[saver], "saver " + std::to_string(saver));
        contents.push_back(FormatTableFile(tables[saver]));
    }
    WriteTableFile(tables[0]);
    int total = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::atomic<bool> go{false};
        std::atomic<int> succeeded{0};
        std::vector<std::thread> savers;
        for (std::size_t saver = 0; saver < kSavers; ++saver) {
            savers.emplace_back([&, saver] {
                while (!go) {
                    std::this_thread::yield();
                }
                try {
                    WriteTableFile(tables[saver]);
                    ++succeeded;
                } catch (const InOutError&) {
                    // Another save held the file at that moment.
                }
            });
        }
        go = true;
        for (std::thread& saver : savers) {
            saver.join();
        }
        total += succeeded;
        ASSERT_TRUE(std::filesystem::exists("dane.dat")) << "dane.dat is gone";
        ASSERT_NE(std::find(contents.begin(), contents.end(), ReadFileBytes("dane.dat")),
                  contents.end());
    }

    EXPECT_GT(total, 0);
    // A save whose file could not take dane.dat's place at that moment
    // keeps it beside dane.dat, whole; wine's ReplaceFileW, which moves
    // the old file away first, leaves its own empty "rf....tmp" when it
    // finds nothing to move.
    for (const std::string& name : LeftoverFiles(m_directory.path())) {
        SCOPED_TRACE(name);
        const std::string content = ReadFileBytes(name);
        if (name.rfind("rf", 0) == 0 && content.empty()) {
            continue;
        }
        EXPECT_EQ(name.rfind(".dane.dat.", 0), 0u);
        EXPECT_NE(std::find(contents.begin(), contents.end(), content), contents.end());
    }
}

// A table with texts in every part of Windows-1250 the slots may hold.
void FillPolishTable(PhoneBookTable& table) {
    FillTable(table, "x");
    // The "d" is written as \x64 because a hexadecimal escape runs on over every hexadecimal
    // digit: "\xF3d" would be read as one escape.
    table.SetSlotDescription(0, "\xA3\xF3\x64\xBC \xA5\xB9\x8C\x9C");
    table.SetSlotDescription(127, std::string(16, '\xFF'));
    // An empty cell must come back empty and must not shift the cells after it.
    table.SetSlotNumber(5, "");
}

TEST_F(WindowsReplaceTest, SaveThenLoadGivesTheSameBytesAndCellsBackWithOrWithoutAnOldFile) {
    for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "over an old file" : "no old file");
        // The second round would otherwise start with the file that the first one saved; removing
        // a file that is not there is no error.
        std::filesystem::remove("dane.dat");
        if (oldFile) {
            WriteFileBytes("dane.dat", std::string(10000, 'o'));
        }
        PhoneBookTable saved;
        FillPolishTable(saved);
        WriteTableFile(saved);
        EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(saved));

        // A fresh table, so that equal cells can only have come from the file.
        PhoneBookTable loaded;
        LoadTable(loaded);
        EXPECT_EQ(CellsInFileOrder(loaded), CellsInFileOrder(saved));
        EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
    }
}

TEST_F(WindowsReplaceTest, TheSaveKeepsTheOldFilesAttributes) {
    WriteFileBytes("dane.dat", "old\r\n");
    ASSERT_TRUE(SetAttributes("dane.dat", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const DWORD before = AttributesOf("dane.dat");
    // Where the attribute did not take hold, its absence after the save would prove nothing.
    if ((before & FILE_ATTRIBUTE_HIDDEN) == 0) {
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    }
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
    EXPECT_NE(AttributesOf("dane.dat") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(WindowsReplaceTest, AFolderNamedDaneDatIsAccessDeniedBothWaysAndStaysAFolder) {
    std::filesystem::create_directory("dane.dat");
    FillTable(m_table, "keep");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table); }), "File access denied");
    // The load that failed must leave the table's earlier texts untouched.
    EXPECT_EQ(m_table.GetSlotDescription(0), "keepopis0");
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table); }), "File access denied");
    EXPECT_TRUE(std::filesystem::is_directory("dane.dat"));
    EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
}

TEST_F(WindowsReplaceTest, AFolderThatIsNotThereIsAnInvalidFilename) {
    // A missing folder is ERROR_PATH_NOT_FOUND, which has a different message from a missing file
    // in a folder that exists.
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, "missing\\dane.dat"); }), "Invalid filename");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table, "missing\\dane.dat"); }), "Invalid filename");
    EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
}

TEST_F(WindowsReplaceTest, NamesAreUtf8) {
    // "książka.dat" in UTF-8; the system must see the Polish letters.
    const std::string name =
        "ksi\xC4\x85\xC5\xBC"
        "ka.dat";
    m_table.SetSlotDescription(0, "Dom");
    WriteTableFile(m_table, name);
    // The wide name bypasses every code page: U+0105 is C4 85 and U+017C is C5 BC in UTF-8. A save
    // that took the bytes for another encoding would have made a file of another name.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(L"ksi\u0105\u017Cka.dat")));
    PhoneBookTable loaded;
    LoadTable(loaded, name);
    EXPECT_EQ(loaded.GetSlotDescription(0), "Dom");

    // C4 opens a two-byte sequence, but "k" cannot continue it. The name must be refused, not
    // changed into some other name with a substitute letter.
    EXPECT_EQ(ErrorCodeOf([&] { LoadTable(loaded, "ksi\xC4ka.dat"); }),
              ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(WindowsReplaceTest, AFileHeldWithoutSharingItsDeletionRefusesTheSaveAndStaysAsItWas) {
    // Another copy of the program loading the file holds it as the first
    // case does.
    const struct {
        const char* what;
        DWORD access;
        DWORD sharing;
    } cases[] = {
        {"read, shared for reading", GENERIC_READ, FILE_SHARE_READ},
        {"written, not shared", GENERIC_WRITE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("dane.dat", "old\r\n");
        std::string message;
        {
            // The handle must close before the bytes are checked, since the second case shares
            // nothing and would refuse the reading too.
            HeldFile other("dane.dat", c.access, c.sharing);
            ASSERT_TRUE(other.held());
            message = MessageOf([&] { WriteTableFile(m_table); });
        }
        std::cout << "  held " << c.what << ": "
                  << (message.empty() ? "replaced" : "refused, " + message) << "\n";
        // Only the refusal is required; which message it carries goes to the output above.
        EXPECT_NE(message, "") << "replaced a file held without FILE_SHARE_DELETE";
        EXPECT_EQ(ReadFileBytes("dane.dat"), "old\r\n");
        EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
    }
}

TEST_F(WindowsReplaceTest, AFileHeldSharedForWritingButNotDeletionIsWrittenInPlace) {
    // A program that lets others write the file but not delete it keeps
    // ReplaceFileW from taking it away; a program that creates the file
    // anew could still write it, and so does the save, through the file
    // itself.
    const struct {
        const char* what;
        DWORD access;
    } cases[] = {
        {"read", GENERIC_READ},
        {"read and written", GENERIC_READ | GENERIC_WRITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("dane.dat", std::string(3000, 'o'));
        // Gives each case its own content, so the second cannot pass on what the first one saved.
        m_table.SetSlotDescription(0, c.what);
        std::string message;
        {
            HeldFile other("dane.dat", c.access, FILE_SHARE_READ | FILE_SHARE_WRITE);
            ASSERT_TRUE(other.held());
            message = MessageOf([&] { WriteTableFile(m_table); });
        }
        EXPECT_EQ(message, "");
        // Equality of the whole file also shows that nothing of the 3000 old bytes is left behind
        // the new content.
        EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
        EXPECT_EQ(LeftoverFiles(m_directory.path()), kNothing);
    }
}

TEST_F(WindowsReplaceTest, AFileHeldWithFullSharingIsReplaced) {
    WriteFileBytes("dane.dat", "old\r\n");
    // Stays open through the save and the check, so the new content must be readable under the
    // name while the old file is still held.
    HeldFile other("dane.dat", GENERIC_READ,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(other.held());
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
}

TEST_F(WindowsReplaceTest, WhileTheLoadReadsTheFileNobodyMayWriteIt) {
    WriteFileBytes("dane.dat", "Dom\r\n");
    InputFile reading("dane.dat");
    // This handle shares both reading and writing, so the refusal comes from what the load's own
    // handle allows.
    HeldFile writer("dane.dat", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_FALSE(writer.held());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Sharing is checked both ways: this open, which shares reading only, succeeds because the
    // load's handle asks for no write access.
    HeldFile reader("dane.dat", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_TRUE(reader.held()) << "others may still read it";
}

}  // namespace
