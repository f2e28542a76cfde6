// SPDX-License-Identifier: GPL-3.0-or-later
// The table's operations that the window and the command line share: what
// a load takes for a table, the save with its copy and the copy's warning,
// the exports that never take the data file's place, and the import's
// rules of nothing to store.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "contacts/export_writers.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "operations/table_export.h"
#include "operations/table_import.h"
#include "operations/table_load.h"
#include "operations/table_save.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/export_file.h"
#include "storage/in_out_error.h"
#include "storage/table_copies.h"
#include "support/temporary_directory.h"

namespace {

using phonebook::PhoneBookTable;
namespace fs = std::filesystem;

// Leaves a gap between slots 0 and 5, so that exports with and without the empty slots differ.
PhoneBookTable SmallTable() {
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    // The literal is split because a hex escape takes in all hex digits that follow: "\xF3d" in
    // one piece would be read as a single escape, with the letter d lost in it.
    table.SetSlotDescription(5,
                             "\xA3\xF3"
                             "d\x9F");  // Łódź
    table.SetSlotNumber(5, "600100200");
    return table;
}

// Turns the table into one text a slot, such as "Dom/0123", so that a failed comparison shows
// which slot differs. Descriptions and numbers alone are compared; a change in another column goes
// unseen.
std::vector<std::string> Cells(const PhoneBookTable& table) {
    std::vector<std::string> cells;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        cells.push_back(table.GetSlotDescription(p) + "/" + table.GetSlotNumber(p));
    }
    return cells;
}

// --- Load ------------------------------------------------------------------------

