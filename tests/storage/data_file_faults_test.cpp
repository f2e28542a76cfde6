// SPDX-License-Identifier: GPL-3.0-or-later
// The data file under conditions that a hand-edited file or a failing disk
// bring: huge files, files the user may not read, saves cut off at any byte.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "support/data_file_support.h"
#include "support/pseudo_terminal_port.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;
using data_file_support::LeftoverFiles;

std::string CrLfLines(int count, const std::string& prefix) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += prefix + std::to_string(i) + "\r\n";
    }
    return bytes;
}

class DataFileFaultsTest : public ::testing::Test {
protected:
    TemporaryDirectory m_directory;
    PhoneBookTable m_table;
};

TEST_F(DataFileFaultsTest, AFifteenMegabyteLineIsOneDescription) {
    const std::string line(15 * 1024 * 1024, 'x');
    WriteFileBytes("dane.dat", line + "\r\n123\r\n");

    LoadTable(m_table);

    EXPECT_EQ(m_table.GetSlotDescription(0).size(), line.size());
    EXPECT_TRUE(m_table.GetSlotDescription(0) == line);
    EXPECT_EQ(m_table.GetSlotNumber(0), "123");
    EXPECT_EQ(m_table.GetSlotDescription(1), "");
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat").size(), line.size() + 3 + 512);
}

