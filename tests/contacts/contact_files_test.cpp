// SPDX-License-Identifier: GPL-3.0-or-later
// Contacts files as phones and address books write them, read and cleaned
// for the table: what every row becomes, and the messages for files that
// cannot be imported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/system_reason.h"
#include "phonebook/windows1250.h"
#include "support/contact_fixtures.h"
#include "support/temporary_directory.h"

namespace {

using namespace contacts;
using phonebook::PhoneBookTable;

constexpr unsigned kCut = DescriptionCut;
constexpr unsigned kReplaced = DescriptionCharactersReplaced;
constexpr unsigned kCountry = NumberCountryCodeChanged;

struct ExpectedRow {
    std::string description;  // as stored, written here as UTF-8
    std::string number;
    unsigned flags;
};

struct FileCase {
    const char* fixture;
    SourceFormat format;
    std::vector<ExpectedRow> rows;
};

const std::vector<FileCase>& FileCases() {
    static const std::vector<FileCase> cases = {
        {"android_2.1_qp_utf8.vcf",
         SourceFormat::VCard,
         {
             {"Grażyna Żuł kom.", "600123456", kCut | kCountry},
             {"Grażyna Żuł dom.", "221234567", kCut},
             {"Krzysztof Wierzb", "501222333", kCut | kCountry},
             {"Bank", "801100200", 0},  // no FN, an empty N: the ORG
         }},
        {"nokia_2.1_latin2_cp1250.vcf",
         SourceFormat::VCard,
         {
             {"Jaś Małecka", "602111222", 0},
             {"Józef Ślusarz", "585551234", kCountry},
             {"Łucja Świątek", "609876543", 0},
         }},
        {"iphone_3.0_folded.vcf",
         SourceFormat::VCard,
         {
             {"Grzegorz Br kom.", "601234567", kCut | kCountry},
             {"Grzegorz Br dom.", "226201122", kCut},
             {"Grzegorz Br tel.", "0015550109999", kCut | kCountry},
             {"Ewa Nowak kom.", "600100200", kCountry},
             {"Ewa Nowak kom. 2", "600100201", kCountry},
             {"Ewa Nowak faks", "225550199", kCountry},
         }},
        {"addressbook_4.0.vcf",
         SourceFormat::VCard,
         {
             {"Zofia Wróbe kom.", "512345678", kCut | kCountry},
             {"Zofia Wró służb.", "48225550100", kCut | NumberHasExtension},
             {"Zofia Wróbe dom.", "00442079460958", kCut | kCountry},
             {"Hôtel Orsted AEr", "004533123456", kReplaced | kCut | kCountry},
             {"Taxi Kraków", "19191", kReplaced},
         }},
        {"google_contacts.csv",
         SourceFormat::GoogleCsv,
         {
             {"Małgorzata kom.", "691111222", kCut | kCountry},
             {"Małgorzat kom. 2", "691111223", kCut | kCountry},
             {"Małgorzata dom.", "124112233", kCut},
             {"Piotr Zieliński", "48123456789", NumberHasExtension},
             {"Apteka Pod Orłem", "124220011", kCountry},
         }},
        {"google_contacts_old.csv",
         SourceFormat::GoogleCsv,
         {{"Jan Kowalski", "600700800", kCountry}}},
        {"outlook_pl_utf16.csv",
         SourceFormat::OutlookCsv,
         {
             {"Bożena Kę służb.", "225556677", kCut},
             {"Bożena Kęsi faks", "225556678", kCut},
             // "Telefon podstawowy" repeats the mobile number: once only.
             {"Bożena Kęsi kom.", "602333444", kCut},
             {"Tomasz Grześ", "600000001", kCountry},
         }},
        {"outlook_en.csv",
         SourceFormat::OutlookCsv,
         {
             {"John Smith dom.", "00442079460000", kCountry},
             {"John Smith kom.", "00447700900123", kCountry},
         }},
        {"spreadsheet_pl_cp1250.csv",
         SourceFormat::OtherCsv,
         {
             {"Łukasz Żółć", "600123456", 0},
             {"Gęślą jaźń; sąsi", "221112233", kCut | kCountry},
             {"Pogotowie", "999", 0},
             {"Ciocia Jadzia z", "341234567", kCut},
             {"Biuro", "225551100", NumberHasExtension},
         }},
    };
    return cases;
}

TEST(ContactFilesTest, EveryRowOfRealWorldFilesAsItWillBeStored) {
    for (const FileCase& file : FileCases()) {
        SCOPED_TRACE(file.fixture);
        const ImportSource source = ReadImportBytes(ContactFixture(file.fixture));
        EXPECT_EQ(source.format, file.format);
        const PhoneBookTable empty;
        const ImportPlan plan(empty, source.rows);
        ASSERT_EQ(plan.Rows().size(), file.rows.size());
        int next = 0;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const PlanRow& row = plan.Rows()[i];
            const ExpectedRow& expected = file.rows[i];
            EXPECT_EQ(phonebook::windows1250::ToUtf8(row.description), expected.description);
            EXPECT_EQ(row.number, expected.number);
            EXPECT_EQ(row.flags, expected.flags) << FlagsText(row.flags);
            EXPECT_LE(row.description.size(), 16u);
            // Into an empty table every row that can be stored goes in
            // order; the others are left out from the start.
            if (row.Storable()) {
                EXPECT_FALSE(row.leftOut);
                EXPECT_EQ(row.position, next++);
            } else {
                EXPECT_TRUE(row.leftOut);
                EXPECT_FALSE(row.position);
            }
        }
    }
}