TEST(TableLoadTest, AnImportAddsToAnEmptyTableOnlyWhereTheDataFileIsNotThere) {
    // The temporary folder is also the current one while this object lives, which is why bare
    // names such as "zapisany.dat" stay inside it.
    TemporaryDirectory folder;
    storage::WriteTableFile(SmallTable(), "zapisany.dat");
    // A folder under a file's name exists but cannot be read as a table, which gives a failing
    // load without touching access rights.
    fs::create_directory("folder.dat");
    const struct {
        const char* name;
        bool loads;
        std::vector<std::string> cells;
    } cases[] = {
        {"zapisany.dat", true, Cells(SmallTable())},
        {"nie-ma.dat", true, Cells(PhoneBookTable())},
        // The same whether the system tells a missing folder apart or not.
        {"nie-ma/dane.dat", true, Cells(PhoneBookTable())},
        // There, but no table: never taken for an empty one.
        {"folder.dat", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage::DataFile file(c.name);
        if (c.loads) {
            EXPECT_EQ(Cells(operations::LoadImportTarget(file)), c.cells);
            // A file that is not there does not count as unread: there is nothing that the next
            // save would have to put aside.
            EXPECT_FALSE(file.Unread());
        } else {
            // The failure must reach the caller and also stay noted in `file`, because
            // SaveDataFile later relies on that note to keep the old contents.
            EXPECT_THROW(operations::LoadImportTarget(file), storage::InOutError);
            EXPECT_TRUE(file.Unread()) << "its next save keeps it";
        }
    }
}

TEST(TableLoadTest, ANamedTableFileThatHoldsNoTableIsRefusedBeforeItIsRead) {
    TemporaryDirectory folder;
    storage::WriteTableFile(SmallTable(), "tabela.dat");
    WriteFileBytes("pusty.dat", "");
    // Written as a try block, not as EXPECT_THROW, because the text of the error is checked too.
    try {
        operations::ReadTableFile("pusty.dat");
        ADD_FAILURE() << "read";
    } catch (const operations::NoTableFile& error) {
        EXPECT_EQ(error.what(), storage::NoTableFileReason("pusty.dat"));
    }
    EXPECT_EQ(Cells(operations::ReadTableFile("tabela.dat")), Cells(SmallTable()));
    // A file the user names and that is not there is an error, not a table.
    try {
        // Unlike LoadImportTarget, which takes an absent file for an empty table, this reader is
        // strict. The error must be the system's, not NoTableFile, so the two catch blocks tell
        // them apart.
        operations::ReadTableFile("nie-ma.dat");
        ADD_FAILURE() << "read";
    } catch (const operations::NoTableFile&) {
        ADD_FAILURE() << "refused as no table";
    } catch (const storage::InOutError&) {
    }
    try {
        // The second argument is no path, just the name that the message gives to bytes which came
        // from elsewhere, here the standard input.
        operations::ReadTableBytes("", "standardowe wejście");
        ADD_FAILURE() << "read";
    } catch (const operations::NoTableFile& error) {
        EXPECT_STREQ(error.what(), "standardowe wejście jest puste");
    }
    // The same entry point with good bytes: it reads back what FormatTableFile writes, and the
    // name "-" plays no part in the result.
    EXPECT_EQ(Cells(operations::ReadTableBytes(storage::FormatTableFile(SmallTable()), "-")),
              Cells(SmallTable()));
}

// --- Save ------------------------------------------------------------------------

TEST(TableSaveTest, ACopyThatCannotBeKeptStopsNoSaveAndIsToldOnce) {
    TemporaryDirectory folder;
    // Gives the save an old file to copy, so that the copying is really tried and fails.
    storage::WriteTableFile(PhoneBookTable(), storage::DataFileName);
    // The copies' root is a file: no folder can be made there.
    WriteFileBytes("kopie", "");
    storage::TableCopies copies(folder.File("kopie"));
    // Both saves below get this object and the same `copies`, as saves in one session would; with
    // new ones for the second save, a warning told once could not be tested.
    storage::DataFile file;

    const operations::SaveNotes first = operations::SaveDataFile(SmallTable(), copies, file);
    // The new table is in place although its copy failed: the failure comes back as a note and not
    // as an exception.
    EXPECT_EQ(ReadFileBytes(storage::DataFileName), storage::FormatTableFile(SmallTable()));
    ASSERT_TRUE(first.copyWarning.has_value());
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // warning begins and leaves the rest of its text open.
    EXPECT_EQ(first.copyWarning->rfind("Nie udało się zachować kopii pliku dane.dat", 0), 0u)
        << *first.copyWarning;
    // An empty name means that nothing had to be put aside, as no load of this file has failed.
    EXPECT_EQ(first.unreadKeptAs, "");

    PhoneBookTable changed = SmallTable();
    changed.SetSlotNumber(0, "4");
    // The copy fails again, since "kopie" is still a file. The changed number makes the new bytes
    // differ, which proves that this save wrote as well.
    const operations::SaveNotes second = operations::SaveDataFile(changed, copies, file);
    EXPECT_EQ(ReadFileBytes(storage::DataFileName), storage::FormatTableFile(changed));
    EXPECT_FALSE(second.copyWarning.has_value()) << "told once";
}

TEST(TableSaveTest, TheOldFileGoesToTheCopiesAndAnUnreadOneIsKeptBesideTheNew) {
    TemporaryDirectory folder;
    storage::WriteTableFile(SmallTable(), storage::DataFileName);
    storage::TableCopies copies(folder.File("kopie"));
    // Stands in for the system's read: it sets the error code as a real failed read would, then
    // returns -1. The code differs by platform, hence the two branches.
    storage::FileReadCalls failing{[](storage::NativeFile, void*, std::size_t) -> std::int64_t {
#ifdef _WIN32
        ::SetLastError(ERROR_READ_FAULT);
#else
        errno = EIO;
#endif
        return -1;
    }};
    // Writes go through the real system calls and only the reads fail, so the load below breaks
    // while the save after it can work.
    storage::DataFile file(storage::DataFileName, storage::FileWriteCalls::System(), failing);
    PhoneBookTable table;
    // This failed load is what marks the file as unread. Without it the save would have no reason
    // to keep the old file beside the new one.
    EXPECT_THROW(file.Load(table), storage::InOutError);

    const operations::SaveNotes notes = operations::SaveDataFile(table, copies, file);
    EXPECT_FALSE(notes.copyWarning.has_value());
    ASSERT_FALSE(notes.unreadKeptAs.empty());
    // The old bytes survive although the program could not read them, so they were kept without
    // going through the failing read.
    EXPECT_EQ(ReadFileBytes(notes.unreadKeptAs), storage::FormatTableFile(SmallTable()));
    EXPECT_EQ(ReadFileBytes(storage::DataFileName), storage::FormatTableFile(table));
    const std::vector<storage::TableCopy> kept = copies.List();
    // The old contents are thus kept twice: beside the new file under the name in the notes, and
    // here among the copies as an ordinary saved one.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, storage::CopyKind::Saved);
    EXPECT_EQ(ReadFileBytes(kept[0].path), storage::FormatTableFile(SmallTable()));
}

// --- Export ----------------------------------------------------------------------

TEST(TableExportTest, NoFormatIsEverWrittenOverTheDataFileHoweverItIsNamed) {
    TemporaryDirectory folder;
    storage::WriteTableFile(SmallTable(), storage::DataFileName);
    const std::string before = ReadFileBytes(storage::DataFileName);
    // The folder must exist for "sub/../dane.dat" to resolve to the data file on systems that walk
    // the path step by step.
    fs::create_directory("sub");
    std::vector<std::string> names = {"dane.dat", "./dane.dat", "sub/../dane.dat",
                                      folder.File("dane.dat")};
#ifndef _WIN32
    // A link whose own name looks like a harmless CSV file, so comparing names would not be
    // enough. Left out on Windows, where making a link can need a special right.
    fs::create_symlink("dane.dat", "lista.csv");
    names.push_back("lista.csv");
#endif
    // The table format is among them: even a file of the data file's own kind must not go there by
    // way of an export.
    for (const operations::ExportFormat format :
         {operations::ExportFormat::Csv, operations::ExportFormat::Xlsx,
          operations::ExportFormat::VCard, operations::ExportFormat::TableFile}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " " + name);
            try {
                // Exports an empty table while the data file holds a filled one, so a write that
                // slipped through would change the bytes compared below.
                operations::ExportTable(PhoneBookTable(), format, true, name,
                                        storage::DataFileName);
                ADD_FAILURE() << "written";
            } catch (const storage::ExportRefused& refused) {
                EXPECT_EQ(refused.Refusal(), storage::ExportRefusal::DataFile);
            }
            // Compared after each attempt, so that the trace names the format and the spelling
            // that did the damage.
            EXPECT_EQ(ReadFileBytes(storage::DataFileName), before);
        }
    }
    // Another table file beside it is written whole, in the data file's bytes.
    operations::ExportTable(SmallTable(), operations::ExportFormat::TableFile, false, "kopia.dat",
                            storage::DataFileName);
    EXPECT_EQ(ReadFileBytes("kopia.dat"), before);
}

