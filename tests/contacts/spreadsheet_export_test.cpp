// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet export: the texts a spreadsheet would take for numbers,
// dates or formulas kept as texts, read back by the import to the same
// table, and shown exactly by LibreOffice Calc where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "contacts/csv_reader.h"
#include "contacts/export_writers.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "contacts/spreadsheet_file.h"
#include "contacts/stored_zip.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/windows1250.h"
#include "support/temporary_directory.h"

namespace {

using namespace contacts;
using phonebook::PhoneBookTable;

// What a spreadsheet would change: leading zeros, "00", sixteen digits,
// formulas, dates, a text like an XML or an Office escape, blanks at the ends.
PhoneBookTable AwkwardTable() {
    const struct {
        int position;
        const char* description;  // UTF-8
        const char* number;
    } slots[] = {
        {0, "Infolinia", "0800123456"},
        {1, "Niemcy", "00491712345678"},
        {2, "Szesnaście cyfr", "1234567890123456"},
        {3, "=1+1", "0"},
        {4, "+48 to nie wzór", "112"},
        {5, "-5", "0000000000000000"},
        {6, "@SUMA(A1)", "997"},
        {7, "1.02", "01"},
        {8, "12/03", "3"},
        {9, "<b>&amp;\"'</b>", "4"},
        {10, "_x0041_ zostaje", "5"},
        {11, " z blankami ", ""},
        {12, "", "600100200"},
        {127, "Łódź Żółć ĄĘŚ", "0048"},
    };
    PhoneBookTable table;
    for (const auto& slot : slots) {
        table.SetSlotDescription(slot.position, phonebook::windows1250::FromUtf8(slot.description));
        table.SetSlotNumber(slot.position, slot.number);
    }
    return table;
}

void ExpectSameSlots(const PhoneBookTable& actual, const PhoneBookTable& expected) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(actual.GetSlotDescription(p), expected.GetSlotDescription(p));
        EXPECT_EQ(actual.GetSlotNumber(p), expected.GetSlotNumber(p));
    }
}

TEST(SpreadsheetExportTest, TheImportReadsTheExportBackToTheSameTable) {
    const PhoneBookTable original = AwkwardTable();
    const struct {
        const char* name;
        std::string bytes;
    } exports[] = {
        {"XLSX", FormatXlsxExport(original, false)},
        {"XLSX with the empty slots", FormatXlsxExport(original, true)},
        {"CSV", FormatCsvExport(original, false)},
    };
    for (const auto& exported : exports) {
        SCOPED_TRACE(exported.name);
        const ImportSource source = ReadImportBytes(exported.bytes);
        EXPECT_EQ(source.format, SourceFormat::OwnCsv);
        PhoneBookTable table;
        table.SetSlotDescription(50, "Było");
        ImportPlan plan(table, source.rows);
        plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
        plan.Apply(table);
        ExpectSameSlots(table, original);
    }
}

TEST(SpreadsheetExportTest, AWorkbookThatIsNotTheExportIsRefusedWithItsReason) {
    std::string saved = FormatXlsxExport(AwkwardTable(), false);
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut short", saved.substr(0, saved.size() / 2), "Plik arkusza jest uszkodzony"},
        {"another sheet", XlsxWorkbook("Arkusz1", {{{"Imię"}, {"Wiek"}}, {{"Ala"}, {"7", true}}}),
         "W arkuszu nie ma tabeli eksportu tego programu\n"
         "(kolumny Pozycja, Opis numeru, Nr telefonu)"},
        {"no sheet", StoredZip({{"mimetype", "x"}}), "W pliku nie ma arkusza z tabelą"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadImportBytes(c.bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const ImportError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Saved again by a spreadsheet, its parts are compressed (method 8).
    std::string compressed = saved;
    for (std::size_t at = compressed.find("PK\x01\x02"); at != std::string::npos;
         at = compressed.find("PK\x01\x02", at + 4)) {
        compressed[at + 10] = 8;
    }
    try {
        ReadImportBytes(compressed);
        ADD_FAILURE() << "read without an error";
    } catch (const ImportError& error) {
        EXPECT_NE(std::string(error.what()).find("zapisz go w tym programie jako CSV"),
                  std::string::npos)
            << error.what();
    }
}

#ifndef _WIN32
TEST(SpreadsheetExportTest, LibreOfficeCalcShowsEveryTextExactly) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "LibreOffice Calc (soffice) is not installed: "
                        "bash scripts/install-deps.sh --test installs libreoffice-calc-nogui";
    }
    TemporaryDirectory folder;
    const PhoneBookTable table = AwkwardTable();
    WriteFileBytes(folder.File("tabela.xlsx"), FormatXlsxExport(table, false));
    // Calc's own profile in the folder, so that no running Calc is asked;
    // the sheet written back as CSV: ";" between cells, quotes, UTF-8.
    const std::string command =
        "soffice --headless -env:UserInstallation=file://" + folder.path() +
        "/profile --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' --outdir " +
        folder.path() + "/calc " + folder.File("tabela.xlsx") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = TextAsUtf8(ReadFileBytes(folder.File("calc/tabela.csv")));
    const CsvRecords records = ParseCsv(text, ';');
    std::vector<std::vector<std::string>> shown;
    for (std::size_t r = 0; r < records.size(); ++r) {
        shown.push_back(records[r].Cells());
    }
    std::vector<std::vector<std::string>> expected = {{"Pozycja", "Opis numeru", "Nr telefonu"}};
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        const std::string description = phonebook::windows1250::ToUtf8(table.GetSlotDescription(p));
        if (!description.empty() || !table.GetSlotNumber(p).empty()) {
            expected.push_back({std::to_string(p), description, table.GetSlotNumber(p)});
        }
    }
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        // Calc leaves off the empty cells at a row's end.
        shown[r].resize(3);
        EXPECT_EQ(shown[r], expected[r]);
    }
}
#endif

}  // namespace
