// SPDX-License-Identifier: GPL-3.0-or-later
// A load that fails leaves the table empty; the save after it must not write
// that empty table over a phone book the program merely failed to read.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "support/data_file_support.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace data_file_support;

#ifdef _WIN32
// Checks what DataFile does with a file it could not load, using real files in the test's own
// folder. FailingAfter supplies a read call that breaks off at a chosen byte, with the error left
// where the system would leave it. A failed load raises the unread state; the next save then moves
// the old file to a time-stamped name, returns that name, writes the table and ends the state. A
// file that loaded, or was missing, is replaced with nothing kept.
constexpr int kReadError = ERROR_READ_FAULT;
void SetSystemError(int code) {
    ::SetLastError(static_cast<DWORD>(code));
}
#else
constexpr int kReadError = EIO;
// The read call itself gives only -1, so the reason has to be left in errno, as the system does.
void SetSystemError(int code) {
    errno = code;
}
#endif

// Reads as the system does until `failAt` bytes have been read, then fails
// with a read error, as a failing disk does.
FileReadCalls FailingAfter(std::size_t failAt) {
    // Kept behind a shared pointer because the calls are copied into the cases and handed on: all
    // copies count together, and the count is never set back.
    auto read = std::make_shared<std::size_t>(0);
    const FileReadCalls system = FileReadCalls::System();
    return {[=](NativeFile file, void* buffer, std::size_t size) -> std::int64_t {
        if (*read >= failAt) {
            SetSystemError(kReadError);
            return -1;
        }
        // Cut so that the failure comes at the exact byte whatever the buffer's size: with failAt
        // 1000, a request for 4096 bytes gets at most 1000, and once 1000 are read the next call
        // fails.
        const std::int64_t count = system.read(file, buffer, std::min(size, failAt - *read));
        // The end of the file (0) and an error (-1) must not be added; -1 would wrap around as an
        // unsigned size.
        if (count > 0) {
            *read += static_cast<std::size_t>(count);
        }
        return count;
    }};
}

// "dane.dat.nieczytelny-" and a time stamp, "20261224-113005".
bool IsKeptUnreadName(const std::string& name) {
    const std::string prefix = "dane.dat.nieczytelny-";
    const std::string pattern = "dddddddd-dddddd";
    // The length is checked first, which keeps the indexing below in range. compare gives 0 for
    // equal, so any other value means a different prefix.
    if (name.size() != prefix.size() + pattern.size() || name.compare(0, prefix.size(), prefix)) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = name[prefix.size() + i];
        // A 'd' stands for any digit and the hyphen for itself; whether the digits make a real
        // date is not checked.
        if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> FilesBeside(const std::string& folder) {
    std::vector<std::string> names = LeftoverFiles(folder);
    // A directory is listed in no set order, so the names are sorted before being compared.
    std::sort(names.begin(), names.end());
    return names;
}

using UnreadFileTest = DataFileTest;

TEST_F(UnreadFileTest, TheFirstSaveAfterAFailedLoadKeepsTheUnreadFileByANewName) {
    PhoneBookTable saved;
    FillTable(saved, "stary");
    const std::string book = FormatTableFile(saved);
    // The full table is well over 1000 bytes, so its reading stops midway; the other file is one
    // byte above the limit.
    const struct {
        const char* what;
        std::string bytes;
        FileReadCalls calls;
        std::string message;
    } cases[] = {
        {"a read error half way", book, FailingAfter(1000), InOutErrorMessage(kReadError)},
        {"a file too large for a table", std::string(MaxTableFileBytes + 1, 'x'),
         FileReadCalls::System(), "Plik dane.dat jest za duży na tabelę: ponad 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file that the case before kept, as each case expects exactly one.
        for (const std::string& name : FilesBeside(m_directory.path())) {
            std::filesystem::remove(name);
        }
        WriteFileBytes("dane.dat", c.bytes);
#ifndef _WIN32
        // Taken before the load, to compare the inode with that of the kept file.
        struct stat unread {};
        ASSERT_EQ(::stat("dane.dat", &unread), 0);
#endif
        DataFile file("dane.dat", FileWriteCalls::System(), c.calls);
        PhoneBookTable table;
        EXPECT_EQ(MessageOf([&] { file.Load(table); }), c.message);
        EXPECT_TRUE(file.Unread());
        table.SetSlotDescription(5, "nowy");

        const std::string kept = file.Save(table);

        EXPECT_TRUE(IsKeptUnreadName(kept)) << kept;
        EXPECT_EQ(FilesBeside(m_directory.path()), std::vector<std::string>{kept});
        // Compared outside EXPECT_EQ, which would print both contents, over 16 MB, on a mismatch.
        EXPECT_TRUE(ReadFileBytes(kept) == c.bytes) << "the unread file is kept whole";
#ifndef _WIN32
        struct stat keptInfo {};
        ASSERT_EQ(::stat(kept.c_str(), &keptInfo), 0);
        EXPECT_EQ(keptInfo.st_ino, unread.st_ino) << "kept by a name, not copied";
#endif
        EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(table));
        EXPECT_FALSE(file.Unread());

        // The file is the program's own again: the next save keeps nothing.
        EXPECT_EQ(file.Save(table), "");
        EXPECT_EQ(FilesBeside(m_directory.path()), std::vector<std::string>{kept});
    }
}

TEST_F(UnreadFileTest, AMissingOrAWellReadFileIsReplacedAsAlways) {
    const struct {
        const char* what;
        bool exists;
    } cases[] = {
        {"no dane.dat yet", false},
        {"a file that loaded", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("dane.dat");
        if (c.exists) {
            WriteFileBytes("dane.dat", "Dom\r\n0123\r\n");
        }
        DataFile file;
        PhoneBookTable table;
        EXPECT_EQ(MessageOf([&] { file.Load(table); }), c.exists ? "" : "File not found");
        // A missing file also makes the load fail, but there is no content to lose, so it does not
        // count as unread.
        EXPECT_FALSE(file.Unread());
        EXPECT_EQ(file.Save(table), "");
        EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(table));
        EXPECT_TRUE(FilesBeside(m_directory.path()).empty());
    }
}

}  // namespace