TEST(TableExportTest, EachFormatWritesItsBytesAndAFailedWriteLeavesTheOldFile) {
    TemporaryDirectory folder;
    const PhoneBookTable table = SmallTable();
    const struct {
        operations::ExportFormat format;
        // FormatVCardExport and FormatTableFile take no such flag, so only CSV and XLSX appear
        // with both values.
        bool withEmptySlots;
        std::string bytes;
    } cases[] = {
        {operations::ExportFormat::Csv, false, contacts::FormatCsvExport(table, false)},
        {operations::ExportFormat::Csv, true, contacts::FormatCsvExport(table, true)},
        {operations::ExportFormat::Xlsx, false, contacts::FormatXlsxExport(table, false)},
        {operations::ExportFormat::Xlsx, true, contacts::FormatXlsxExport(table, true)},
        {operations::ExportFormat::VCard, false, contacts::FormatVCardExport(table)},
        {operations::ExportFormat::TableFile, false, storage::FormatTableFile(table)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + (c.withEmptySlots ? "+" : ""));
        // Written anew for each case, so that the export has to replace a file that is there, and
        // an export that wrote nothing could not pass on the bytes of the case before.
        WriteFileBytes("eksport", "stara zawartość");
        operations::ExportTable(table, c.format, c.withEmptySlots, "eksport",
                                storage::DataFileName);
        EXPECT_EQ(ReadFileBytes("eksport"), c.bytes);
    }

    // Starts from the system's calls and swaps the write alone, so the failure comes after the
    // steps before it have really been done.
    storage::FileWriteCalls failing = storage::FileWriteCalls::System();
    failing.write = [](storage::NativeFile, const void*, std::size_t) -> std::int64_t {
#ifdef _WIN32
        ::SetLastError(ERROR_DISK_FULL);
#else
        errno = ENOSPC;
#endif
        return -1;
    };
    // An empty table with its empty slots gives other bytes than those in "eksport", so a part
    // that was written would be noticed.
    EXPECT_THROW(operations::ExportTable(PhoneBookTable(), operations::ExportFormat::Csv, true,
                                         "eksport", storage::DataFileName, failing),
                 storage::InOutError);
    // What must be left is the output of the last case in the loop above, the table file. A case
    // added after it would change what is expected here.
    EXPECT_EQ(ReadFileBytes("eksport"), storage::FormatTableFile(table));
}

