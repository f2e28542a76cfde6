// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet export: the texts a spreadsheet would take for numbers,
// dates or formulas kept as texts, read back by the import to the same
// table, also once a spreadsheet saved it again (deflated, shared strings),
// and shown exactly by LibreOffice Calc where it is installed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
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
    // The gaps matter as much as the texts: slots 13 to 126 stay empty, slot 11 has a description
    // without a number and slot 12 a number without a description. An export that skips
    // half-filled slots, or an import that counts rows instead of reading positions, fails on
    // them.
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
        // The table holds its descriptions as Windows-1250 bytes, so the UTF-8 literals are
        // converted on the way in. The numbers are plain ASCII digits and go in as they are.
        table.SetSlotDescription(slot.position, phonebook::windows1250::FromUtf8(slot.description));
        table.SetSlotNumber(slot.position, slot.number);
    }
    return table;
}

// Goes over every slot, not just the filled ones, so an entry left behind or moved to another
// position fails as surely as a missing one. The checks do not stop at the first difference, and
// the trace tells the slot.
void ExpectSameSlots(const PhoneBookTable& actual, const PhoneBookTable& expected) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(actual.GetSlotDescription(p), expected.GetSlotDescription(p));
        EXPECT_EQ(actual.GetSlotNumber(p), expected.GetSlotNumber(p));
    }
}

TEST(SpreadsheetExportTest, TheImportReadsTheExportBackToTheSameTable) {
    const PhoneBookTable original = AwkwardTable();
    // `format` is what the import has to recognise from the bytes alone, as no file name is handed
    // to it.
    const struct {
        const char* name;
        std::string bytes;
        SourceFormat format;
    } exports[] = {
        {"XLSX", FormatXlsxExport(original, false), SourceFormat::OwnXlsx},
        {"XLSX with the empty slots", FormatXlsxExport(original, true), SourceFormat::OwnXlsx},
        {"CSV", FormatCsvExport(original, false), SourceFormat::OwnCsv},
    };
    for (const auto& exported : exports) {
        SCOPED_TRACE(exported.name);
        const ImportSource source = ReadImportBytes(exported.bytes);
        EXPECT_EQ(source.format, exported.format);
        PhoneBookTable table;
        // Slot 50 is empty in AwkwardTable, so this entry must be gone after the import. If
        // ReplaceTable only wrote the rows it was given, ExpectSameSlots would fail at 50.
        table.SetSlotDescription(50, "Było");
        ImportPlan plan(table, source.rows);
        plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
        plan.Apply(table);
        ExpectSameSlots(table, original);
    }
}

// A file the import refuses, and the reason it gives.
struct Refusal {
    const char* what;
    std::string bytes;
    // Only a pointer: the text it points to must live as long as the cases do.
    const char* message;
};

// Taking the array by reference lets the compiler deduce Count, so a new case needs no length kept
// in step with it.
template <std::size_t Count>
void ExpectRefused(const Refusal (&cases)[Count]) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadImportBytes(c.bytes);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run; an exception of another type than ImportError is not caught here
            // and ends the test.
            ADD_FAILURE() << "read without an error";
        } catch (const ImportError& error) {
            // Compares the characters of the whole message; EXPECT_EQ on two C strings would
            // compare their addresses.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(SpreadsheetExportTest, AWorkbookThatIsNotTheExportIsRefusedWithItsReason) {
    std::string saved = FormatXlsxExport(AwkwardTable(), false);
    // Each case fails at a later stage of reading. Half a file has lost the ZIP end record, from
    // which the directory is found; the second is a readable workbook whose header row is not the
    // export's; the third is a whole archive with no worksheet among its entries.
    const Refusal cases[] = {
        {"cut short", saved.substr(0, saved.size() / 2), "Plik arkusza jest uszkodzony"},
        {"another sheet", XlsxWorkbook("Arkusz1", {{{"Imię"}, {"Wiek"}}, {{"Ala"}, {"7", true}}}),
         "W arkuszu nie ma tabeli eksportu tego programu\n"
         "(kolumny Pozycja, Opis numeru, Nr telefonu)"},
        {"no sheet", StoredZip({{"mimetype", "x"}}), "W pliku nie ma arkusza z tabelą"},
    };
    ExpectRefused(cases);
}

