// SPDX-License-Identifier: GPL-3.0-or-later
// What the import keeps of files far beyond any address book: names cut to
// what a slot and the cleaning can use, the limits of a file refused with
// their reasons, a reading that can be followed and stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contacts/csv_reader.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "contacts/text_encoding.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/windows1250.h"
#include "support/temporary_directory.h"

namespace {

using namespace contacts;

// Feeds generated contacts files to the import and checks the rows, the exact refusal, or the
// progress that comes back. Small builders multiply a piece of text into vCards, Google cells and
// lists of numbers, so that a case can sit exactly at a limit or one above it. The bytes go
// straight into ReadImportBytes, or through a file on disk into ReadImportFile where progress and
// stopping matter. Where the slot's own text or flags count, the rows then go on into an
// ImportPlan over an empty table. The expected messages spell the limits out as numbers, so a
// changed constant means changed texts here too.
std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The numbers count up from 600100000, so a card of three holds 600100000, 600100001 and
// 600100002: distinct within one card, but the same again in the next card built. Other tests rely
// on that first number.
std::string Card(const std::string& name, std::size_t numbers) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n";
    for (std::size_t i = 0; i < numbers; ++i) {
        card += "TEL;TYPE=CELL:600" + std::to_string(100000 + i) + "\r\n";
    }
    return card + "END:VCARD\r\n";
}

// One contact whose numbers all share a single cell, joined by " ::: " as in Google's exports. For
// two numbers the cell reads "600100000 ::: 600100001"; an empty list leaves the cell empty.
std::string GoogleCell(const std::vector<std::string>& numbers) {
    std::string file = "Name,Phone 1 - Label,Phone 1 - Value\r\nJan Kowalski,Mobile,";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        file += (i > 0 ? " ::: " : "") + numbers[i];
    }
    return file + "\r\n";
}

// Distinct digits matter here, because a number repeated in a cell does not count towards the
// limit of a contact.
std::vector<std::string> DistinctNumbers(std::size_t count) {
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < count; ++i) {
        numbers.push_back(std::to_string(600100000 + i));
    }
    return numbers;
}

// The message of the refusal, or "" when the file is read.
std::string Refusal(const std::string& bytes) {
    // Only ImportError becomes a text. An exception of another type passes through and fails the
    // test that asked.
    try {
        ReadImportBytes(bytes);
        return "";
    } catch (const ImportError& error) {
        return error.what();
    }
}

