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

// Runs fixture files and a few inline ones through the import and compares the result at two
// stages. ReadImportBytes gives the format and the raw rows: name, number as written, kind and
// contact. ImportPlan then turns those rows into what the table would store: a Windows-1250
// description, a cleaned number, flags and a position. Tables of expected rows drive both checks,
// so an entry's place must match the order in which the reader gives its rows. The remaining tests
// cover the choice of columns, names of organisations, and the messages for files that are
// refused.
constexpr unsigned kCut = DescriptionCut;
constexpr unsigned kReplaced = DescriptionCharactersReplaced;
// The flags are bits, or-ed together in the tables and compared whole, so one flag too many fails
// as surely as one missing.
constexpr unsigned kCountry = NumberCountryCodeChanged;

// A row after cleaning. One with an empty number is still listed, because the plan keeps it and
// marks it as left out.
struct ExpectedRow {
    std::string description;  // as stored, written here as UTF-8
    std::string number;
    unsigned flags;
};

// One fixture, the format the reader must recognise, and its rows in file order across all
// contacts.
struct FileCase {
    const char* fixture;
    SourceFormat format;
    std::vector<ExpectedRow> rows;
};

// Built once, on the first call, and kept to the end of the program, so the reference stays valid.
// The descriptions can be checked by counting to 16: "Brzęczyszcz kom." is 11 letters, a blank and
// 4 characters, which just fits. "Wierzbięta-Kołod" is a surname cut at 16. "Ciocia Jadzia z" has
// only 15, because the sixteenth character was a blank and blanks at the end are dropped. "Ewa
// Nowak kom. 2" is exactly 16 and so carries no cut flag.
const std::vector<FileCase>& FileCases() {
    static const std::vector<FileCase> cases = {
        {"android_2.1_qp_utf8.vcf",
         SourceFormat::VCard,
         {
             {"G. Żuławska kom.", "600123456", kCut | kCountry},
             {"G. Żuławska dom.", "221234567", kCut},
             {"Wierzbięta-Kołod", "501222333", kCut | kCountry},
             {"Bank", "801100200", 0},         // no FN, an empty N: the ORG
             {"Bez numeru", "", NumberEmpty},  // counted, and left out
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
             {"Brzęczyszcz kom.", "601234567", kCut | kCountry},
             {"Brzęczyszcz dom.", "226201122", kCut},
             {"Brzęczyszcz tel.", "0015550109999", kCut | kCountry},
             {"Ewa Nowak kom.", "600100200", kCountry},
             {"Ewa Nowak kom. 2", "600100201", kCountry},
             {"Ewa Nowak faks", "225550199", kCountry},
         }},
        {"addressbook_4.0.vcf",
         SourceFormat::VCard,
         {
             {"Z. Wróbel kom.", "512345678", kCut | kCountry},
             {"Z. Wróbel służb.", "48225550100", kCut | NumberHasExtension},
             {"Z. Wróbel dom.", "00442079460958", kCut | kCountry},
             // A name of one field is taken for a person's: the middle word goes.
             {"Hôtel AEro", "004533123456", kReplaced | kCut | kCountry},
             {"Taxi Kraków", "19191", kReplaced},
         }},
        {"google_contacts.csv",
         SourceFormat::GoogleCsv,
         {
             {"Dąbrowska kom.", "691111222", kCut | kCountry},
             {"Dąbrowska kom. 2", "691111223", kCut | kCountry},
             {"Dąbrowska dom.", "124112233", kCut},
             {"Piotr Zieliński", "48123456789", NumberHasExtension},
             {"Apteka Pod Orłem", "124220011", kCountry},
             {"Bez Telefonu", "", NumberEmpty},
         }},
        {"google_contacts_old.csv",
         SourceFormat::GoogleCsv,
         {{"Jan Kowalski", "600700800", kCountry}}},
        {"outlook_pl_utf16.csv",
         SourceFormat::OutlookCsv,
         {
             {"Kęsicka służb.", "225556677", kCut},
             {"Kęsicka faks", "225556678", kCut},
             // "Telefon podstawowy" repeats the mobile number: once only.
             {"Kęsicka kom.", "602333444", kCut},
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
        // The reader gets bytes only, not the name, so the format has to be recognised from the
        // contents.
        const ImportSource source = ReadImportBytes(ContactFixture(file.fixture));
        EXPECT_EQ(source.format, file.format);
        const PhoneBookTable empty;
        const ImportPlan plan(empty, source.rows);
        // Ends the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(plan.Rows().size(), file.rows.size());
        // The position the next storable row must get. In the first fixture the rows 0 to 3 take
        // the positions 0 to 3, and "Bez numeru", which has no number, takes none and does not
        // move the counter.
        int next = 0;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const PlanRow& row = plan.Rows()[i];
            const ExpectedRow& expected = file.rows[i];
            // The slot holds Windows-1250, so the text is turned back into UTF-8 to compare with
            // the literals of this file.
            EXPECT_EQ(phonebook::windows1250::ToUtf8(row.description), expected.description);
            EXPECT_EQ(row.number, expected.number);
            EXPECT_EQ(row.flags, expected.flags) << FlagsText(row.flags);
            // Counted in Windows-1250, where "Ł" is one byte; the same text in UTF-8 may well be
            // longer than 16.
            EXPECT_LE(row.description.size(), 16u);
            // Into an empty table every row that can be stored goes in
            // order; the others are left out from the start.
            if (row.Storable()) {
                EXPECT_FALSE(row.leftOut);
                // EXPECT_EQ evaluates each argument once, so next++ advances by one for each
                // stored row.
                EXPECT_EQ(row.position, next++);
            } else {
                EXPECT_TRUE(row.leftOut);
                EXPECT_FALSE(row.position);
            }
        }
    }
}

// In this format the records are kept beside the rows, so that the rows can be built anew from
// other columns. The columns are counted from 0, and the guess from the header is name 0 and
// number 1.
TEST(ContactFilesTest, ASpreadsheetsTableKeepsItsColumnsForTheUsersChoice) {
    const ImportSource source = ReadImportBytes(ContactFixture("spreadsheet_pl_cp1250.csv"));
    ASSERT_EQ(source.format, SourceFormat::OtherCsv);
    EXPECT_TRUE(source.firstLineIsHeader);
    EXPECT_EQ(source.columnNames,
              (std::vector<std::string>{"Imię i nazwisko", "Telefon", "Uwagi"}));
    EXPECT_EQ(source.descriptionColumn, 0);
    EXPECT_EQ(source.numberColumn, 1);
    // Guards the indexing into the records below.
    ASSERT_EQ(source.records.size(), 5u);  // the empty line is no record
    // The doubled quotes are back to single ones, and the line break inside the quoted cell is
    // kept as it was.
    EXPECT_EQ(source.records[1][2], "pisze \"pilne\"\r\nna drzwiach");
    EXPECT_EQ(source.records[3][2], "długi opis");

    // The user takes the notes for the descriptions.
    const std::vector<SourceRow> rows = RowsFromColumns(source, 2, 1);
    ASSERT_EQ(rows.size(), 5u);
    // An empty note does not drop the row, because its number is there.
    EXPECT_EQ(rows[0].description, "");
    EXPECT_EQ(rows[3].description, "długi opis");
    // The number is still as written in the file; only the plan makes it 341234567, as the table
    // of fixtures above expects.
    EXPECT_EQ(rows[3].number, "(34) 123-45-67");
    // A column beyond a short record reads as empty; records empty in both
    // columns are left out.
    EXPECT_EQ(RowsFromColumns(source, 7, 9).size(), 0u);
}

// What the reader takes from a file, before any cleaning: whose name, which
// number, of what kind, and which contact of the file it belongs to.
struct ReadRow {
    std::string name;
    std::string number;
    // Empty in the tables below for a contact with a single number, where nothing has to be told
    // apart. A second number of the same kind is counted, as in "kom. 2".
    std::string kind;
    // Counted from 0 through the file and shared by all the rows of one contact: the four numbers
    // of Marek Lewandowski all say 1.
    std::size_t contact;
};

// Like FileCase, but with rows as the reader gives them, before any cleaning.
struct ExportCase {
    const char* fixture;
    SourceFormat format;
    std::vector<ReadRow> rows;
};

// No plan is made here, so names stay at full length and numbers keep their blanks, brackets and
// even words, such as "tel. do sekretariatu". A contact without a number still gives one row with
// an empty number, and takes up a contact index, as long as the file has numbers elsewhere.
TEST(ContactFilesTest, TheExportsOfAddressBooksGiveEveryContactByWhatTheirColumnsMean) {
    const ExportCase cases[] = {
        {"thunderbird_en.csv",
         SourceFormat::ThunderbirdCsv,
         {
             {"Anna Wiśniewska", "+48 601 200 300", "", 0},  // a mobile number only
             {"Marek Lewandowski", "22 555 10 20", "służb.", 1},
             {"Marek Lewandowski", "22 555 10 21", "dom.", 1},
             {"Marek Lewandowski", "22 555 10 22", "faks", 1},
             {"Marek Lewandowski", "600 111 222", "kom.", 1},
             {"Aleksandra Dąbrowska", "", "", 2},  // only an e-mail
             {"Piotr Kowalczyk", "22 555 99 00", "", 3},
         }},
        {"thunderbird_pl_cp1250.csv",
         SourceFormat::ThunderbirdCsv,
         {
             {"Małgorzata Wójcik", "+48 512 345 678", "", 0},
             {"Grzegorz Dąbrowski", "(22) 620 11 22", "służb.", 1},
             {"Grzegorz Dąbrowski", "(22) 620 11 23", "faks", 1},
             {"Grzegorz Dąbrowski", "601 234 567", "kom.", 1},
             {"Zdzisław Kaczmarek", "58 555 12 34 wew. 12", "", 2},
             {"Hurtownia Łąka", "0 801 100 200", "", 3},
         }},
        {"outlook_pl_cp1250.csv",
         SourceFormat::OutlookCsv,
         {
             {"Bartłomiej Józef Szczepański", "+48 698 765 432", "", 0},
             {"Urszula Kołodziej", "+48 22 555 30 40", "służb.", 1},
             {"Urszula Kołodziej", "+48 22 555 30 41", "dom.", 1},
             {"Urszula Kołodziej", "+48 505 600 700", "kom.", 1},
             {"Przychodnia Zdrowie", "(12) 411 22 33", "", 2},
             {"Jerzy Pawlak", "", "", 3},
         }},
        {"yahoo.csv",
         SourceFormat::YahooCsv,
         {
             {"Katarzyna Zielińska", "+48 609 111 222", "", 0},
             {"Tomasz Adam Mazur", "61 855 12 12", "dom.", 1},
             {"Tomasz Adam Mazur", "61 855 13 13", "służb.", 1},
             {"Tomasz Adam Mazur", "+48 602 444 555", "kom.", 1},
             {"Kuba", "730 100 200", "", 2},
         }},
        {"proton.csv",
         SourceFormat::HeaderCsv,
         {
             {"Ewa Kamińska", "+48 721 000 111", "", 0},
             {"Jan Paweł Nowicki", "+48 22 111 22 33", "tel.", 1},
             {"Jan Paweł Nowicki", "+48 721 000 222", "kom.", 1},
             {"Ignacy Wróblewski", "tel. do sekretariatu", "", 2},
         }},
        {"spreadsheet_names_pl_cp1250.csv",
         SourceFormat::HeaderCsv,
         {
             {"Stanisław Woźniak", "(22) 611 22 33", "tel.", 0},
             {"Stanisław Woźniak", "600 700 800", "kom.", 0},
             {"Halina Krawczyk", "+48 501 502 503", "", 1},
             {"Ryszard Górski", "61 852 00 11", "", 2},
             {"Łucja Piątek", "", "", 3},
         }},
        {"icloud_3.0.vcf",
         SourceFormat::VCard,
         {
             {"Beata Maria Jabłońska", "+48 600 300 400", "kom.", 0},
             {"Beata Maria Jabłońska", "+48 22 640 10 10", "służb.", 0},
             {"Beata Maria Jabłońska", "+48 22 640 10 11", "faks", 0},
             {"Wojciech Kowalski", "+48 501 111 000", "kom.", 1},
             {"Wojciech Kowalski", "+48 501 111 001", "kom. 2", 1},
             {"Wojciech Kowalski", "+48 61 100 20 30", "dom.", 1},
             {"Apteka Centrum", "+48 58 300 40 50", "", 2},
             {"Teresa Zając", "", "", 3},
         }},
    };
    for (const ExportCase& file : cases) {
        SCOPED_TRACE(file.fixture);
        const ImportSource source = ReadImportBytes(ContactFixture(file.fixture));
        EXPECT_EQ(source.format, file.format);
        // The order is checked as well: rows are compared place by place, first the contacts in
        // file order, then the numbers within each.
        ASSERT_EQ(source.rows.size(), file.rows.size());
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const SourceRow& row = source.rows[i];
            EXPECT_EQ(row.description, file.rows[i].name);
            EXPECT_EQ(row.number, file.rows[i].number);
            EXPECT_EQ(row.kind, file.rows[i].kind);
            // A wrong index here would join two people or split one, even with every name and
            // number right.
            EXPECT_EQ(row.contact, file.rows[i].contact);
        }
    }
}

