// SPDX-License-Identifier: GPL-3.0-or-later
// The exported file never takes the data file's place, however its name is
// spelt, and a name that holds no file to write gets a reason of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/export_file.h"
#include "storage/file_identity.h"
#include "support/temporary_directory.h"

namespace {

using namespace storage;

constexpr char kTable[] = "Stary\r\n111\r\n";

TEST(ExportFileTest, TheDataFileIsRefusedByWhatItIsNotByHowItsNameIsSpelt) {
    TemporaryDirectory directory;
    WriteFileBytes("dane.dat", kTable);
    std::filesystem::create_directory("sub");
    WriteFileBytes("kopia.dat", kTable);
    std::filesystem::create_hard_link("dane.dat", "drugi.dat");
    const struct {
        std::string name;
        bool dataFile;
    } cases[] = {
        {"dane.dat", true},
        {"./dane.dat", true},
        {"sub/../dane.dat", true},
        {directory.File("dane.dat"), true},
        // A second name of the same file is the same file.
        {"drugi.dat", true},
        // The same bytes in another file are another file.
        {"kopia.dat", false},
        {"sub/dane.dat", false},
        {"nowy.csv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSameFile(c.name, "dane.dat"), c.dataFile);
        EXPECT_EQ(IsSameFile("dane.dat", c.name), c.dataFile);
        try {
            WriteExportFile(c.name, "eksport", "dane.dat");
            EXPECT_FALSE(c.dataFile) << "written over the data file";
            EXPECT_EQ(ReadFileBytes(c.name), "eksport");
        } catch (const ExportRefused& refused) {
            EXPECT_TRUE(c.dataFile) << refused.what();
            EXPECT_EQ(refused.Refusal(), ExportRefusal::DataFile);
            EXPECT_NE(std::string(refused.what()).find("plik danych dane.dat"), std::string::npos)
                << refused.what();
        }
        EXPECT_EQ(ReadFileBytes("dane.dat"), kTable);
    }
    // Nothing there is nothing's twin, not even its own.
    EXPECT_FALSE(IsSameFile("brak.dat", "brak.dat"));
}

// Before the first save there is no data file to compare with, yet an export
// under its name would become the table that the next start loads.
TEST(ExportFileTest, ADataFileNotMadeYetIsRefusedByItsPlace) {
    TemporaryDirectory directory;
    std::filesystem::create_directory("sub");
    const struct {
        std::string name;
        bool dataFile;
    } cases[] = {
        {"dane.dat", true},
        {"./dane.dat", true},
        {"sub/../dane.dat", true},
        {directory.File("dane.dat"), true},
        {"sub/dane.dat", false},
        {"dane.dat.csv", false},
        {"nowy.csv", false},
#ifdef _WIN32
        // The system drops a name's last dots and blanks.
        {"dane.dat.", true},
        {"dane.dat ", true},
        {"DANE.DAT", true},
#else
        // Links that lead to where the data file would be made, and one
        // that leads elsewhere.
        {"lista.csv", true},
        {"sub/wiele.csv", true},
        {"obok.csv", false},
#endif
    };
#ifndef _WIN32
    std::filesystem::create_symlink("dane.dat", "lista.csv");
    std::filesystem::create_symlink("../lista.csv", "sub/wiele.csv");
    std::filesystem::create_symlink("sub/inny.dat", "obok.csv");
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NamesTheFile(c.name, "dane.dat"), c.dataFile);
        try {
            WriteExportFile(c.name, "eksport", "dane.dat");
            EXPECT_FALSE(c.dataFile) << "the export took the data file's place";
            std::filesystem::remove(c.name);
        } catch (const ExportRefused& refused) {
            EXPECT_TRUE(c.dataFile) << refused.what();
            EXPECT_EQ(refused.Refusal(), ExportRefusal::DataFile);
        }
        EXPECT_FALSE(std::filesystem::exists("dane.dat"));
    }
}

TEST(ExportFileTest, AFolderIsRefusedWithAReasonAndAPlainFileOrNothingIsOurs) {
    TemporaryDirectory directory;
    std::filesystem::create_directory("lista.csv");
    try {
        WriteExportFile("lista.csv", "eksport", "dane.dat");
        ADD_FAILURE() << "a folder taken for a file";
    } catch (const ExportRefused& refused) {
        EXPECT_EQ(refused.Refusal(), ExportRefusal::Folder);
        EXPECT_EQ(std::string(refused.what()),
                  "To jest folder, a nie plik. Wybierz albo wpisz nazwę pliku.");
    }
    EXPECT_TRUE(std::filesystem::is_directory("lista.csv"));

    WriteFileBytes("plik.conf", "[ports]\r\n");
    EXPECT_TRUE(IsPlainFileOrAbsent("plik.conf"));
    EXPECT_TRUE(IsPlainFileOrAbsent("brak.conf"));
    EXPECT_FALSE(IsPlainFileOrAbsent("lista.csv"));
}

#ifdef _WIN32
TEST(ExportFileTest, ADevicesNameIsRefusedBeforeTheDeviceIsOpened) {
    TemporaryDirectory directory;
    for (const char* name : {"NUL", "COM2", "\\\\.\\COM2", "\\\\.\\pipe\\programator"}) {
        SCOPED_TRACE(name);
        try {
            WriteExportFile(name, "eksport", "dane.dat");
            ADD_FAILURE() << "written into a device";
        } catch (const ExportRefused& refused) {
            EXPECT_EQ(refused.Refusal(), ExportRefusal::Device);
        }
    }
}
#endif

}  // namespace
