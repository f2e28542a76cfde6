// SPDX-License-Identifier: GPL-3.0-or-later
// The save and the load on POSIX systems: error codes, files that cannot be
// written, full disks, symbolic links and permissions.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"
#include "support/access_lists.h"
#include "support/data_file_support.h"
#include "support/posix_children.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace data_file_support;
using namespace access_lists;

// The save and the load in a fresh current folder, as the data file's tests.
using FileReplaceTest = DataFileTest;

// Seven codes share four fixed texts, and the other three fall back to "I/O error" with the number
// itself. 28, 5 and 21 are what Linux gives ENOSPC, EIO and EISDIR, and the tests below compare
// with these same texts.
TEST(PosixInOutErrorTest, MessagesFollowTheErrorCode) {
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
        // The std::string makes the comparison one of text; two char pointers would be compared as
        // addresses.
        EXPECT_EQ(InOutError(c.code).what(), std::string(c.message));
        EXPECT_EQ(InOutError(c.code).ErrorCode(), c.code);
    }
}

// Both directions report EISDIR, 21 on Linux. The table is filled first, so that the check of slot
// 0 after the load shows a failed load leaves the old entries in memory.
TEST_F(FileReplaceTest, DirectoryNamedDaneDatFailsBothWaysAndStaysADirectory) {
    ASSERT_EQ(::mkdir("dane.dat", 0755), 0);
    FillTable(m_table, "keep");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table); }), "I/O error 21");
    EXPECT_EQ(m_table.GetSlotDescription(0), "keepopis0");
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table); }), "I/O error 21");
    EXPECT_TRUE(std::filesystem::is_directory("dane.dat"));
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// Sets or clears the immutable attribute, which keeps even root from
// writing; false where the file system has no such attribute.
bool SetImmutable(const std::string& path, bool on) {
    // Opening for reading is enough for both ioctls, and it is the only way back: once the
    // attribute is set, the file can't be opened for writing, not even to clear it.
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    // The order matters: after a failed open, fd is -1 and neither ioctl is tried. `done` then
    // stays false and the caller skips its test.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Starts from the flags just read, so the file's other attributes keep their values and
        // only the immutable bit changes.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

TEST_F(FileReplaceTest, AFileWithoutAWriteBitLoadsButRefusesTheSaveWhoeverSaves) {
    // Root, whom the system lets write any file, is refused as well: the
    // mode says the file is read-only.
    const std::string old = "Dom\r\n0123\r\n";
    // None of these modes has a write bit for owner, group or others; 0555 adds execute bits,
    // which must not be taken for leave to write.
    for (const mode_t mode : {0444u, 0400u, 0555u}) {
        SCOPED_TRACE(mode);
        WriteFileBytes("dane.dat", old);
        ASSERT_EQ(::chmod("dane.dat", mode), 0);
        LoadTable(m_table);
        EXPECT_EQ(m_table.GetSlotDescription(0), "Dom");

        // Makes the table differ from the file, so a save that got through would show in the bytes
        // compared below.
        m_table.SetSlotDescription(1, "Praca");
        EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table); }), "File access denied");

        struct stat info {};
        ASSERT_EQ(::stat("dane.dat", &info), 0);
        // The mode must be unchanged too: a save may not make the file writable for itself and
        // leave it so.
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(ReadFileBytes("dane.dat"), old);
        EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
        // Gives the owner the write bit back; otherwise WriteFileBytes could not write the file in
        // the next round unless root runs the test.
        ASSERT_EQ(::chmod("dane.dat", 0644), 0);
    }
}

