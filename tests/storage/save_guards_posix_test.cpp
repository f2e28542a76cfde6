// SPDX-License-Identifier: GPL-3.0-or-later
// What a save on POSIX systems must never do: widen who may read the file,
// write where another user's link points, remove another user's files, tear
// a mounted file on a full disk. Most of these need root, to act as two
// users or to mount file systems in a namespace of the test's own; they are
// skipped without it.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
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

// Two users who share no group, and the groups of the cases.
constexpr uid_t kSaver = 2001;
constexpr uid_t kOther = 2002;
constexpr gid_t kSaversGroup = 2001;
constexpr gid_t kOthersGroup = 2002;
constexpr gid_t kSharedGroup = 3000;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
    return info;
}

// The error code of a save of `table` into `path` by `uid`, 0 for none, -1
// where the test cannot act as another user.
int SaveAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const PhoneBookTable& table,
           const std::string& path) {
    return CodeAsUser(uid, gid, groups, [&] {
        try {
            WriteTableFile(table, path);
        } catch (const InOutError& error) {
            return error.ErrorCode();
        }
        return 0;
    });
}

class SaveGuardsTest : public DataFileTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to act as two users";
        }
        // Both users may reach and write the test's folder.
        ASSERT_EQ(::chmod(m_directory.path().c_str(), 0777), 0);
        FillTable(m_table, "nowy");
    }
};

TEST_F(SaveGuardsTest, AFileWhoseGuardsTheSaverCannotGiveIsWrittenInPlaceAndKeepsThem) {
    const std::string list = AccessListBlob(
        {{kUserObj, 6}, {kUser, 6, kSaver}, {kGroupObj, 6}, {kMask, 6}, {kOtherEntry, 0}});
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool accessList;
        std::vector<gid_t> saversGroups;
        bool replaced;  // a new file takes the old one's place
    } cases[] = {
        // The owner is no member of the file's group: a new file would be
        // in the owner's group, which may not read the file.
        {"the owner, not in the file's group", kSaver, kSharedGroup, 0640, false, {}, false},
        // The saver may write through the access list but give the new
        // file neither owner nor group.
        {"a user named in the access list", kOther, kSharedGroup, 0660, true, {}, false},
        // A member of the file's group who owns it: a new file carries all.
        {"the owner, in the file's group", kSaver, kSharedGroup, 0640, false, {kSharedGroup}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string old = "Dom\r\n0123\r\n";
        WriteFileBytes("dane.dat", old);
        ASSERT_EQ(::chown("dane.dat", c.owner, c.group), 0);
        ASSERT_EQ(::chmod("dane.dat", c.mode), 0);
        if (c.accessList && ::setxattr("dane.dat", kAccessList, list.data(), list.size(), 0) != 0) {
            GTEST_SKIP() << "the file system of " << m_directory.path()
                         << " has no access lists: " << std::strerror(errno);
        }
        const struct stat before = StatOf("dane.dat");
        const std::optional<std::string> listBefore = Attribute("dane.dat", kAccessList);

        ASSERT_EQ(SaveAs(kSaver, kSaversGroup, c.saversGroups, m_table, "dane.dat"), 0);

        EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
        const struct stat after = StatOf("dane.dat");
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(Attribute("dane.dat", kAccessList), listBefore);
        EXPECT_TRUE(LeftoverFiles(m_directory.path()).empty());
        std::filesystem::remove("dane.dat");
    }
}