// --- Import ----------------------------------------------------------------------

contacts::ImportSource SourceOf(const std::string& vcards) {
    // Goes through the program's own reader, with no file name to go by, so the rows are those
    // that a real import of these bytes would give.
    return contacts::ReadImportBytes(vcards);
}

TEST(TableImportTest, AFileWithoutContactsOrAPlanThatPlacesNoneStoresNothing) {
    // The extension after "wew." makes this number one that cannot be stored. The contact is still
    // read, so the source is not empty while the plan places nothing.
    const std::string unstorable =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Biuro\r\nTEL:22 555 11 00 wew. 12\r\nEND:VCARD\r\n";
    // This number can be stored: "+48 601 200 300" loses its country prefix and its spaces and
    // becomes 601200300.
    const std::string storable =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:+48 601 200 300\r\nEND:VCARD\r\n";
    const struct {
        const char* what;
        contacts::ImportSource source;
        bool replace;
        operations::ImportRefusal refusal;
    } cases[] = {
        // What the readers refuse themselves; a source made otherwise says
        // so all the same.
        {"no contact at all", contacts::ImportSource{}, true,
         operations::ImportRefusal::NoContacts},
        {"a number that cannot be stored", SourceOf(unstorable), false,
         operations::ImportRefusal::NothingPlaced},
        // A whole table replaced by no contact would only be emptied.
        {"the same replacing the table", SourceOf(unstorable), true,
         operations::ImportRefusal::NothingPlaced},
        {"a contact stored", SourceOf(storable), true, operations::ImportRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const contacts::ImportSource& source = c.source;
        // A fresh table for each case, because ApplyImport changes it in place and the plan is
        // built from its contents.
        PhoneBookTable table = SmallTable();
        contacts::ImportPlan plan(table, source.rows);
        if (c.replace) {
            // Set before the checks, since they judge the plan as it stands. Without this call the
            // plan keeps its default placement.
            plan.SetPlacement({contacts::Placement::Mode::ReplaceTable, 0});
        }
        EXPECT_EQ(operations::CheckImport(source, plan), c.refusal);
        // Called even where CheckImport has just refused, to show that applying guards the table
        // by itself and does not depend on the caller having asked first.
        const operations::ImportRefusal applied = operations::ApplyImport(plan, table);
        if (c.refusal == operations::ImportRefusal::None) {
            EXPECT_EQ(applied, operations::ImportRefusal::None);
            EXPECT_EQ(table.GetSlotDescription(0), "Anna");
            EXPECT_EQ(table.GetSlotNumber(0), "601200300");
            // One filled slot where SmallTable had two: replacing also empties slot 5, which the
            // import does not write to.
            EXPECT_EQ(phonebook::FilledSlotCount(table), 1);
        } else {
            // ApplyImport sees the plan and not the source, so it cannot tell a source without
            // contacts from one whose contacts found no place. The first case thus expects
            // NoContacts above and NothingPlaced here.
            EXPECT_EQ(applied, operations::ImportRefusal::NothingPlaced);
            EXPECT_EQ(Cells(table), Cells(SmallTable()));
            // Cells leaves the label column out, so a mark set by a refused import has to be
            // looked for separately.
            EXPECT_EQ(table.Cell(1, PhoneBookTable::LabelColumn), "") << "nothing marked";
        }
    }
    // Looks at the source alone, before a plan exists, so it can answer as soon as the file has
    // been read.
    EXPECT_EQ(operations::CheckImportSource(SourceOf(storable)), operations::ImportRefusal::None);
}

}  // namespace