TEST_F(DataFileFaultsTest, AFileThatDoesNotEndWithinSixteenMegabytesFailsTheLoadSoon) {
    // A sparse file of 1 GiB reads as zeros without end, as /dev/zero does;
    // a file of one line longer than the bound; the lines beyond the 256th
    // of a long file are never read, and do not count.
    {
        const int fd = ::open("sparse.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
        ::close(fd);
    }
    WriteFileBytes("long-line.dat", std::string(MaxTableFileBytes + 1, 'x'));
    WriteFileBytes("long-tail.dat", CrLfLines(256, "l") + std::string(MaxTableFileBytes, 'x'));
    const std::string tooLarge = "Plik dane.dat jest za duży na tabelę: ponad 16 MB";
    const struct {
        const char* what;
        const char* target;
        const char* message;
    } cases[] = {
        {"one line of 16 MiB and a byte", "long-line.dat", tooLarge.c_str()},
        {"256 lines and then 16 MiB", "long-tail.dat", ""},
        {"a sparse file of 1 GiB", "sparse.dat", tooLarge.c_str()},
        {"/dev/zero", "/dev/zero", tooLarge.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("dane.dat");
        std::filesystem::create_symlink(c.target, "dane.dat");
        PhoneBookTable table;
        table.SetSlotDescription(0, "kept");
        const auto start = std::chrono::steady_clock::now();
        std::string message;
        try {
            LoadTable(table);
        } catch (const InOutError& error) {
            message = error.what();
            EXPECT_EQ(error.ErrorCode(), EFBIG);
        }
        ASSERT_EQ(message, c.message);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (!message.empty()) {
            EXPECT_EQ(table.GetSlotDescription(0), "kept") << "the line that failed is not stored";
        }
    }
}

TEST_F(DataFileFaultsTest, AMillionShortLinesFillTheFirst256Cells) {
    WriteFileBytes("dane.dat", CrLfLines(1000000, "l"));

    LoadTable(m_table);

    EXPECT_EQ(m_table.GetSlotDescription(0), "l0");
    EXPECT_EQ(m_table.GetSlotNumber(0), "l1");
    EXPECT_EQ(m_table.GetSlotDescription(127), "l254");
    EXPECT_EQ(m_table.GetSlotNumber(127), "l255");
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat"), CrLfLines(256, "l"));
}

// Runs `action` in a child process as the unprivileged user "nobody", a
// member of `groups` only, so that mode bits count also when the tests run
// as root; returns the I/O error code it raised, 0 for none, or -1 when the
// child could not run.
int ErrorCodeAsAnotherUser(const std::function<void()>& action,
                           const std::vector<gid_t>& groups = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                                 ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(255);
        }
        try {
            action();
        } catch (const InOutError& error) {
            ::_exit(error.ErrorCode() & 0xFF);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST_F(DataFileFaultsTest, AFileTheUserMayNotReadIsAccessDeniedAndChangesNothing) {
    WriteFileBytes("dane.dat", "Dom\r\n0123\r\n");
    ASSERT_EQ(::chmod("dane.dat", 0), 0);
    ASSERT_EQ(::chmod(m_directory.path().c_str(), 0755), 0);
    m_table.SetSlotDescription(0, "kept");

    const int code = ErrorCodeAsAnotherUser([this] {
        LoadTable(m_table);
        if (m_table.GetSlotDescription(0) != "kept") {
            ::_exit(254);
        }
    });
    if (code == -1) {
        GTEST_SKIP() << "cannot run a child process as another user here";
    }
    EXPECT_EQ(code, EACCES);
    EXPECT_EQ(InOutErrorMessage(code), "File access denied");
    ::chmod("dane.dat", 0644);
    EXPECT_EQ(ReadFileBytes("dane.dat"), "Dom\r\n0123\r\n");
}

TEST_F(DataFileFaultsTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // The file may be written, its folder not: no new file can take its
    // place, so the save writes into the file itself, which keeps its owner,
    // its group and its mode.
    WriteFileBytes("dane.dat", "Dom\r\n0123\r\n");
    ASSERT_EQ(::chmod("dane.dat", 0666), 0);
    ASSERT_EQ(::chmod(m_directory.path().c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat("dane.dat", &before), 0);
    m_table.SetSlotDescription(0, "nowy");

    const int code = ErrorCodeAsAnotherUser([this] {
        WriteTableFile(m_table);
        ::_exit(0);
    });
    ::chmod(m_directory.path().c_str(), 0755);
    if (code == -1) {
        GTEST_SKIP() << "cannot run a child process as another user here";
    }
    EXPECT_EQ(code, 0) << InOutErrorMessage(code);
    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
    struct stat after {};
    ASSERT_EQ(::stat("dane.dat", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

TEST_F(DataFileFaultsTest, AnUnreadFileThatOnlyAnInPlaceWriteCouldSaveIsLeftAsItWas) {
    // The file cannot be kept by a name in a folder that takes no new file:
    // a save after a failed load would write over it, so it is refused.
    const std::string book = "Dom\r\n0123\r\n";
    WriteFileBytes("dane.dat", book);
    ASSERT_EQ(::chmod("dane.dat", 0666), 0);
    ASSERT_EQ(::chmod(m_directory.path().c_str(), 0555), 0);

    const int code = ErrorCodeAsAnotherUser([] {
        FileReadCalls failing{[](int, void*, size_t) -> std::int64_t {
            errno = EIO;
            return -1;
        }};
        DataFile file("dane.dat", FileWriteCalls::System(), failing);
        PhoneBookTable table;
        try {
            file.Load(table);
        } catch (const InOutError&) {
        }
        file.Save(table);
    });
    ::chmod(m_directory.path().c_str(), 0755);
    if (code == -1) {
        GTEST_SKIP() << "cannot run a child process as another user here";
    }
    EXPECT_EQ(code, EACCES);
    EXPECT_EQ(ReadFileBytes("dane.dat"), book);
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

TEST_F(DataFileFaultsTest, ASaveByAMemberOfTheFilesGroupKeepsGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the file to a group";
    }
    constexpr gid_t kSharedGroup = 4242;
    WriteFileBytes("dane.dat", "Dom\r\n0123\r\n");
    ASSERT_EQ(::chown("dane.dat", 0, kSharedGroup), 0);
    ASSERT_EQ(::chmod("dane.dat", 0664), 0);
    ASSERT_EQ(::chmod(m_directory.path().c_str(), 0777), 0);
    m_table.SetSlotDescription(0, "nowy");

    const int code = ErrorCodeAsAnotherUser([this] { WriteTableFile(m_table); }, {kSharedGroup});
    ASSERT_EQ(code, 0);

    struct stat saved {};
    ASSERT_EQ(::stat("dane.dat", &saved), 0);
    EXPECT_EQ(saved.st_gid, kSharedGroup);
    EXPECT_EQ(saved.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadFileBytes("dane.dat").substr(0, 6), "nowy\r\n");
}

TEST_F(DataFileFaultsTest, APipeThatNobodyReadsFailsTheSaveAtOnce) {
    ASSERT_EQ(::mkfifo("dane.dat", 0644), 0);
    try {
        WriteTableFile(m_table);
        ADD_FAILURE() << "the save did not fail";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.ErrorCode(), ENXIO);
    }
}

// What a save in a child process came to: the error code it raised (0 for
// none), and how long it took.
struct ChildSave {
    enum class End { Exited, Signalled, StillBlocked } end;
    int code;  // the error code, or the signal
    double seconds;
};

// Saves `table` in a child process, which does not keep the descriptor
// `notInTheChild`, and while it lasts lets `meanwhile` run now and then
// (false when it has nothing more to do). A save still going after
// `patience` is killed.
ChildSave SaveInAChild(const PhoneBookTable& table, const std::function<bool()>& meanwhile,
                       int notInTheChild = -1,
                       std::chrono::seconds patience = std::chrono::seconds(6)) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t saver = ::fork();
    if (saver == 0) {
        if (notInTheChild >= 0) {
            ::close(notInTheChild);
        }
        try {
            WriteTableFile(table);
        } catch (const InOutError& error) {
            ::_exit(error.ErrorCode() & 0xFF);
        }
        ::_exit(0);
    }
    bool busy = true;
    int status = 0;
    while (::waitpid(saver, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > patience) {
            ::kill(saver, SIGKILL);
            ::waitpid(saver, &status, 0);
            return {ChildSave::End::StillBlocked, 0, 0};
        }
        busy = busy && meanwhile();
        if (!busy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFSIGNALED(status)) {
        return {ChildSave::End::Signalled, WTERMSIG(status), seconds};
    }
    return {ChildSave::End::Exited, WEXITSTATUS(status), seconds};
}

std::string Ending(const ChildSave& save) {
    switch (save.end) {
        case ChildSave::End::Exited:
            return "raised " + std::to_string(save.code);
        case ChildSave::End::Signalled:
            return "killed by signal " + std::to_string(save.code);
        case ChildSave::End::StillBlocked:
            break;
    }
    return "still blocked after 6 s";
}

TEST_F(DataFileFaultsTest, APipeIsWrittenWhileItsReaderTakesBytesAndFailsWhenItStops) {
    // 77 KB, more than a pipe holds.
    for (int p = 0; p < SlotCount; ++p) {
        m_table.SetSlotDescription(p, std::string(600, static_cast<char>('a' + p % 26)));
    }
    const std::string content = FormatTableFile(m_table);
    enum class Reader { ReadsAll, StopsReading, GoesAway };
    const struct {
        const char* what;
        Reader reader;
        int code;
    } cases[] = {
        {"a reader that reads it all", Reader::ReadsAll, 0},
        // Two seconds without progress fail the write.
        {"a reader that never reads", Reader::StopsReading, ETIMEDOUT},
        // No SIGPIPE ends the program.
        {"a reader that goes away half way", Reader::GoesAway, EPIPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("dane.dat");
        ASSERT_EQ(::mkfifo("dane.dat", 0644), 0);
        int reader = ::open("dane.dat", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::string received;

        const ChildSave save = SaveInAChild(
            m_table,
            [&] {
                if (c.reader == Reader::StopsReading || reader < 0) {
                    return false;
                }
                pollfd data{reader, POLLIN, 0};
                if (::poll(&data, 1, 5) <= 0) {
                    return true;
                }
                char buffer[1024];
                const ssize_t count = ::read(reader, buffer, sizeof buffer);
                if (count > 0) {
                    received.append(buffer, static_cast<size_t>(count));
                }
                if (c.reader == Reader::GoesAway && received.size() >= sizeof buffer) {
                    ::close(reader);
                    reader = -1;
                }
                return true;
            },
            reader);
        if (reader >= 0) {
            char buffer[4096];
            ssize_t count;
            while ((count = ::read(reader, buffer, sizeof buffer)) > 0) {
                received.append(buffer, static_cast<size_t>(count));
            }
            ::close(reader);
        }

        EXPECT_EQ(Ending(save), "raised " + std::to_string(c.code));
        if (save.end == ChildSave::End::Exited) {
            EXPECT_LT(save.seconds, 4) << "two seconds without progress end the save";
        }
        if (c.reader == Reader::ReadsAll) {
            EXPECT_TRUE(received == content) << received.size() << " bytes of " << content.size();
        }
    }
}

TEST_F(DataFileFaultsTest, ATerminalThatTakesNoMoreBytesFailsTheSaveLikeAStalledPipe) {
    // The line side reads nothing: the terminal's buffers fill up and stay full.
    PseudoTerminalPort line;
    std::filesystem::create_symlink(line.Path(), "dane.dat");
    for (int p = 0; p < SlotCount; ++p) {
        m_table.SetSlotDescription(p, std::string(8000, 'x'));
    }

    const ChildSave save = SaveInAChild(m_table, [] { return false; });

    // A terminal may still take a few bytes a while after it seemed full,
    // and each starts the two seconds anew: the save ends by itself, but
    // not at exactly two seconds.
    EXPECT_EQ(Ending(save), "raised " + std::to_string(ETIMEDOUT));
    EXPECT_TRUE(std::filesystem::is_symlink("dane.dat"));
}

TEST_F(DataFileFaultsTest, ASaveKilledAtAnyMomentLeavesNothingBesideTheFileAndTheFileWhole) {
    // Two tables of 2.5 MB, so that a save takes a while to write.
    PhoneBookTable first;
    PhoneBookTable second;
    for (int p = 0; p < SlotCount; ++p) {
        first.SetSlotDescription(p, std::string(20000, static_cast<char>('a' + p % 26)));
        second.SetSlotDescription(p, std::string(20000, static_cast<char>('A' + p % 26)));
        second.SetSlotNumber(p, std::to_string(p));
    }
    const std::string a = FormatTableFile(first);
    const std::string b = FormatTableFile(second);
    WriteTableFile(first);

    std::mt19937 random{std::random_device{}()};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int kill = 1; std::chrono::steady_clock::now() < end; ++kill) {
        const pid_t saver = ::fork();
        if (saver == 0) {
            try {
                for (;;) {
                    WriteTableFile(second);
                    WriteTableFile(first);
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ASSERT_GT(saver, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(saver, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saves failed before kill " << kill;

        const std::string now = ReadFileBytes("dane.dat");
        ASSERT_TRUE(now == a || now == b)
            << "kill " << kill << " left " << now.size() << " bytes of neither table";
        // The new content has no name while it is written. It has one for a
        // moment before it takes the file's place; a kill just then leaves
        // it, whole, for the next save to remove.
        for (const std::string& name : LeftoverFiles(m_directory.path())) {
            const std::string left = ReadFileBytes(name);
            ASSERT_TRUE(left == a || left == b) << "kill " << kill << " left " << name << ", "
                                                << left.size() << " bytes of neither table";
        }
    }
    WriteTableFile(first);
    EXPECT_EQ(LeftoverFiles(m_directory.path()), std::vector<std::string>{})
        << "left behind for good";
}

TEST_F(DataFileFaultsTest, ASaveCutOffAtEveryByteLeavesTheOldFileWhole) {
    m_table.SetSlotDescription(0, "stary");
    WriteTableFile(m_table);
    const std::string old = ReadFileBytes("dane.dat");
    m_table.SetSlotDescription(0, "\xA3\xF3\x64\x9F");
    m_table.SetSlotNumber(127, "0123456789012345");
    const std::string content = FormatTableFile(m_table);

    for (size_t failAt = 0; failAt < content.size(); ++failAt) {
        SCOPED_TRACE(failAt);
        size_t written = 0;
        FileWriteCalls calls;
        calls.write = [&](int fd, const void* data, size_t count) -> ssize_t {
            if (written >= failAt) {
                errno = EIO;
                return -1;
            }
            const size_t chunk = std::min(count, failAt - written);
            const ssize_t done = ::write(fd, data, chunk);
            written += static_cast<size_t>(done);
            return done;
        };
        calls.flush = [](int) { return 0; };
        try {
            WriteTableFile(m_table, "dane.dat", calls);
            ADD_FAILURE() << "the save did not fail";
        } catch (const InOutError& error) {
            EXPECT_STREQ(error.what(), "I/O error 5");
        }
        ASSERT_EQ(ReadFileBytes("dane.dat"), old);
    }
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat"), content);
}

}  // namespace