TEST(ContactFilesTest, AnOrganisationsNameIsKnownAsSuch) {
    const struct {
        const char* fixture;
        // An index of rows, not of contacts. In icloud_3.0.vcf the first two contacts take three
        // rows each, so "Apteka Centrum", the contact 2, is row 6.
        std::size_t row;
        NameShape shape;
    } cases[] = {
        {"icloud_3.0.vcf", 6, NameShape::Text},  // FN the ORG, an empty N
        {"icloud_3.0.vcf", 0, NameShape::Person},
        {"outlook_pl_cp1250.csv", 4, NameShape::Text},    // only "Firma"
        {"outlook_pl_cp1250.csv", 1, NameShape::Person},  // a person of a firm
        {"android_2.1_qp_utf8.vcf", 3, NameShape::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.row));
        const ImportSource source = ReadImportBytes(ContactFixture(c.fixture));
        // Without this a shorter result would be read past its end.
        ASSERT_LT(c.row, source.rows.size());
        EXPECT_EQ(source.rows[c.row].shape, c.shape);
    }
    // vCard 4.0 says so in KIND, Apple in X-ABShowAs: the name is cut, not
    // shortened as a person's.
    for (const char* line : {"KIND:org", "X-ABShowAs:COMPANY"}) {
        SCOPED_TRACE(line);
        const ImportSource source =
            ReadImportBytes(std::string("BEGIN:VCARD\r\nVERSION:4.0\r\n") + line +
                            "\r\nFN:Zakład Energetyczny Północ\r\nTEL:991\r\nEND:VCARD\r\n");
        ASSERT_EQ(source.rows.size(), 1u);
        const ImportPlan plan(PhoneBookTable(), source.rows);
        EXPECT_EQ(phonebook::windows1250::ToUtf8(plan.Rows()[0].description), "Zakład Energetyc");
    }
}

