// The data file under conditions that a hand-edited file or a failing disk
// bring: huge files, files the user may not read, saves cut off at any byte.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;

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

TEST_F(DataFileFaultsTest, AFiftyMegabyteLineIsOneDescription) {
    const std::string line(50 * 1024 * 1024, 'x');
    WriteFileBytes("dane.dat", line + "\r\n123\r\n");

    LoadTable(m_table);

    EXPECT_EQ(m_table.GetSlotDescription(0).size(), line.size());
    EXPECT_TRUE(m_table.GetSlotDescription(0) == line);
    EXPECT_EQ(m_table.GetSlotNumber(0), "123");
    EXPECT_EQ(m_table.GetSlotDescription(1), "");
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat").size(), line.size() + 3 + 512);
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

TEST_F(DataFileFaultsTest, AFolderThatTakesNoNewFileRefusesTheSaveAndKeepsTheFile) {
    // The file may be written, its folder not: a save cannot put the new
    // file beside the old one, and writing over the old one could lose it.
    WriteFileBytes("dane.dat", "Dom\r\n0123\r\n");
    ASSERT_EQ(::chmod("dane.dat", 0666), 0);
    ASSERT_EQ(::chmod(m_directory.path().c_str(), 0755), 0);
    m_table.SetSlotDescription(0, "nowy");

    const int code = ErrorCodeAsAnotherUser([this] {
        WriteTableFile(m_table);
        ::_exit(0);
    });
    if (code == -1) {
        GTEST_SKIP() << "cannot run a child process as another user here";
    }
    if (::geteuid() != 0 && ::access(m_directory.path().c_str(), W_OK) == 0) {
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    EXPECT_EQ(code, EACCES);
    EXPECT_EQ(InOutErrorMessage(code), "File access denied");
    EXPECT_EQ(ReadFileBytes("dane.dat"), "Dom\r\n0123\r\n");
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