TEST_F(FileReplaceTest, AnImmutableFileRefusesTheSaveAndStaysAsItWas) {
    const std::string old = "Dom\r\n0123\r\n";
    WriteFileBytes("dane.dat", old);
    if (!SetImmutable("dane.dat", true)) {
        GTEST_SKIP() << "cannot make dane.dat immutable here (not root, or no file attributes)";
    }
    m_table.SetSlotDescription(1, "Praca");
    // The message is kept and compared only after the attribute is cleared. An immutable file
    // can't be deleted, even by root, so the test's folder could not be emptied while it is set.
    const std::string message = MessageOf([&] { WriteTableFile(m_table); });
    SetImmutable("dane.dat", false);
    EXPECT_EQ(message, "File access denied");
    EXPECT_EQ(ReadFileBytes("dane.dat"), old);
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

// A small tmpfs mounted on a folder of the test; only root may mount.
class SmallFileSystem {
public:
    // A mount that fails is remembered rather than thrown, so a test has to ask mounted() before
    // it uses the folder and skip itself if the answer is false. `options` goes to tmpfs as it is,
    // for example "size=64k".
    SmallFileSystem(const std::string& path, const char* options) : m_path(path) {
        std::filesystem::create_directory(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem() {
        // Runs when the test's body ends, before the fixture's m_directory is destroyed, so the
        // folder is no longer a mount point by then. MNT_DETACH takes the mount away even if
        // something in it is still open.
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }
    // Changes the existing mount and keeps its files. What the test needs there has to be written
    // before this call.
    bool RemountReadOnly() {
        return ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_path;
    bool m_mounted = false;
};

TEST_F(FileReplaceTest, SaveOnAReadOnlyMountIsAccessDeniedAndLeavesTheFile) {
    SmallFileSystem fs(m_directory.File("mount"), "size=256k");
    if (!fs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root)";
    }
    const std::string path = m_directory.File("mount/dane.dat");
    WriteFileBytes(path, "old\r\n");
    ASSERT_TRUE(fs.RemountReadOnly());
    // The system answers EROFS here, which shares its text with EACCES and EPERM.
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, path); }), "File access denied");
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
}

// The first save fits into the 64k and gives the old content. The rest is then filled up, so the
// second save runs out of space in a real file system rather than in a replaced write call.
TEST_F(FileReplaceTest, FullFileSystemKeepsTheOldFileWhole) {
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
        // Goes on until write reports an error, which on a full tmpfs is ENOSPC. A short last
        // write does not end the loop; the call after it does.
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    // A prefix of 50 letters instead of 3 makes the entries longer, so the new content is bigger
    // than the file already there.
    FillTable(m_table, std::string(50, 'n'));
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, path); }), "I/O error 28");
    EXPECT_EQ(ReadFileBytes(path), old);
    std::vector<std::string> left = LeftoverFiles(m_directory.File("mount"));
    // The list leaves out dane.dat itself. The filler is the test's own, so finding it alone means
    // the failed save removed its unfinished file.
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
}

// Replaces only the write call, so that it stops after a chosen number of bytes, and repeats the
// save for each stop. The old file has to survive every one of them whole.
TEST_F(FileReplaceTest, SaveInterruptedAtAnyByteKeepsTheOldFileWhole) {
    FillTable(m_table, "old");
    WriteTableFile(m_table);
    const std::string old = ReadFileBytes("dane.dat");
    FillTable(m_table, "new");
    const size_t size = FormatTableFile(m_table).size();

    // The stops run from before the first byte to one byte short of the end, where a file that
    // looks nearly complete must still not take the old one's place.
    for (size_t failAt :
         {size_t{0}, size_t{1}, size_t{127}, size_t{128}, size_t{129}, size / 2, size - 1}) {
        SCOPED_TRACE(failAt);
        size_t written = 0;
        FileWriteCalls calls = FileWriteCalls::System();
        calls.write = [&](int fd, const void* data, size_t count) -> ssize_t {
            // With failAt 128 the calls write 100 bytes, then 28, and the third fails with ENOSPC.
            // With failAt 0 the first call fails already.
            if (written >= failAt) {
                errno = ENOSPC;
                return -1;
            }
            // Partial writes, a few bytes at a time, up to the failing byte.
            const size_t chunk = std::min({count, failAt - written, size_t{100}});
            // The count returned is often less than was asked for, so the save has to call again
            // with the rest. One that took a short write for the end would put a cut file in place
            // of the old one.
            const ssize_t done = ::write(fd, data, chunk);
            written += static_cast<size_t>(done);
            return done;
        };
        EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); }), "I/O error 28");
        EXPECT_EQ(ReadFileBytes("dane.dat"), old);
        EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
        // The entries in memory stay the new ones after a failed save, so nothing typed is lost
        // and the save can be tried again.
        EXPECT_EQ(m_table.GetSlotDescription(0), "newopis0");
    }
}