TEST(ContactFilesTest, ASpreadsheetsTableKeepsItsColumnsForTheUsersChoice) {
    const ImportSource source = ReadImportBytes(ContactFixture("spreadsheet_pl_cp1250.csv"));
    ASSERT_EQ(source.format, SourceFormat::OtherCsv);
    EXPECT_TRUE(source.firstLineIsHeader);
    EXPECT_EQ(source.columnNames,
              (std::vector<std::string>{"Imię i nazwisko", "Telefon", "Uwagi"}));
    EXPECT_EQ(source.descriptionColumn, 0);
    EXPECT_EQ(source.numberColumn, 1);
    ASSERT_EQ(source.records.size(), 5u);  // the empty line is no record
    EXPECT_EQ(source.records[1][2], "pisze \"pilne\"\r\nna drzwiach");
    EXPECT_EQ(source.records[3][2], "długi opis");

    // The user takes the notes for the descriptions.
    const std::vector<SourceRow> rows = RowsFromColumns(source, 2, 1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].description, "");
    EXPECT_EQ(rows[3].description, "długi opis");
    EXPECT_EQ(rows[3].number, "(34) 123-45-67");
    // A column beyond a short record reads as empty; records empty in both
    // columns are left out.
    EXPECT_EQ(RowsFromColumns(source, 7, 9).size(), 0u);
}

TEST(ContactFilesTest, FilesThatCannotBeImportedSayWhy) {
    const struct {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"broken_empty.vcf", "Plik jest pusty"},
        {"broken_no_end.vcf",
         "Plik vCard jest niepełny: wizytówka rozpoczęta w wierszu 1 nie ma końca (END:VCARD)"},
        {"broken_unclosed_quote.csv",
         "Plik CSV jest uszkodzony: cudzysłów otwarty w wierszu 2 nie jest zamknięty"},
        {"broken_picture.csv",
         "To nie jest plik kontaktów\n(oczekiwano wizytówek vCard albo pliku CSV)"},
        {"broken_one_column.txt",
         "To nie jest plik kontaktów\n(oczekiwano wizytówek vCard albo pliku CSV)"},
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.fixture);
        try {
            ReadImportBytes(ContactFixture(file.fixture));
            ADD_FAILURE() << "read without an error";
        } catch (const ImportError& error) {
            EXPECT_STREQ(error.what(), file.message);
        }
    }
}

TEST(ContactFilesTest, CardsWithoutANumberGiveNoRowsAndAFileOfThemAMessage) {
    const std::string bytes =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEMAIL:a@example.com\r\nEND:VCARD\r\n";
    try {
        ReadImportBytes(bytes);
        ADD_FAILURE() << "read without an error";
    } catch (const ImportError& error) {
        EXPECT_STREQ(error.what(), "W pliku nie ma żadnego numeru telefonu");
    }
}

TEST(ContactFilesTest, TheFileIsReadFromDiskAndOneOverTenMegabytesIsRefused) {
    TemporaryDirectory folder;
    WriteFileBytes(folder.File("kontakty.vcf"), ContactFixture("nokia_2.1_latin2_cp1250.vcf"));
    EXPECT_EQ(ReadImportFile(folder.File("kontakty.vcf")).rows.size(), 3u);

    // Exactly 10 MB is still read; one byte more is not.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:600100200\r\nEND:VCARD\r\n";
    std::string big = card + std::string(MaxImportFileSize - card.size(), '\n');
    WriteFileBytes(folder.File("duzy.vcf"), big);
    EXPECT_EQ(ReadImportFile(folder.File("duzy.vcf")).rows.size(), 1u);
    WriteFileBytes(folder.File("duzy.vcf"), big + "\n");
    try {
        ReadImportFile(folder.File("duzy.vcf"));
        ADD_FAILURE() << "read without an error";
    } catch (const ImportError& error) {
        EXPECT_STREQ(error.what(),
                     "Plik jest za duży (ponad 10 MB)\ni nie może być plikiem kontaktów");
    }
    try {
        ReadImportFile(folder.File("nie-ma.vcf"));
        ADD_FAILURE() << "read without an error";
    } catch (const ImportError& error) {
        // The reason in Polish, never the system's English.
        EXPECT_EQ(error.what(),
                  "Nie można odczytać pliku:\n" +
                      phonebook::SystemReasonText(phonebook::SystemReason::NoSuchFile) + ".");
    }
}

}  // namespace
