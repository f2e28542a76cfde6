// SPDX-License-Identifier: GPL-3.0-or-later
// What an export on POSIX systems must never write: a pipe, a device, a
// socket, another user's file in a shared folder or the file another user's
// link there leads to; and what an export killed half way leaves behind.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/export_file.h"
#include "storage/in_out_error.h"
#include "support/posix_children.h"
#include "support/temporary_directory.h"

namespace {

using namespace storage;

// Given as owner to files, links and folders in the sticky-folder test. It has to differ from 0,
// the user that test runs as, or "another user's file" would be the exporter's own.
constexpr uid_t kOther = 2002;
// What a file holds before the export. It differs from "eksport", so the bytes read back tell a
// refused export from one that was written.
constexpr char kOld[] = "cudzy plik\n";

// The refusal of an export of "eksport" into `path`; nullopt where it was
// written. Any other failure fails the test.
std::optional<ExportRefusal> RefusalOf(const std::string& path) {
    try {
        // No path given to this helper is dane.dat, so a refusal comes from what stands at the
        // path and not from the data file's guard.
        WriteExportFile(path, "eksport", "dane.dat");
        return std::nullopt;
    } catch (const ExportRefused& refused) {
        const std::string reason = refused.what();
        // A refusal has to be a sentence for the user, without the "I/O error" wording of
        // InOutError. Calling rfind with position 0 can match only at the very start, so the next
        // check is a prefix test.
        EXPECT_EQ(reason.find("I/O error"), std::string::npos) << reason;
        EXPECT_EQ(reason.rfind("To jest", 0) == 0 || reason.rfind("Ten plik", 0) == 0, true)
            << reason;
        return refused.Refusal();
    } catch (const InOutError& error) {
        // ADD_FAILURE marks the test as failed but does not stop it. The nullopt returned next
        // looks like a written export to the caller, whose own checks still run.
        ADD_FAILURE() << path << ": " << error.what();
        return std::nullopt;
    }
}

// Names in `folder` itself, not in its subfolders, that begin with a dot. The tests take them for
// an export's unfinished files. The iterator skips "." and "..", so an empty result means none is
// left.
std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') {
            hidden.push_back(name);
        }
    }
    return hidden;
}

// Each path is exported to once and must be refused by its kind. The pipe with no reader also
// shows that the export does not open it and wait, since a blocking open for writing would hang
// the test there.
TEST(ExportGuardsTest, APipeASocketADeviceOrALinkToOneIsRefusedAndNothingIsWrittenIntoIt) {
    TemporaryDirectory directory;
    ASSERT_EQ(::mkfifo("potok", 0600), 0);
    ASSERT_EQ(::mkfifo("czytany", 0600), 0);
    // A reader waits on this one: before, the export went into it.
    const int reader = ::open("czytany", O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the open return although nobody has the pipe open for writing, and keeps the
    // read at the end from waiting.
    ASSERT_GE(reader, 0);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "gniazdo");
    // Binding is what makes the socket's file in the folder. Nothing listens on it, as only the
    // kind of file matters here.
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink("czytany", "do-potoku.csv");
    const struct {
        const char* path;
        ExportRefusal refusal;
    } cases[] = {
        {"potok", ExportRefusal::Pipe},         {"czytany", ExportRefusal::Pipe},
        {"do-potoku.csv", ExportRefusal::Pipe}, {"gniazdo", ExportRefusal::Socket},
        {"/dev/null", ExportRefusal::Device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RefusalOf(c.path), c.refusal);
    }
    char byte = 0;
    // An empty pipe gives 0 when it has no writer and -1 when one still holds it open. A result of
    // 1 would be the first byte of an export.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "an export went into the pipe";
    EXPECT_TRUE(HiddenFiles(directory.path()).empty());
    ::close(reader);
    ::close(server);
}

// The refused rows share one rule: the folder has the sticky bit, and the file or link belongs
// neither to the folder's owner nor to the exporter. Each of the other rows breaks one part of
// that rule and must be written.
TEST(ExportGuardsTest, AnotherUsersFileOrLinkInASharedFolderIsRefusedAsTheStrictestSystemWould) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files to another user";
    }
    TemporaryDirectory directory;
    ASSERT_EQ(::chmod(directory.path().c_str(), 0755), 0);
    WriteFileBytes("moj.csv", kOld);
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool link;
        bool refused;
    } cases[] = {
        {"another user's file, world-writable sticky folder", 01777, 0, kOther, false, true},
        {"another user's file, group-writable sticky folder", 01770, 0, kOther, false, true},
        {"another user's link to the exporter's file", 01777, 0, kOther, true, true},
        {"the folder owner's file", 01777, kOther, kOther, false, false},
        {"the folder owner's link", 01777, kOther, kOther, true, false},
        {"the exporter's own file", 01777, kOther, 0, false, false},
        {"another user's file, folder without the sticky bit", 0777, 0, kOther, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directory("wspolny");
        // Set apart from the creation, because the umask would take bits away from the mode of a
        // new folder.
        ASSERT_EQ(::chmod("wspolny", c.folderMode), 0);
        ASSERT_EQ(::chown("wspolny", c.folderOwner, 0), 0);
        // Written afresh each round, as an export through an accepted link changes it. It stays
        // the exporter's own file, so in the link rows only the link's owner can cause a refusal.
        WriteFileBytes("moj.csv", kOld);
        if (c.link) {
            std::filesystem::create_symlink(directory.File("moj.csv"), "wspolny/lista.csv");
            // lchown changes the link itself; chown would follow it and give moj.csv away instead.
            ASSERT_EQ(::lchown("wspolny/lista.csv", c.fileOwner, c.fileOwner), 0);
        } else {
            WriteFileBytes("wspolny/lista.csv", kOld);
            ASSERT_EQ(::chown("wspolny/lista.csv", c.fileOwner, c.fileOwner), 0);
        }
        const std::optional<ExportRefusal> refusal = RefusalOf("wspolny/lista.csv");
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(refusal, ExportRefusal::OthersFile);
        }
        // With a link the bytes are looked for in its target, which shows that an accepted export
        // went through the link and a refused one did not touch the file behind it.
        const std::string written = c.link ? "moj.csv" : "wspolny/lista.csv";
        EXPECT_EQ(ReadFileBytes(written), c.refused ? kOld : "eksport");
        EXPECT_TRUE(HiddenFiles("wspolny").empty());
        // The next round needs the name free: create_symlink throws where lista.csv already
        // exists.
        std::filesystem::remove_all("wspolny");
    }
}

TEST(KilledExportTest, WhatAKilledExportLeftIsRemovedByTheNextExportIntoThatFolder) {
    TemporaryDirectory directory;
    // The killed export is for kontakty.csv each time, while the next one has another name and
    // extension in two rounds of three. What was left must therefore be found by its folder, not
    // by the name of the file being exported.
    for (const char* next : {"kontakty.csv", "telefon.vcf", "lista.pdf"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(KillExportWhileItWrites("kontakty.csv"));
        // Proves that the kill did leave a file; without it the check for an empty list below
        // could pass with nothing to clean up. Exactly one also means that the round before left
        // none.
        ASSERT_EQ(HiddenFiles(directory.path()).size(), 1u);

        WriteExportFile(next, "eksport", "dane.dat");

        EXPECT_TRUE(HiddenFiles(directory.path()).empty());
        EXPECT_EQ(ReadFileBytes(next), "eksport");
        std::filesystem::remove(next);
    }
}

}  // namespace