TEST_F(SaveGuardsTest, ALinkInASharedFolderIsFollowedOnlyWhereTheSystemWouldFollowIt) {
    // A folder that everyone may write and only owners may delete from, as
    // /tmp; the saver's own notes in a folder of the saver's.
    std::filesystem::create_directory("shared");
    ASSERT_EQ(::chmod("shared", 01777), 0);
    std::filesystem::create_directory("home");
    ASSERT_EQ(::chown("home", kSaver, kSaversGroup), 0);
    const std::string notes = "The saver's own notes, 35 bytes.\r\n";
    const struct {
        const char* what;
        uid_t linkOwner;
        int code;
    } cases[] = {
        {"a link planted by another user", kOther, EACCES},
        {"the saver's own link", kSaver, 0},
        {"a link of the folder's owner", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("home/notes.txt", notes);
        ASSERT_EQ(::chown("home/notes.txt", kSaver, kSaversGroup), 0);
        ASSERT_EQ(::chmod("home/notes.txt", 0600), 0);
        std::filesystem::create_symlink(m_directory.File("home/notes.txt"), "shared/dane.dat");
        ASSERT_EQ(::lchown("shared/dane.dat", c.linkOwner, c.linkOwner), 0);

        EXPECT_EQ(SaveAs(kSaver, kSaversGroup, {}, m_table, m_directory.File("shared/dane.dat")),
                  c.code);

        EXPECT_TRUE(std::filesystem::is_symlink("shared/dane.dat"));
        EXPECT_EQ(ReadFileBytes("home/notes.txt"), c.code == 0 ? FormatTableFile(m_table) : notes);
        EXPECT_EQ(LeftoverFiles(m_directory.File("home")), std::vector<std::string>{"notes.txt"});
        std::filesystem::remove("shared/dane.dat");
    }
}

TEST_F(SaveGuardsTest, LeftoversAreRemovedOnlyWhereTheyAreTheSaversOrInTheSaversFolder) {
    // A save cut off leaves its new file under the temporary's name; a later
    // save removes such files, but not another user's in a folder of
    // someone else's.
    const struct {
        const char* what;
        uid_t folderOwner;
        uid_t leftoverOwner;
        bool removed;
    } cases[] = {
        {"another user's, in a folder of root's", 0, kOther, false},
        {"the saver's own, in a folder of root's", 0, kSaver, true},
        {"another user's, in the saver's folder", kSaver, kOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directory("folder");
        ASSERT_EQ(::chmod("folder", 0777), 0);
        ASSERT_EQ(::chown("folder", c.folderOwner, 0), 0);
        WriteFileBytes("folder/.dane.dat.Ab12Cd", "someone's\r\n");
        ASSERT_EQ(::chown("folder/.dane.dat.Ab12Cd", c.leftoverOwner, c.leftoverOwner), 0);

        ASSERT_EQ(SaveAs(kSaver, kSaversGroup, {}, m_table, m_directory.File("folder/dane.dat")),
                  0);

        EXPECT_EQ(std::filesystem::exists("folder/.dane.dat.Ab12Cd"), !c.removed);
        std::filesystem::remove_all("folder");
    }
}

// A tmpfs of `size`, mounted at `path` inside a private mount namespace.
bool MountTmpfs(const std::string& path, const char* options) {
    std::filesystem::create_directories(path);
    return ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
}

TEST_F(SaveGuardsTest, AFileOfAnOverlaysLowerLayerKeepsOwnerGroupModeAndAccessList) {
    const std::string list = AccessListBlob(
        {{kUserObj, 6}, {kUser, 4, kSaver}, {kGroupObj, 6}, {kMask, 6}, {kOtherEntry, 4}});
    const std::optional<std::string> report = InPrivateMountNamespace([&]() -> std::string {
        // The two layers on two file systems of their own.
        if (!MountTmpfs("lower", "size=1m") || !MountTmpfs("upper", "size=1m")) {
            return "cannot mount a tmpfs";
        }
        std::filesystem::create_directories("upper/data");
        std::filesystem::create_directories("upper/work");
        std::filesystem::create_directories("merged");
        WriteFileBytes("lower/dane.dat", "Dom\r\n0123\r\n");
        if (::chown("lower/dane.dat", kOther, kSharedGroup) != 0 ||
            ::chmod("lower/dane.dat", 0664) != 0) {
            return "cannot set up the lower layer's file";
        }
        const bool withList =
            ::setxattr("lower/dane.dat", kAccessList, list.data(), list.size(), 0) == 0;
        const std::string options = "lowerdir=" + m_directory.File("lower") +
                                    ",upperdir=" + m_directory.File("upper/data") +
                                    ",workdir=" + m_directory.File("upper/work");
        if (::mount("overlay", "merged", "overlay", 0, options.c_str()) != 0) {
            return std::string("cannot mount an overlay: ") + std::strerror(errno);
        }
        const std::string message = MessageOf([&] { WriteTableFile(m_table, "merged/dane.dat"); });
        if (!message.empty()) {
            return "the save failed: " + message;
        }
        struct stat after {};
        if (::stat("merged/dane.dat", &after) != 0 ||
            ReadFileBytes("merged/dane.dat") != FormatTableFile(m_table)) {
            return "the new content is not in the file";
        }
        std::string wrong;
        if (after.st_uid != kOther || after.st_gid != kSharedGroup) {
            wrong += " owner " + std::to_string(after.st_uid) + ":" + std::to_string(after.st_gid);
        }
        if ((after.st_mode & 07777) != 0664) {
            wrong += " mode " + std::to_string(after.st_mode & 07777);
        }
        if (withList && Attribute("merged/dane.dat", kAccessList) != list) {
            wrong += " access list lost";
        }
        return wrong.empty() ? "" : "the saved file has" + wrong;
    });
    if (!report) {
        GTEST_SKIP() << "cannot make a mount namespace of the test's own here";
    }
    EXPECT_EQ(*report, "");
}

TEST_F(SaveGuardsTest, AMountedFileOnAFullFileSystemFailsTheSaveBeforeItChanges) {
    // The mounted file is 8192 bytes, two whole pages of its tmpfs; the new
    // content needs 8 bytes more, which a full tmpfs cannot give.
    m_table = PhoneBookTable();
    m_table.SetSlotDescription(0, std::string(8200 - 512, 'n'));
    const std::string content = FormatTableFile(m_table);
    ASSERT_EQ(content.size(), 8200u);
    const std::string old(8192, 'o');
    WriteFileBytes("dane.dat", "under the mount\r\n");

    const std::optional<std::string> report = InPrivateMountNamespace([&]() -> std::string {
        if (!MountTmpfs("full", "size=64k")) {
            return "cannot mount a tmpfs";
        }
        WriteFileBytes("full/book.dat", old);
        const int filler = ::open("full/filler", O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
        if (::mount("full/book.dat", "dane.dat", nullptr, MS_BIND, nullptr) != 0) {
            return std::string("cannot bind-mount a file: ") + std::strerror(errno);
        }
        const std::string message = MessageOf([&] { WriteTableFile(m_table); });
        if (message != "I/O error 28") {
            return "the save said \"" + message + "\", not \"I/O error 28\"";
        }
        if (ReadFileBytes("dane.dat") != old) {
            return "the mounted file changed: " + std::to_string(ReadFileBytes("dane.dat").size()) +
                   " bytes";
        }
        for (const std::string& name : LeftoverFiles(m_directory.path())) {
            if (name != "full") {
                return "left beside the file: " + name;
            }
        }
        return "";
    });
    if (!report) {
        GTEST_SKIP() << "cannot make a mount namespace of the test's own here";
    }
    EXPECT_EQ(*report, "");
}

TEST(SaveInAGoneFolderTest, ASaveInAFolderThatIsGoneSaysFileNotFound) {
    TemporaryDirectory directory;
    std::filesystem::create_directory("gone");
    ASSERT_EQ(::chdir("gone"), 0);
    ASSERT_EQ(::rmdir(directory.File("gone").c_str()), 0);
    PhoneBookTable table;
    const std::string message = MessageOf([&] { WriteTableFile(table); });
    ASSERT_EQ(::chdir(directory.path().c_str()), 0);
    EXPECT_EQ(message, "File not found");
}

TEST(SaveWithoutNamelessFilesTest, TwoCopiesSavingInOneFolderNeverTakeEachOthersNewFile) {
    // Where the file system makes no file without a name, the new content
    // has a name from the start; another copy of the program saving in the
    // same folder must not take it for a leftover of a save cut off.
    TemporaryDirectory directory;
    PhoneBookTable table;
    FillTable(table, "kopia");
    FileWriteCalls calls = FileWriteCalls::System();
    calls.flush = [](int) { return 0; };
    calls.openNameless = [](const std::string&) {
        errno = EOPNOTSUPP;
        return -1;
    };
    std::vector<pid_t> savers;
    for (int copy = 0; copy < 3; ++copy) {
        const pid_t saver = ::fork();
        if (saver == 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            int failures = 0;
            while (std::chrono::steady_clock::now() < end) {
                try {
                    WriteTableFile(table, "dane.dat", calls);
                } catch (const InOutError&) {
                    ++failures;
                }
            }
            ::_exit(failures > 250 ? 250 : failures);
        }
        ASSERT_GT(saver, 0);
        savers.push_back(saver);
    }
    int failures = 0;
    for (const pid_t saver : savers) {
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFEXITED(status));
        failures += WEXITSTATUS(status);
    }
    EXPECT_EQ(failures, 0) << "saves failed as another copy removed their new file";
    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(table));
    EXPECT_TRUE(LeftoverFiles(directory.path()).empty());
}

}  // namespace