// The messages name the line where the trouble starts, the line of BEGIN or of the opening quote,
// and not the end of the file where it is noticed. A picture and a text of one column are refused
// with the same words.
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
            // Reached only when nothing was thrown; without it a broken file that reads quietly
            // would pass the test.
            ADD_FAILURE() << "read without an error";
        } catch (const ImportError& error) {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(error.what(), file.message);
        }
    }
}

// A card with only an e-mail address is no error among others that have numbers. It is the file
// with no number at all that is refused.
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
    // Three rows, the same as the table gives for this fixture when it is read from memory.
    EXPECT_EQ(ReadImportFile(folder.File("kontakty.vcf")).rows.size(), 3u);

    // Exactly 10 MB is still read; one byte more is not.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:600100200\r\nEND:VCARD\r\n";
    // Line ends fill the file up to exactly MaxImportFileSize. Empty lines after the last card are
    // ignored, so only the size changes and the card still gives its one row.
    std::string big = card + std::string(MaxImportFileSize - card.size(), '\n');
    WriteFileBytes(folder.File("duzy.vcf"), big);
    EXPECT_EQ(ReadImportFile(folder.File("duzy.vcf")).rows.size(), 1u);
    // Written over the same file, now one byte beyond the limit.
    WriteFileBytes(folder.File("duzy.vcf"), big + "\n");
    try {
        ReadImportFile(folder.File("duzy.vcf"));
        ADD_FAILURE() << "read without an error";
    } catch (const ImportError& error) {
        EXPECT_STREQ(error.what(),
                     "Plik jest za duży (ponad 10 MB)\ni nie może być plikiem kontaktów");
    }
    try {
        // This file was never written, so opening it fails with the system's own reason.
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