TEST(BoundedReadingTest, ALongNameIsKeptAsFarAsTheCleaningCanUseIt) {
    // Each of these letters takes two bytes in UTF-8. With the one-byte "x" in front of them in
    // the second case, every letter starts at an odd offset, so a cut at an even MaxNameBytes
    // would fall inside one. The expected text therefore stops one byte short of the limit: "x"
    // and MaxNameBytes - 2 bytes of whole letters.
    const std::string polish = Repeated("Żółć", 100'000);  // 700 kB
    const struct {
        const char* name;
        std::string file;
        std::string kept;  // the start of every row's name
    } cases[] = {
        {"vCard: a megabyte of one word", Card(std::string(1 << 20, 'a'), 100),
         std::string(MaxNameBytes, 'a')},
        {"vCard: Polish letters, cut before a letter that would not fit whole",
         Card("x" + polish, 2), "x" + polish.substr(0, MaxNameBytes - 2)},
        {"CSV: a cell of a megabyte, the blanks in front gone",
         "Nazwa;Telefon\r\n" + std::string(1000, ' ') + std::string(1 << 20, 'b') +
             ";600100200\r\n",
         std::string(MaxNameBytes, 'b')},
        {"Google: a megabyte of a name with two numbers",
         "Name,Phone 1 - Label,Phone 1 - Value\r\n" + std::string(1 << 20, 'c') +
             ",Mobile,600100200 ::: 600100201\r\n",
         std::string(MaxNameBytes, 'c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportSource source = ReadImportBytes(c.file);
        // An ASSERT leaves the whole test, so front() below is not reached without a row.
        ASSERT_FALSE(source.rows.empty());
        for (const SourceRow& row : source.rows) {
            EXPECT_EQ(row.description.size(), c.kept.size());
            // Compared inside EXPECT_TRUE, which prints no operands, so a failure does not fill
            // the output with the long name; the sizes above tell how far off it is.
            EXPECT_TRUE(row.description == c.kept);
            EXPECT_TRUE(encoding::IsValidUtf8(row.description));
        }
        // The slot gets the name's start, flagged as cut.
        const ImportPlan plan(phonebook::PhoneBookTable(), source.rows);
        // Only the cut bit is looked at, since other flags may be set beside it.
        EXPECT_NE(plan.Rows().front().flags & DescriptionCut, 0u);
    }
}

TEST(BoundedReadingTest, FilesBeyondALimitAreRefusedWithTheirReason) {
    const std::string csvRow = "Jan;600100200\r\n";
    const struct {
        const char* name;
        std::string file;
        std::string refusal;  // "" for a file read
    } cases[] = {
        {"a card of 100 numbers", Card("Jan", MaxContactNumbers), ""},
        {"a card of 101 numbers", "\r\n" + Card("Jan", MaxContactNumbers + 1),
         "Wizytówka z wiersza 2 ma więcej niż 100 numerów telefonu;\n"
         "import przyjmuje najwyżej tyle numerów jednego kontaktu"},
        {"a Google cell of 100 numbers", GoogleCell(DistinctNumbers(MaxContactNumbers)), ""},
        {"a Google cell of 101 numbers", GoogleCell(DistinctNumbers(MaxContactNumbers + 1)),
         "Kontakt nr 1 pliku CSV ma więcej niż 100 numerów telefonu;\n"
         "import przyjmuje najwyżej tyle numerów jednego kontaktu"},
        // Told apart by their digits: the same number written anew is no
        // number more.
        {"a Google cell of one number 50,000 times",
         GoogleCell(std::vector<std::string>(50'000, "600 100 200")), ""},
        {"a line of 1000 cells", "Nazwa;Telefon\r\nJan;600100200" + Repeated(";", 998) + "\r\n",
         ""},
        {"a line of 1001 cells", "Nazwa;Telefon\r\nJan;600100200" + Repeated(";", 999) + "\r\n",
         "Wiersz 2 pliku CSV ma więcej niż 1000 kolumn;\nimport przyjmuje najwyżej tyle"},
        {"a line of ten million separators", std::string(10'000'000, ';'),
         "Wiersz 1 pliku CSV ma więcej niż 1000 kolumn;\nimport przyjmuje najwyżej tyle"},
        {"a header and 50,000 rows", "Nazwa;Telefon\r\n" + Repeated(csvRow, MaxImportRows), ""},
        {"a header and 50,001 rows", "Nazwa;Telefon\r\n" + Repeated(csvRow, MaxImportRows + 1),
         "Plik CSV ma więcej niż 50000 wierszy z kontaktami;\nimport przyjmuje najwyżej tyle"},
        {"5.2 million lines of one letter", Repeated("a\n", 5'200'000),
         "Plik CSV ma więcej niż 50000 wierszy z kontaktami;\nimport przyjmuje najwyżej tyle"},
        {"50,001 cards", Repeated(Card("Jan", 1), MaxImportRows + 1),
         "Plik ma więcej niż 50000 numerów telefonu;\nimport przyjmuje najwyżej tyle"},
        {"a million empty lines after a card", Card("Jan", 1) + std::string(1'000'000, '\n'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, line break included, and a file that is read must give
        // "".
        EXPECT_EQ(Refusal(c.file), c.refusal);
    }
}

TEST(BoundedReadingTest, AReadingTellsHowFarItCameAndStopsWhenTold) {
    // Two numbers in each of 20,000 cards give 40,000 rows, as many as the CSV below, so one
    // expectation serves both and both stay under the limit of 50,000 rows.
    const std::string vcards = Repeated(Card("Jan Kowalski", 2), 20'000);
    const std::string csv = "Nazwa;Telefon\r\n" + Repeated("Jan Kowalski;600100200\r\n", 40'000);
    TemporaryDirectory folder;
    for (const std::string* bytes : {&vcards, &csv}) {
        SCOPED_TRACE(bytes->substr(0, 12));
        // The name has no extension, so it gives no hint whether vCard or CSV is inside; the
        // second round writes over the first.
        WriteFileBytes(folder.File("kontakty"), *bytes);
        std::vector<std::size_t> done;
        std::size_t total = 0;
        const ImportSource source =
            ReadImportFile(folder.File("kontakty"), [&](std::size_t at, std::size_t of) {
                done.push_back(at);
                total = of;
                return true;
            });
        EXPECT_EQ(source.rows.size(), 40'000u);
        // Also guards the indexing below: done.size() - 2 would wrap round for fewer than two
        // reports.
        ASSERT_GT(done.size(), 10u);
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_LE(done.back(), total);
        EXPECT_GT(done.back(), total / 2);  // the parsing told too, not only the disk

        // Stopped in the parsing and in the reading of the disk.
        for (const std::size_t stopAt : {done[done.size() / 2], done[done.size() - 2]}) {
            std::size_t asked = 0;
            EXPECT_THROW(ReadImportFile(folder.File("kontakty"),
                                        [&](std::size_t at, std::size_t) {
                                            ++asked;
                                            return at < stopAt;
                                        }),
                         ImportCancelled);
            // Fewer calls than in the full run show that the reading really ended early and did
            // not merely throw after the last report.
            EXPECT_LT(asked, done.size());
        }
    }
}

// The limit counts characters, not bytes: "Żółć" is four although it takes eight bytes. The "…"
// comes on top of the limit, so 11 gives eleven letters and the mark. Each control character
// becomes one blank, hence two for "\r\n".
TEST(BoundedReadingTest, AShownTextTakesOneLineAtMost) {
    const struct {
        std::string text;
        std::size_t characters;
        std::string shown;
    } cases[] = {
        {"Jan Kowalski", 12, "Jan Kowalski"},
        {"Jan Kowalski", 11, "Jan Kowalsk…"},
        {"Żółć żółć", 4, "Żółć…"},
        {"dwa\r\nwiersze\tz tabem", 60, "dwa  wiersze z tabem"},
        {std::string(1 << 20, '7'), 60, std::string(60, '7') + "…"},
        {"", 60, ""},
    };
    for (const auto& c : cases) {
        // The shown text is the label, as the input may be a megabyte long.
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownText(c.text, c.characters), c.shown);
    }
}

// The byte B3 appears in both kinds of file. Among valid UTF-8 letters it is a stray and becomes
// U+FFFD (EF BF BD); in the Windows-1250 file it is the "ł" of "Żółć". One bad byte must not turn
// the whole file into Windows-1250, which would garble every other Polish letter.
TEST(BoundedReadingTest, AUtf8FileWithAStrayByteStaysUtf8) {
    const struct {
        const char* name;
        std::string bytes;
        std::string name0;  // the first row's name
        std::string number0;
    } cases[] = {
        {"CSV: a stray byte among Polish letters",
         "Nazwa;Telefon\r\nŁucja Żółć\xB3;600100200\r\nJózef Ślusarz;600100201\r\n",
         "Łucja Żółć\xEF\xBF\xBD", "600100200"},
        {"CSV: Windows-1250 stays Windows-1250",
         "Nazwa;Telefon\r\n\xA3\x75\x63ja \xAF\xF3\xB3\xE6;600100200\r\n", "Łucja Żółć",
         "600100200"},
        {"CSV: two BOMs", "\xEF\xBB\xBF\xEF\xBB\xBFName,Phone 1 - Value\r\nJan,600100200\r\n",
         "Jan", "600100200"},
        {"vCard: a stray byte in a value, the file UTF-8",
         "BEGIN:VCARD\r\nFN:Łucja Ż\xB3\r\nTEL:600100200\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nFN:Józef Ślusarz\r\nTEL:600100201\r\nEND:VCARD\r\n",
         "Łucja Ż\xEF\xBF\xBD", "600100200"},
        {"vCard: two BOMs", "\xEF\xBB\xBF\xEF\xBB\xBF" + Card("Jan", 1), "Jan", "600100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportSource source = ReadImportBytes(c.bytes);
        ASSERT_FALSE(source.rows.empty());
        EXPECT_EQ(source.rows[0].description, c.name0);
        EXPECT_EQ(source.rows[0].number, c.number0);
    }
    // The stray byte is flagged in the slot's description, the rest kept.
    const ImportSource source = ReadImportBytes(cases[0].bytes);
    const ImportPlan plan(phonebook::PhoneBookTable(), source.rows);
    EXPECT_EQ(phonebook::windows1250::ToUtf8(plan.Rows()[0].description), "Łucja Żółć");
    // Compared whole, not masked: the ten characters left fit the slot, so no cut may be flagged
    // as well.
    EXPECT_EQ(plan.Rows()[0].flags, unsigned{DescriptionCharactersReplaced});
}

}  // namespace
