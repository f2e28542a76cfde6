// SPDX-License-Identifier: GPL-3.0-or-later
// The system's error codes as the reasons users meet, and the line that
// tells a file's failure from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "phonebook/phone_book_table.h"
#include "phonebook/system_reason.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/input_bytes.h"
#include "storage/system_error.h"
#include "support/temporary_directory.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

using phonebook::FileAction;
using phonebook::SystemReason;
using storage::FileErrorText;
using storage::InOutError;

TEST(SystemErrorTest, WindowsCodesAreTheReasonsUsersMeet) {
    const struct {
        unsigned long code;
        SystemReason reason;
    } cases[] = {
        {2, SystemReason::NoSuchFile},       {3, SystemReason::NoSuchFolder},
        {4, SystemReason::TooManyOpenFiles}, {5, SystemReason::AccessDenied},
        {15, SystemReason::NoSuchFolder},    {19, SystemReason::ReadOnlyFileSystem},
        {21, SystemReason::NoSuchDevice},    {23, SystemReason::InputOutput},
        {32, SystemReason::InUse},           {33, SystemReason::InUse},
        {39, SystemReason::DiskFull},        {80, SystemReason::FileExists},
        {109, SystemReason::NoReader},       {112, SystemReason::DiskFull},
        {123, SystemReason::InvalidName},    {206, SystemReason::NameTooLong},
        {223, SystemReason::FileTooBig},     {231, SystemReason::Busy},
        {232, SystemReason::NoReader},       {267, SystemReason::NotFolder},
        {1117, SystemReason::InputOutput},   {1295, SystemReason::QuotaExceeded},
        {1921, SystemReason::LinkLoop},      {0, SystemReason::Other},
        {87, SystemReason::Other},           {1234, SystemReason::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(storage::ReasonOfWindowsError(c.code), c.reason);
    }
}

#ifndef _WIN32
TEST(SystemErrorTest, ErrnoValuesAreTheReasonsUsersMeet) {
    const struct {
        int code;
        SystemReason reason;
    } cases[] = {
        {ENOENT, SystemReason::NoSuchFile},
        {EACCES, SystemReason::AccessDenied},
        {EPERM, SystemReason::AccessDenied},
        {EISDIR, SystemReason::IsFolder},
        {ENOTDIR, SystemReason::NotFolder},
        {ENOSPC, SystemReason::DiskFull},
        {EDQUOT, SystemReason::QuotaExceeded},
        {EROFS, SystemReason::ReadOnlyFileSystem},
        {ELOOP, SystemReason::LinkLoop},
        {EBUSY, SystemReason::Busy},
        {ETXTBSY, SystemReason::InUse},
        {ENODEV, SystemReason::NoSuchDevice},
        {EIO, SystemReason::InputOutput},
        {EFBIG, SystemReason::FileTooBig},
        {ENAMETOOLONG, SystemReason::NameTooLong},
        {EMFILE, SystemReason::TooManyOpenFiles},
        {ENFILE, SystemReason::TooManyOpenFiles},
        {EEXIST, SystemReason::FileExists},
        {EAGAIN, SystemReason::NoDataYet},
        {ENXIO, SystemReason::NoReader},
        {EPIPE, SystemReason::NoReader},
        {EINVAL, SystemReason::Other},
        {0, SystemReason::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(storage::ReasonOfErrno(c.code), c.reason);
    }
}

// Each failure as the system gives it to the program's own calls.
std::string ReadFailure(const std::string& path) {
    try {
        storage::ReadInputFile(path, 1024);
    } catch (const InOutError& error) {
        return FileErrorText(error, FileAction::Read, path);
    }
    return "(read)";
}

TEST(SystemErrorTest, EachFailureOfAReadIsToldInPolishWithItsFile) {
    TemporaryDirectory folder;
    WriteFileBytes("plik.txt", "x");
    std::filesystem::create_directory("folder");
    ::symlink("petla-b", "petla-a");
    ::symlink("petla-a", "petla-b");
    ASSERT_EQ(::mkfifo("potok", 0600), 0);
    // A writer that sends nothing: the read, which never waits, finds no data.
    const int writer = ::open("potok", O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"brak.dat", "nie ma pliku brak.dat"},
        {"/nie-ma/x.csv", "nie ma folderu /nie-ma dla pliku x.csv"},
        {"brak/glebiej/x.csv", "nie ma folderu brak/glebiej dla pliku x.csv"},
        {"folder", "folder jest folderem, a nie plikiem"},
        {"plik.txt/x", "ścieżka plik.txt/x prowadzi przez plik, który nie jest folderem"},
        {"petla-a", "dowiązania symboliczne w ścieżce petla-a tworzą pętlę"},
        {"potok", "potok to potok albo urządzenie, a nie zwykły plik"},
        {"nowa\nlinia.dat", "nie ma pliku nowa\\nlinia.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string text = ReadFailure(c.path);
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        EXPECT_EQ(text.find("I/O error"), std::string::npos) << text;
        EXPECT_EQ(text.find("File not found"), std::string::npos) << text;
    }
    ::close(writer);
}

#endif

TEST(SystemErrorTest, TheSystemsOwnTextOnlyForACodeOutsideTheTable) {
    TemporaryDirectory folder;
#ifdef _WIN32
    const int inTable = 112;  // ERROR_DISK_FULL
    const int outside = 87;   // ERROR_INVALID_PARAMETER
#else
    const int inTable = ENOSPC;
    const int outside = EINVAL;
#endif
    EXPECT_EQ(FileErrorText(InOutError(inTable), FileAction::Write, "x.csv"),
              "brak miejsca na dysku na plik x.csv");
    const std::string other = FileErrorText(InOutError(outside), FileAction::Write, "x.csv");
    EXPECT_EQ(other, "nie można zapisać pliku x.csv (błąd " + std::to_string(outside) + ": " +
                         storage::SystemErrorText(outside) + ")");
    EXPECT_FALSE(storage::SystemErrorText(outside).empty());
    // What a save adds about the files it left follows the reason.
    const std::string kept = FileErrorText(
        InOutError(inTable, storage::InOutErrorMessage(inTable) + storage::WholeContentNote("k")),
        FileAction::Write, "x.csv");
    EXPECT_EQ(kept, "brak miejsca na dysku na plik x.csv" + storage::WholeContentNote("k"));
    // A message of its own stays, after what could not be done.
    EXPECT_EQ(
        FileErrorText(InOutError(inTable, "Plik x jest za duży na tabelę"), FileAction::Read, "x"),
        "nie można odczytać pliku x: Plik x jest za duży na tabelę");
}

// A missing data file is told from the code of the error that its load
// raised, the same way on every system, whatever the message says.
TEST(SystemErrorTest, AFileOrItsFolderNotThereIsAMissingFileAndNothingElseIs) {
    TemporaryDirectory folder;
    std::filesystem::create_directory("folder.dat");
    WriteFileBytes("plik", "");
    // Windows says of a path through a file that the path is not found, as
    // of a folder that is not there.
#ifdef _WIN32
    constexpr bool kThroughAFileIsMissing = true;
#else
    constexpr bool kThroughAFileIsMissing = false;
#endif
    const struct {
        const char* name;
        bool missing;
    } loads[] = {
        {"nie-ma.dat", true},
        {"nie-ma/dane.dat", true},
        {"folder.dat", false},
        // A file where a folder of the path should be.
        {"plik/dane.dat", kThroughAFileIsMissing},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.name);
        phonebook::PhoneBookTable table;
        try {
            storage::LoadTable(table, c.name);
            ADD_FAILURE() << "loaded";
        } catch (const InOutError& error) {
            EXPECT_EQ(storage::IsMissingFile(error), c.missing) << error.ErrorCode();
        }
    }
    // "File not found" in the message of an error of another code is no
    // missing file, nor is an error of the program's own.
    EXPECT_FALSE(storage::IsMissingFile(InOutError(0, "File not found")));
#ifdef _WIN32
    EXPECT_TRUE(storage::IsMissingFile(InOutError(2)));  // ERROR_FILE_NOT_FOUND
    EXPECT_TRUE(storage::IsMissingFile(InOutError(3)));  // ERROR_PATH_NOT_FOUND
    EXPECT_FALSE(storage::IsMissingFile(InOutError(5, "File not found")));
#else
    EXPECT_TRUE(storage::IsMissingFile(InOutError(ENOENT)));
    EXPECT_FALSE(storage::IsMissingFile(InOutError(EACCES, "File not found")));
#endif
}

}  // namespace
