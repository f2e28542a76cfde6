// The save and the load on POSIX systems: error codes, files that cannot be
// written, full disks, symbolic links and permissions.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"
#include "support/data_file_support.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace data_file_support;

TEST(InOutErrorTest, MessagesFollowTheErrorCode) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {ENOSPC, "I/O error 28"},
        {EIO, "I/O error 5"},
        {EISDIR, "I/O error 21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(InOutError(c.code).what(), std::string(c.message));
        EXPECT_EQ(InOutError(c.code).ErrorCode(), c.code);
    }
}

TEST_F(DataFileTest, DirectoryNamedDaneDatFailsBothWaysAndStaysADirectory) {
    ASSERT_EQ(::mkdir("dane.dat", 0755), 0);
    FillTable(m_table, "keep");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table); }), "I/O error 21");
    EXPECT_EQ(m_table.GetSlotDescription(0), "keepopis0");
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table); }), "I/O error 21");
    EXPECT_TRUE(std::filesystem::is_directory("dane.dat"));
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// Makes the file impossible to write for this process: by its mode bits for
// an ordinary user, by the immutable attribute for root, who passes mode bits.
// Returns an empty text on success, else why it could not.
std::string MakeUnwritable(const std::string& path) {
    if (::geteuid() != 0) {
        return ::chmod(path.c_str(), 0444) == 0 ? "" : "chmod failed";
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return "the file system has no file attributes";
    }
    flags |= FS_IMMUTABLE_FL;
    const bool done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done ? "" : "the immutable attribute cannot be set here";
}

void MakeWritableAgain(const std::string& path) {
    ::chmod(path.c_str(), 0644);
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

TEST_F(DataFileTest, ReadOnlyFileLoadsButRefusesTheSaveAndStaysAsItWas) {
    const std::string old = "Dom\r\n0123\r\n";
    WriteFileBytes("dane.dat", old);
    const std::string why = MakeUnwritable("dane.dat");
    if (!why.empty()) {
        GTEST_SKIP() << "cannot make dane.dat read-only: " << why;
    }
    LoadTable(m_table);
    EXPECT_EQ(m_table.GetSlotDescription(0), "Dom");

    m_table.SetSlotDescription(1, "Praca");
    const std::string message = MessageOf([&] { WriteTableFile(m_table); });
    MakeWritableAgain("dane.dat");
    EXPECT_EQ(message, "File access denied");
    EXPECT_EQ(ReadFileBytes("dane.dat"), old);
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// A small tmpfs mounted on a folder of the test; only root may mount.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& path, const char* options) : m_path(path) {
        std::filesystem::create_directory(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }
    bool RemountReadOnly() {
        return ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

TEST_F(DataFileTest, SaveOnAReadOnlyMountIsAccessDeniedAndLeavesTheFile) {
    SmallFileSystem fs(m_directory.File("mount"), "size=256k");
    if (!fs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string path = m_directory.File("mount/dane.dat");
    WriteFileBytes(path, "old\r\n");
    ASSERT_TRUE(fs.RemountReadOnly());
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, path); }), "File access denied");
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
}

TEST_F(DataFileTest, FullFileSystemKeepsTheOldFileWhole) {
    SmallFileSystem fs(m_directory.File("mount"), "size=64k");
    if (!fs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string path = m_directory.File("mount/dane.dat");
    FillTable(m_table, "old");
    WriteTableFile(m_table, path);
    const std::string old = ReadFileBytes(path);

    // Fill what is left, then try to save a bigger table.
    {
        const int filler =
            ::open(m_directory.File("mount/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    FillTable(m_table, std::string(50, 'n'));
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, path); }), "I/O error 28");
    EXPECT_EQ(ReadFileBytes(path), old);
    std::vector<std::string> left = LeftoverFiles(m_directory.File("mount"));
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

TEST_F(DataFileTest, SaveInterruptedAtAnyByteKeepsTheOldFileWhole) {
    FillTable(m_table, "old");
    WriteTableFile(m_table);
    const std::string old = ReadFileBytes("dane.dat");
    FillTable(m_table, "new");
    const size_t size = FormatTableFile(m_table).size();

    for (size_t failAt :
         {size_t{0}, size_t{1}, size_t{127}, size_t{128}, size_t{129}, size / 2, size - 1}) {
        SCOPED_TRACE(failAt);
        size_t written = 0;
        FileWriteCalls calls = FileWriteCalls::System();
        calls.write = [&](int fd, const void* data, size_t count) -> ssize_t {
            if (written >= failAt) {
                errno = ENOSPC;
                return -1;
            }
            // Partial writes, a few bytes at a time, up to the failing byte.
            const size_t chunk = std::min({count, failAt - written, size_t{100}});
            const ssize_t done = ::write(fd, data, chunk);
            written += static_cast<size_t>(done);
            return done;
        };
        EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); }), "I/O error 28");
        EXPECT_EQ(ReadFileBytes("dane.dat"), old);
        EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
        EXPECT_EQ(m_table.GetSlotDescription(0), "newopis0");
    }
}

TEST_F(DataFileTest, FailedFlushToDiskKeepsTheOldFile) {
    WriteFileBytes("dane.dat", "old\r\n");
    FileWriteCalls calls = FileWriteCalls::System();
    calls.flush = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); }), "I/O error 5");
    EXPECT_EQ(ReadFileBytes("dane.dat"), "old\r\n");
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

TEST_F(DataFileTest, SaveKeepsPermissionsAndWritesThroughASymbolicLink) {
    std::filesystem::create_directory("real");
    WriteFileBytes("real/book.dat", "old\r\n");
    ASSERT_EQ(::chmod("real/book.dat", 0640), 0);
    std::filesystem::create_symlink("real/book.dat", "dane.dat");
    m_table.SetSlotDescription(0, "Dom");

    WriteTableFile(m_table);

    EXPECT_TRUE(std::filesystem::is_symlink("dane.dat"));
    EXPECT_EQ(ReadFileBytes("real/book.dat"), FormatTableFile(m_table));
    struct stat info {};
    ASSERT_EQ(::stat("real/book.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(LeftoverFiles(m_directory.File("real")), std::vector<std::string>{"book.dat"});
}

TEST_F(DataFileTest, NewFileGetsTheUsualPermissions) {
    const mode_t previous = ::umask(022);
    WriteTableFile(m_table);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat("dane.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