TEST_F(FileReplaceTest, FailedFlushToDiskKeepsTheOldFile) {
    WriteFileBytes("dane.dat", "old\r\n");
    FileWriteCalls calls = FileWriteCalls::System();
    // The writes themselves succeed here and only the flush fails. The new bytes may then not have
    // reached the disk, so the old file must not be given up for them.
    calls.flush = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); }), "I/O error 5");
    EXPECT_EQ(ReadFileBytes("dane.dat"), "old\r\n");
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

TEST_F(FileReplaceTest, SaveKeepsPermissionsAndWritesThroughASymbolicLink) {
    std::filesystem::create_directory("real");
    WriteFileBytes("real/book.dat", "old\r\n");
    ASSERT_EQ(::chmod("real/book.dat", 0640), 0);
    // A relative target is looked up from the folder the link stands in, so dane.dat leads to
    // real/book.dat beside it.
    std::filesystem::create_symlink("real/book.dat", "dane.dat");
    m_table.SetSlotDescription(0, "Dom");

    WriteTableFile(m_table);

    // A save that put its new file at the link's own name would turn dane.dat into a plain file
    // and leave book.dat old. The link must stay and its target change.
    EXPECT_TRUE(std::filesystem::is_symlink("dane.dat"));
    EXPECT_EQ(ReadFileBytes("real/book.dat"), FormatTableFile(m_table));
    struct stat info {};
    ASSERT_EQ(::stat("real/book.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Looks in the target's folder, since an unfinished file could be left there as well as beside
    // the link.
    EXPECT_EQ(LeftoverFiles(m_directory.File("real")), std::vector<std::string>{"book.dat"});
}

TEST_F(FileReplaceTest, NewFileGetsTheUsualPermissions) {
    // The umask belongs to the whole process, so it is fixed for this one save and put back before
    // the checks. The usual 0666 without the bits of 022 gives 0644.
    const mode_t previous = ::umask(022);
    WriteTableFile(m_table);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat("dane.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// 0 when the user may open the file for reading, else the error code.
int ReadErrorAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::string& path) {
    // The result is the errno of the open, made with the given user and groups. The callers take
    // -1 to mean that it could not be tried as that user, and then leave the comparison out.
    return CodeAsUser(uid, gid, groups, [&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            return errno;
        }
        ::close(fd);
        return 0;
    });
}

// Owns no file unless a test gives it one, so it serves as the stranger, and as the group's member
// when kFilesGroup is passed among its groups.
constexpr uid_t kNobody = 65534;
// The user named in the access lists. No account is needed for it, as the system compares only
// numbers.
constexpr uid_t kNamedReader = 4243;
constexpr gid_t kFilesGroup = 4242;

// The save puts a new file in the old one's place, and a new file starts with none of the old
// one's list, attributes, owner or mode. The test records them, saves, and compares both the
// stored values and what three users can really read.
TEST_F(FileReplaceTest, TheAccessListAndTheOtherAttributesOfTheFileSurviveASave) {
    WriteFileBytes("dane.dat", "Dom\r\n0123\r\n");
    ASSERT_EQ(::chmod("dane.dat", 0600), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown("dane.dat", 0, kFilesGroup), 0);
    }
    // rw for the owner, r for one named user, nothing for the group: the
    // mode then reads 0640, its group bits being the list's mask.
    const std::string list = AccessListBlob(
        {{kUserObj, 6}, {kUser, 4, kNamedReader}, {kGroupObj, 0}, {kMask, 4}, {kOtherEntry, 0}});
    if (!SetAttribute("dane.dat", kAccessList, list)) {
        GTEST_SKIP() << "the file system of " << m_directory.path()
                     << " has no access lists: " << std::strerror(errno);
    }
    // Holds only what could be set on this file system and by this user, so the check after the
    // save asks for nothing that was not there before.
    std::vector<std::pair<const char*, std::string>> attributes = {{kAccessList, list}};
    if (SetAttribute("dane.dat", "user.programator.note", "notatka")) {
        attributes.push_back({"user.programator.note", "notatka"});
    }
    if (::geteuid() == 0 && SetAttribute("dane.dat", "security.programator", "etykieta")) {
        attributes.push_back({"security.programator", "etykieta"});
    }
    struct stat before {};
    ASSERT_EQ(::stat("dane.dat", &before), 0);
    // The earlier chmod gave 0600, so 0640 can come only from the mask of the list just set.
    ASSERT_EQ(before.st_mode & 07777, 0640u);
    // The results come in the order of `expected`: a member of the file's group, the user named in
    // the list, and a stranger.
    const auto access = [] {
        return std::vector<int>{ReadErrorAs(kNobody, kNobody, {kFilesGroup}, "dane.dat"),
                                ReadErrorAs(kNamedReader, kNobody, {}, "dane.dat"),
                                ReadErrorAs(kNobody, kNobody, {}, "dane.dat")};
    };
    // The group's member and a stranger are refused, the named user reads.
    const std::vector<int> expected = {EACCES, 0, EACCES};
    const std::vector<int> accessBefore = access();
    if (accessBefore[0] != -1) {
        ASSERT_EQ(accessBefore, expected);
    }

    m_table.SetSlotDescription(0, "nowy");
    WriteTableFile(m_table);

    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
    struct stat after {};
    ASSERT_EQ(::stat("dane.dat", &after), 0);
    // The old file still exists while the new one is made, so their inode numbers differ. Had the
    // same file been written over, its attributes would have stayed by themselves and the checks
    // below would prove nothing.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written over";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    for (const auto& [name, value] : attributes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Attribute("dane.dat", name), value);
    }
    if (accessBefore[0] != -1) {
        // This catches a save that carries over the mode but not the list: a plain 0640 would let
        // the group read, though the list gives it nothing.
        EXPECT_EQ(access(), expected);
    }
    EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
}

