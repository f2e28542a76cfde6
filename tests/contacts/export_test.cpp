// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV and vCard exports: their exact bytes, and an export imported
// again giving the same table.
#include <gtest/gtest.h>

#include <string>

#include "contacts/export_writers.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "phonebook/phone_book_table.h"

namespace {

using namespace contacts;
using phonebook::PhoneBookTable;

// Fills phone book tables in memory, formats them as CSV or vCard and checks the text byte for
// byte, or reads it back. Descriptions enter a table as Windows-1250 bytes while both exports are
// UTF-8, so the input and the expected strings spell the same letter differently. The last test
// runs the whole circle: FormatCsvExport or FormatVCardExport, then ReadImportBytes, then an
// ImportPlan that replaces the table, then Apply, and it compares the slots one by one with the
// original.
PhoneBookTable SmallTable() {
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    // The literal is split after \xF3 because the next letter, d, is a hex digit and would be read
    // as part of the escape.
    table.SetSlotDescription(5,
                             "\xA3\xF3"
                             "d\x9F; \"x\"");  // Łódź; "x"
    table.SetSlotNumber(5, "600");
    // The space at the end is deliberate: the CSV has to put this field in quotes although it
    // holds no semicolon or quote.
    table.SetSlotDescription(127, "Ostatni ");
    table.SetSlotNumber(127, "9");
    return table;
}

TEST(ExportTest, CsvIsUtf8WithBomSemicolonsAndCrLf) {
    EXPECT_EQ(FormatCsvExport(SmallTable(), false),
              "\xEF\xBB\xBF"
              "Pozycja;Opis numeru;Nr telefonu\r\n"
              "0;Dom;0123\r\n"
              "5;\"Łódź; \"\"x\"\"\";600\r\n"
              "127;\"Ostatni \";9\r\n");
    // With the second argument true the empty slots are written too, so there are 129 line ends:
    // the header and slots 0 to 127.
    const std::string all = FormatCsvExport(SmallTable(), true);
    EXPECT_NE(all.find("\r\n1;;\r\n2;;\r\n"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = all.find("\r\n"); at != std::string::npos;
         at = all.find("\r\n", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 129u);
}

TEST(ExportTest, VCardIsVersion3Utf8WithThePosition) {
    PhoneBookTable table;
    table.SetSlotDescription(3, "\xA3ucja, dom; \\");  // Łucja, dom; backslash
    table.SetSlotNumber(3, "600100200");
    // Comma, semicolon and backslash each gain a backslash in FN and N; the four bare semicolons
    // that end N separate empty name parts.
    EXPECT_EQ(FormatVCardExport(table),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "FN:Łucja\\, dom\\; \\\\\r\n"
              "N:Łucja\\, dom\\; \\\\;;;;\r\n"
              "TEL;TYPE=VOICE:600100200\r\n"
              "X-PROGRAMATOR-POSITION:3\r\n"
              "END:VCARD\r\n");
    EXPECT_EQ(FormatVCardExport(PhoneBookTable()), "");
}

TEST(ExportTest, LongVCardLinesAreFoldedBetweenCharacters) {
    PhoneBookTable table;
    // A hand-edited file may hold a long description; 40 letters ł.
    table.SetSlotDescription(0, std::string(40, '\xB3'));
    // Each ł takes two bytes in UTF-8, so the line is 3 + 80 = 83 bytes long and has to be folded
    // at the limit of 75.
    const std::string card = FormatVCardExport(table);
    const std::size_t start = card.find("FN:");
    const std::size_t fold = card.find("\r\n ", start);
    ASSERT_NE(fold, std::string::npos);
    EXPECT_LE(fold - start, 75u);
    // The fold falls after a whole two-byte letter.
    EXPECT_EQ((fold - start - 3) % 2, 0u);
    const ImportSource source = ReadImportBytes(card);
    ASSERT_EQ(source.rows.size(), 1u);
    std::string letters;
    for (int i = 0; i < 40; ++i) {
        letters += "ł";
    }
    EXPECT_EQ(source.rows[0].description, letters);
}

// Every character of the code page that a description can hold, in slots
// of up to 16, some slots empty, one without a number, one without a
// description.
PhoneBookTable FullTable() {
    std::string characters;
    for (int byte = 0x21; byte <= 0xFF; ++byte) {
        // DEL and the five byte values to which Windows-1250 assigns no character are left out,
        // which leaves 217 characters.
        if (byte == 0x7F || byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 ||
            byte == 0x98) {
            continue;
        }
        characters.push_back(static_cast<char>(byte));
    }
    PhoneBookTable table;
    std::size_t at = 0;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        if (p % 9 == 4) {
            continue;
        }
        // Steps of 7 through 217 characters make 31 windows, and 114 slots are filled, so each
        // character is used several times. The longer ending has 8 characters, giving 15, within
        // the 16 of a slot.
        std::string description = characters.substr(at % characters.size(), 7);
        description += p % 2 == 0 ? " a;b,\"c\"" : "\xA0\\x";
        at += 7;
        table.SetSlotDescription(p, description.substr(0, 16));
        const std::string digits = std::to_string(1000000000000000LL + p * 7919LL);
        // The number has 16 digits and is cut to 1 + p % 16 of them, so lengths from 1 to 16
        // occur: slot 5 gets 100000.
        table.SetSlotNumber(p, digits.substr(0, static_cast<std::size_t>(1 + p % 16)));
    }
    table.SetSlotNumber(10, "");
    table.SetSlotDescription(11, "");
    table.SetSlotNumber(12, "0048600123456");
    return table;
}

TEST(ExportTest, ExportThenImportGivesTheSameTable) {
    const PhoneBookTable original = FullTable();
    const struct {
        const char* name;
        std::string bytes;
        SourceFormat format;
    } cases[] = {
        {"CSV", FormatCsvExport(original, false), SourceFormat::OwnCsv},
        {"CSV with the empty slots", FormatCsvExport(original, true), SourceFormat::OwnCsv},
        {"vCard", FormatVCardExport(original), SourceFormat::VCard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportSource source = ReadImportBytes(c.bytes);
        EXPECT_EQ(source.format, c.format);
        // Into a table that holds something else entirely.
        PhoneBookTable table;
        for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
            table.SetSlotDescription(p, "stare");
            table.SetSlotNumber(p, "1");
        }
        ImportPlan plan(table, source.rows);
        plan.SetPlacement({Placement::Mode::ReplaceTable, 0});
        // A row that found no slot would be missing from the table, so this is checked before the
        // slots are compared.
        EXPECT_TRUE(plan.RowsThatDoNotFit().empty());
        plan.Apply(table);
        for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(table.GetSlotDescription(p), original.GetSlotDescription(p));
            EXPECT_EQ(table.GetSlotNumber(p), original.GetSlotNumber(p));
        }
    }
}

}  // namespace