// A part of a workbook as a spreadsheet that saves it writes it: deflated,
// with the size it unpacks to; `claimedSize` says another size.
struct DeflatedPart {
    std::string name;
    std::string bytes;
    // Any negative value means the true size. Zero is itself a size that can be claimed, which is
    // why the default is -1 and the type is signed.
    std::int64_t claimedSize = -1;
};

// Gives the bare deflate stream that a ZIP entry holds. The negative window bits leave out the
// zlib header and checksum, which a ZIP reader would take for broken data.
std::string RawDeflate(const std::string& bytes) {
    // Zeroed because deflateInit2 reads the allocator fields: null there selects zlib's own
    // allocation.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream, so it comes after deflateInit2. Its upper bound
    // gives room to finish in the single deflate call below, which therefore must return
    // Z_STREAM_END.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer from the upper bound to the bytes really written; zeros left at the end
    // would count as part of the packed size.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Writes the lowest byte first, as ZIP fields are stored: 0x04034B50 in 4 bytes becomes 50 4B 03
// 04, the "PK" mark. `bytes` may be at most 4, since a shift by 32 is undefined, and higher bytes
// that do not fit are dropped.
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

// Builds the archive and its central directory side by side, then joins them: for each part a
// local header with the packed data goes to `archive` and a matching entry to `directory`, which
// can follow only when all the data is in place.
std::string DeflatedZip(const std::vector<DeflatedPart>& parts) {
    std::string archive;
    std::string directory;
    for (const DeflatedPart& part : parts) {
        const std::string packed = RawDeflate(part.bytes);
        // The checksum is taken over the unpacked bytes and stays true even with a claimed size,
        // so in such a case the size is the one wrong field.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(part.bytes.data()),
                                             static_cast<uInt>(part.bytes.size())));
        const auto size = static_cast<std::uint32_t>(
            part.claimedSize >= 0 ? static_cast<std::size_t>(part.claimedSize) : part.bytes.size());
        // Taken before the local header is appended, as the directory entry must point at the
        // header's first byte; for the first part that is 0.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto name = static_cast<std::uint32_t>(part.name.size());
        // The two headers share most fields in the same order, so one loop writes both, and
        // `local` marks what only the directory entry has. Up to the name, a local header comes to
        // 30 bytes and a directory entry to 46.
        for (std::string* header : {&archive, &directory}) {
            const bool local = header == &archive;
            Put(*header, local ? 0x04034B50u : 0x02014B50u, 4);
            if (!local) {
                Put(*header, 20, 2);
            }
            Put(*header, 20, 2);
            // No flags: the checksum and sizes stand in the header itself and not in a record
            // after the data.
            Put(*header, 0, 2);
            Put(*header, 8, 2);  // deflated
            Put(*header, 0, 4);  // time and date
            Put(*header, crc, 4);
            Put(*header, static_cast<std::uint32_t>(packed.size()), 4);
            Put(*header, size, 4);
            Put(*header, name, 2);
            Put(*header, 0, 2);
            if (!local) {
                Put(*header, 0, 4);  // comment, disk
                Put(*header, 0, 2);
                Put(*header, 0, 4);
                Put(*header, offset, 4);
            }
            *header += part.name;
        }
        // The data must come directly after the name in the local header, as a reader finds it by
        // adding up the lengths given there.
        archive += packed;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    // The end record, 22 bytes: its mark, two disk numbers, the entry count for this disk and in
    // total, the directory's size and offset, and the length of an empty comment.
    Put(archive, 0x06054B50u, 4);
    Put(archive, 0, 4);
    Put(archive, static_cast<std::uint32_t>(parts.size()), 2);
    Put(archive, static_cast<std::uint32_t>(parts.size()), 2);
    Put(archive, static_cast<std::uint32_t>(directory.size()), 4);
    Put(archive, directoryOffset, 4);
    Put(archive, 0, 2);
    return archive;
}