TEST_F(FileReplaceTest, TheFoldersDefaultAccessListDoesNotWidenWhoMayReadTheSavedFile) {
    // The file came before the folder's default list, and has none.
    std::filesystem::create_directory("shared");
    WriteFileBytes("shared/dane.dat", "Dom\r\n0123\r\n");
    // Without a list, 0640 shuts out everyone but the owner and the group, and so also the user
    // whom the folder's defaults will name.
    ASSERT_EQ(::chmod("shared/dane.dat", 0640), 0);
    const std::string defaults = AccessListBlob(
        {{kUserObj, 7}, {kUser, 6, kNamedReader}, {kGroupObj, 5}, {kMask, 7}, {kOtherEntry, 0}});
    if (!SetAttribute("shared", kDefaultAccessList, defaults)) {
        GTEST_SKIP() << "the file system of " << m_directory.path()
                     << " has no access lists: " << std::strerror(errno);
    }
    const int readBefore = ReadErrorAs(kNamedReader, kNobody, {}, "shared/dane.dat");

    // Any file made in the folder from now on inherits its default list, with read and write for
    // kNamedReader. The save's new file is such a file, so the inherited list has to come off
    // again.
    WriteTableFile(m_table, "shared/dane.dat");

    EXPECT_EQ(ReadFileBytes("shared/dane.dat"), FormatTableFile(m_table));
    // nullopt means no list at all, as the old file had. A list with harmless entries would not
    // do.
    EXPECT_EQ(Attribute("shared/dane.dat", kAccessList), std::nullopt);
    struct stat after {};
    ASSERT_EQ(::stat("shared/dane.dat", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (readBefore != -1) {
        EXPECT_EQ(readBefore, EACCES);
        EXPECT_EQ(ReadErrorAs(kNamedReader, kNobody, {}, "shared/dane.dat"), EACCES);
    }
}

TEST_F(FileReplaceTest, AnAttributeThatGuardsTheFileStaysWithItWhileOthersMayStayBehind) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to set a security attribute and to save as another user";
    }
    // The save runs as kNobody, who must be able to make a new file in this folder; otherwise
    // replacing the file would be out of the question in both cases.
    ASSERT_EQ(::chmod(m_directory.path().c_str(), 0777), 0);
    const struct {
        const char* what;
        const char* attribute;
        uid_t owner;
        mode_t mode;
        bool inPlace;
    } cases[] = {
        // Only a privileged process may set a security attribute on the
        // new file: the file is written in place and keeps its label.
        {"a security label", "security.programator", kNobody, 0644, true},
        // A member of the group may write the file but not read it, nor
        // its user attributes, which guard nothing and stay behind; the
        // file is the member's own afterwards, as the save may give it
        // away to its owner, in its group and mode.
        {"a user attribute the saver may not read", "user.programator.note", kNobody, 0620, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string old = "Dom\r\n0123\r\n";
        WriteFileBytes("dane.dat", old);
        ASSERT_EQ(::chown("dane.dat", c.owner, kFilesGroup), 0);
        ASSERT_EQ(::chmod("dane.dat", c.mode), 0);
        if (!SetAttribute("dane.dat", c.attribute, "wartość")) {
            ADD_FAILURE() << "cannot set " << c.attribute << ": " << std::strerror(errno);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::stat("dane.dat", &before), 0);
        m_table.SetSlotDescription(0, "nowy");

        // Only a number comes back from CodeAsUser, so the exception is turned into its error code
        // inside, and 0 stands for a save that went through.
        const int code = CodeAsUser(kNobody, kNobody, {kFilesGroup}, [this] {
            try {
                WriteTableFile(m_table);
            } catch (const InOutError& error) {
                return error.ErrorCode();
            }
            return 0;
        });

        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
        struct stat after {};
        ASSERT_EQ(::stat("dane.dat", &after), 0);
        // The same inode number means the file was written in place, another one that it was
        // replaced. Both ways have to end with the same content, group and mode.
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(after.st_gid, kFilesGroup);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        if (c.inPlace) {
            // The label is compared only where the file was written in place; for the replaced
            // file the test leaves open whether the attribute came along.
            EXPECT_EQ(Attribute("dane.dat", c.attribute), std::string("wartość"));
        }
        EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
        // The next case must begin with a new file, free of this one's owner, mode and attribute.
        std::filesystem::remove("dane.dat");
    }
}

// The system refuses to rename a file onto a mount point, so a save over a bind-mounted file has
// to write into that file. The test looks at it through the mount and from the source, then at the
// file hidden underneath.
TEST_F(FileReplaceTest, AFileMountedInThePlaceOfTheDataFileIsSavedIntoItself) {
    FillTable(m_table, "nowy");
    const std::string content = FormatTableFile(m_table);
    const struct {
        const char* what;
        bool ownFileSystem;  // the mounted file from a tmpfs, not from the folder's
    } cases[] = {
        {"a file of the same file system", false},
        {"a file of another file system", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string under = "under the mount, never to be written\r\n";
        WriteFileBytes("dane.dat", under);
        // 20002 bytes of old content. If the table is shorter, a save that did not cut the file to
        // its new length would leave some of them at the end, and the exact comparison would fail.
        WriteFileBytes("book.dat", std::string(20000, 'o') + "\r\n");
        std::filesystem::create_directory("mnt");

        // The mounts made inside are seen only there. The body hands its verdict back as text,
        // empty when all went well; nullopt means that it could not be run at all.
        const std::optional<std::string> report = InPrivateMountNamespace([&]() -> std::string {
            std::string source = "book.dat";
            if (c.ownFileSystem) {
                if (::mount("tmpfs", "mnt", "tmpfs", 0, "size=1m") != 0) {
                    return "cannot mount a tmpfs";
                }
                WriteFileBytes("mnt/book.dat", std::string(20000, 'o') + "\r\n");
                // In this case book.dat in the test's folder is not mounted anywhere; the file
                // behind dane.dat is the one on the tmpfs.
                source = "mnt/book.dat";
            }
            if (::mount(source.c_str(), "dane.dat", nullptr, MS_BIND, nullptr) != 0) {
                return std::string("cannot bind-mount a file: ") + std::strerror(errno);
            }
            const std::string message = MessageOf([&] { WriteTableFile(m_table); });
            if (!message.empty()) {
                return "the save failed: " + message;
            }
            if (ReadFileBytes("dane.dat") != content || ReadFileBytes(source) != content) {
                return "the mounted file does not hold the new content, exactly";
            }
            for (const std::string& name : LeftoverFiles(m_directory.path())) {
                // Both names are the test's own; anything else beside dane.dat was left by the
                // save.
                if (name != "book.dat" && name != "mnt") {
                    return "left behind: " + name;
                }
            }
            return "";
        });
        if (!report) {
            GTEST_SKIP() << "cannot make a mount namespace of the test's own here (not root)";
        }
        EXPECT_EQ(*report, "");
        // Outside the namespace dane.dat is the hidden file again. It must hold its old bytes, or
        // the save reached beneath the mount.
        EXPECT_EQ(ReadFileBytes("dane.dat"), under);
        // Only the file from the folder's own file system can still be read here. The tmpfs was
        // mounted inside the namespace and is not seen from outside.
        if (!c.ownFileSystem) {
            EXPECT_EQ(ReadFileBytes("book.dat"), content) << "written through the mount";
        }
        std::filesystem::remove_all("mnt");
    }
}

// Writing in place can't be undone once it has begun, so when it fails part way the mounted file
// is neither old nor new. The user must then be left a whole copy and be told its name.
TEST_F(FileReplaceTest, AMountedFileWhoseWriteFailsHalfWayLeavesTheWholeContentBesideIt) {
    FillTable(m_table, "nowy");
    const std::string content = FormatTableFile(m_table);
    WriteFileBytes("dane.dat", "under the mount\r\n");
    WriteFileBytes("book.dat", std::string(2000, 'o') + "\r\n");

    const std::optional<std::string> report = InPrivateMountNamespace([&]() -> std::string {
        if (::mount("book.dat", "dane.dat", nullptr, MS_BIND, nullptr) != 0) {
            return std::string("cannot bind-mount a file: ") + std::strerror(errno);
        }
        // The copy beside the file is written whole; the write into the
        // mounted file itself stops after 500 bytes.
        int writesIntoTheMount = 0;
        size_t intoTheMount = 0;
        FileWriteCalls calls = FileWriteCalls::System();
        calls.write = [&](int fd, const void* data, size_t count) -> std::int64_t {
            struct stat info {};
            struct stat mounted {};
            // A bind mount shows the same inode as its source, so a descriptor with book.dat's
            // inode number is the mounted file, by whichever name it was opened. Writes to other
            // files go through unchanged.
            if (::fstat(fd, &info) == 0 && ::stat("book.dat", &mounted) == 0 &&
                info.st_ino == mounted.st_ino) {
                ++writesIntoTheMount;
                if (intoTheMount >= 500) {
                    errno = ENOSPC;
                    return -1;
                }
                // Lets 500 bytes in altogether: a first call with 2000 is cut to 500, and the next
                // one fails with ENOSPC. The content has to be longer than 500 bytes, or the
                // failure would not come.
                count = std::min(count, 500 - intoTheMount);
                intoTheMount += count;
            }
            return ::write(fd, data, count);
        };
        const std::string message = MessageOf([&] { WriteTableFile(m_table, "dane.dat", calls); });
        // Guards the test itself: if no write was recognised as going into the mount, the failure
        // was not the one meant here.
        if (writesIntoTheMount == 0) {
            return "the mounted file was never written";
        }
        // The whole content stays beside the file, under a name that says
        // what it is, and the error says where.
        std::vector<std::string> beside;
        for (const std::string& name : LeftoverFiles(m_directory.path())) {
            // book.dat is passed over because it is the mounted file itself. Any other file counts
            // only if it holds the new content to the last byte.
            if (name != "book.dat" && ReadFileBytes(name) == content) {
                beside.push_back(name);
            }
        }
        // Exactly one copy, and its name must begin with the prefix; rfind from position 0 matches
        // nowhere else.
        if (beside.size() != 1 || beside[0].rfind("dane.dat.zapis-", 0) != 0) {
            return "no whole copy of the new content beside the file, as dane.dat.zapis-...";
        }
        const std::string expected =
            "I/O error 28. Plik zapisano tylko w części; cała nowa "
            "treść jest w pliku " +
            beside[0];
        // The whole message is compared, the copy's name included, so the user can find the file
        // from the text alone.
        if (message != expected) {
            return "the save said \"" + message + "\", not \"" + expected + "\"";
        }
        // The next save that succeeds leaves the copy, which the user was
        // told of, and nothing else.
        WriteTableFile(m_table);
        // Uses the real write calls again, so the save before this loop can finish. A copy still
        // there now shows that the clean-up after a good save spares it.
        for (const std::string& name : LeftoverFiles(m_directory.path())) {
            if (name != "book.dat" && name != beside[0]) {
                return "left behind after the next save: " + name;
            }
        }
        // The file cut short by the failure must now be complete, read through the mount.
        return ReadFileBytes("dane.dat") == content ? "" : "the next save did not write it";
    });
    if (!report) {
        GTEST_SKIP() << "cannot make a mount namespace of the test's own here (not root)";
    }
    EXPECT_EQ(*report, "");
}

}  // namespace