std::string SheetWithSharedStrings(const std::string& rows) {
    return "<?xml version=\"1.0\"?><worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

// The table of AwkwardTable as a spreadsheet saves it again: its texts as
// shared strings, one with a rich text and a reading aid, the positions as
// numbers, every part deflated.
std::string SavedAgain() {
    // A cell refers to a text by its place here, counted from 0. Text 3 is split into two runs
    // that join to "=1+1", and the "x" of its reading aid must not get in. The empty <si/> is text
    // 5 and has to be counted, or "0" would no longer be text 6.
    const std::string strings =
        "<sst count=\"5\"><si><t>Pozycja</t></si><si><t>Opis numeru</t></si>"
        "<si><t xml:space=\"preserve\">Nr telefonu</t></si>"
        "<si><r><rPr><b/></rPr><t>=1</t></r><r><t>+1</t></r><rPh><t>x</t></rPh></si>"
        "<si><t>0800123456</t></si><si/><si><t>0</t></si></sst>";
    // With t="s" the value is an index, otherwise a number: in row 2 the 3 in A2 is slot 3, while
    // the 3 in B2 is the text "=1+1". A3 gives no type at all, only a style, and must still be
    // read as the number 7.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"n\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>3</v></c>"
        "<c r=\"C2\" t=\"s\"><v>6</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>7</v></c><c r=\"B3\" t=\"s\"><v>5</v></c>"
        "<c r=\"C3\" t=\"s\"><v>4</v></c></row>";
    return DeflatedZip({{"[Content_Types].xml", "<Types/>"},
                        {"xl/sharedStrings.xml", strings},
                        {"xl/worksheets/sheet1.xml", SheetWithSharedStrings(rows)}});
}

TEST(SpreadsheetExportTest, AWorkbookSavedAgainWithDeflatedPartsAndSharedStringsIsRead) {
    PhoneBookTable table;
    ImportPlan plan(table, ReadImportBytes(SavedAgain()).rows);
    plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
    plan.Apply(table);
    EXPECT_EQ(table.GetSlotDescription(3), "=1+1");
    EXPECT_EQ(table.GetSlotNumber(3), "0");
    // Text 5, the empty one. Had the import skipped it while counting, this slot would be
    // described as "0" and the number of slot 3 would point past the end.
    EXPECT_EQ(table.GetSlotDescription(7), "");
    EXPECT_EQ(table.GetSlotNumber(7), "0800123456");
}

TEST(SpreadsheetExportTest, ADeflatedWorkbookOfTooMuchOrOfBrokenDataIsRefusedWithItsReason) {
    // Kept in a variable of the test because the cases hold only its c_str().
    const std::string tooBig =
        "Arkusz po rozpakowaniu jest za duży (ponad 20 MB)\ni nie może być plikiem kontaktów";
    // 30 MB of one row over and over: a few kilobytes deflated.
    const std::string hugeSheet =
        SheetWithSharedStrings(std::string(30u * 1024u * 1024u, ' ') + "<row r=\"1\"></row>");
    std::string broken = SavedAgain();
    // The first match is the name in the local header, since the directory comes last. The name
    // has 24 characters, so 30 from its start is 6 bytes into the packed data; the headers stay
    // whole.
    broken[broken.find("xl/worksheets/sheet1.xml") + 30] ^= 0x55;  // inside its deflated data
    // The limit must hold for what is really unpacked: 30 MB claimed as 1000 bytes is still too
    // much, and two parts of 15 MB, each below 20 MB, are refused for their sum. Below the limit,
    // a wrong size counts as damage. The last case refers to text 4 in a workbook without any
    // shared strings.
    const Refusal cases[] = {
        {"a bomb that says its size", DeflatedZip({{"xl/worksheets/sheet1.xml", hugeSheet}}),
         tooBig.c_str()},
        {"a bomb that hides its size", DeflatedZip({{"xl/worksheets/sheet1.xml", hugeSheet, 1000}}),
         tooBig.c_str()},
        {"the sheet and its texts too much together",
         DeflatedZip({{"xl/sharedStrings.xml", std::string(15u * 1024u * 1024u, ' ')},
                      {"xl/worksheets/sheet1.xml", std::string(15u * 1024u * 1024u, ' ')}}),
         tooBig.c_str()},
        {"a size that is not the data's",
         DeflatedZip({{"xl/worksheets/sheet1.xml", SheetWithSharedStrings(""), 10}}),
         "Plik arkusza jest uszkodzony"},
        {"broken deflated data", broken, "Plik arkusza jest uszkodzony"},
        {"a text index past the shared strings",
         DeflatedZip(
             {{"xl/worksheets/sheet1.xml",
               SheetWithSharedStrings("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>4</v></c></row>")}}),
         "Plik arkusza jest uszkodzony"},
    };
    ExpectRefused(cases);
}

#ifndef _WIN32
// Runs LibreOffice Calc on `file` in `folder`, its own profile there so that no running
// Calc is asked, and gives the path of what it wrote to `filter` in folder/calc.
std::string ConvertedByCalc(const TemporaryDirectory& folder, const std::string& file,
                            const std::string& filter, const std::string& extension) {
    // The filter is quoted because its name holds spaces and parentheses, which the shell would
    // otherwise act on.
    const std::string command = "soffice --headless -env:UserInstallation=file://" + folder.path() +
                                "/profile --convert-to '" + filter + "' --outdir " + folder.path() +
                                "/calc " + folder.File(file) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The output keeps the input's base name, so "tabela.xlsx" becomes calc/tabela.csv. Converted
    // to xlsx it has the very same name, and only the separate folder keeps it from replacing the
    // input.
    return folder.File("calc/" + file.substr(0, file.rfind('.')) + "." + extension);
}

bool CalcInstalled() {
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

constexpr char kNoCalc[] =
    "LibreOffice Calc (soffice) is not installed: "
    "bash scripts/install-deps.sh --test installs libreoffice-calc-nogui";

TEST(SpreadsheetExportTest, LibreOfficeCalcShowsEveryTextExactly) {
    if (!CalcInstalled()) {
        GTEST_SKIP() << kNoCalc;
    }
    TemporaryDirectory folder;
    const PhoneBookTable table = AwkwardTable();
    WriteFileBytes(folder.File("tabela.xlsx"), FormatXlsxExport(table, false));
    // The sheet written back as CSV: ";" between cells, quotes, UTF-8.
    const std::string text = TextAsUtf8(ReadFileBytes(ConvertedByCalc(
        folder, "tabela.xlsx", "csv:Text - txt - csv (StarCalc):59,34,76,1", "csv")));
    // The separator must match the 59 in the filter above, the code of ";".
    const CsvRecords records = ParseCsv(text, ';');
    std::vector<std::vector<std::string>> shown;
    for (std::size_t r = 0; r < records.size(); ++r) {
        shown.push_back(records[r].Cells());
    }
    // Built from the table and not from the export, so a fault in the writer cannot hide in both
    // sides: the header, then a row for each slot with a description or a number, 15 rows in all.
    std::vector<std::vector<std::string>> expected = {{"Pozycja", "Opis numeru", "Nr telefonu"}};
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        const std::string description = phonebook::windows1250::ToUtf8(table.GetSlotDescription(p));
        if (!description.empty() || !table.GetSlotNumber(p).empty()) {
            expected.push_back({std::to_string(p), description, table.GetSlotNumber(p)});
        }
    }
    // Fatal, because the loop below indexes `shown` by the rows of `expected`.
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        // Calc leaves off the empty cells at a row's end.
        shown[r].resize(3);
        EXPECT_EQ(shown[r], expected[r]);
    }
}

TEST(SpreadsheetExportTest, AnExportSavedAgainByLibreOfficeCalcIsReadBackToTheSameTable) {
    if (!CalcInstalled()) {
        GTEST_SKIP() << kNoCalc;
    }
    TemporaryDirectory folder;
    const PhoneBookTable original = AwkwardTable();
    WriteFileBytes(folder.File("tabela.xlsx"), FormatXlsxExport(original, false));
    const std::string saved = ReadFileBytes(
        ConvertedByCalc(folder, "tabela.xlsx", "xlsx:Calc MS Excel 2007 XML", "xlsx"));
    // What Calc writes: deflated parts, the texts as shared strings.
    ASSERT_NE(saved.find("xl/sharedStrings.xml"), std::string::npos);
    // Starts empty, so whatever it holds in the end came through Calc.
    PhoneBookTable table;
    ImportPlan plan(table, ReadImportBytes(saved).rows);
    plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
    plan.Apply(table);
    ExpectSameSlots(table, original);
}
#endif

}  // namespace
