// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as RFC 4180 has it and as spreadsheets write it: records, separators
// and encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/csv_reader.h"
#include "contacts/import_source.h"

namespace {

using namespace contacts;
using Records = std::vector<std::vector<std::string>>;

// Checks three steps of reading CSV, each on its own: bytes made UTF-8 by TextAsUtf8, the
// separator found by FindSeparator, and the text split into records by ParseCsv. In the records an
// empty line gives nothing, while a line of one quoted empty field gives a record with one empty
// field. Quotes count only at the start of a field, and ";a;;" has four fields, one more than its
// separators.
TEST(CsvReaderTest, RecordsAfterTheRfc) {
    const struct {
        const char* name;
        std::string text;
        Records records;
    } cases[] = {
        {"plain", "a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"no line end at the end", "a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}},
        {"LF and CR line ends", "a;b\nc;d\re;f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"empty fields", ";a;;\r\n", {{"", "a", "", ""}}},
        {"empty lines skipped", "a\r\n\r\n\r\nb\r\n", {{"a"}, {"b"}}},
        {"quoted separator", "\"a;b\";c", {{"a;b", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\";x", {{"say \"hi\"", "x"}}},
        {"line break inside quotes",
         "\"two\r\nlines\";x\r\ny;z",
         {{"two\r\nlines", "x"}, {"y", "z"}}},
        {"empty quoted field", "\"\";\"\"", {{"", ""}}},
        {"a quote inside an unquoted field", "5\" disk;x", {{"5\" disk", "x"}}},
        {"blanks kept", " a ; b ", {{" a ", " b "}}},
        {"a line of one empty quoted field", "\"\"\r\n", {{""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseCsv(c.text, ';').ToVectors(), c.records);
    }
}

TEST(CsvReaderTest, AQuoteThatNeverClosesIsABrokenFile) {
    try {
        ParseCsv("a;b\r\nc;\"d\r\ne;f\r\n", ';');
        ADD_FAILURE() << "parsed without an error";
    } catch (const ImportError& error) {
        EXPECT_STREQ(error.what(),
                     "Plik CSV jest uszkodzony: cudzysłów otwarty w wierszu 2 nie jest zamknięty");
    }
}

// Later lines and quoted parts do not count: in "\"a;b;c\",d" both semicolons are quoted, so the
// comma wins. Without any separator the answer is a comma.
TEST(CsvReaderTest, TheSeparatorIsFoundFromTheFirstLine) {
    const struct {
        const char* text;
        char separator;
    } cases[] = {
        {"Imię;Telefon\r\nJan, Anna;600\r\n", ';'},
        {"Name,Phone\r\nJan;Anna,600\r\n", ','},
        {"Name\tPhone\r\n", '\t'},
        {"\"Nazwisko, imię\";Telefon", ';'},
        {"\"a;b;c\",d", ','},
        {"a;b,c\td", ';'},  // a tie: ";" first
        {"a\tb,c", '\t'},
        {"jedna kolumna", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindSeparator(c.text), c.separator);
    }
}

// The UTF-16 texts contain zero bytes, so their length is given; without it the string would end
// at the first zero. 3D D8 00 DE is the surrogate pair D83D DE00, one character of four bytes in
// UTF-8.
TEST(CsvReaderTest, TheEncodingIsFoundFromTheFile) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF\xC5\x81\xC3\xB3\x64\xC5\xBA", "Łódź"},
        {"UTF-8 without BOM", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "Łódź"},
        {"UTF-16 little endian with BOM",
         std::string("\xFF\xFE\x41\x01\xF3\x00\x64\x00\x7A\x01", 10), "Łódź"},
        {"UTF-16 big endian with BOM", std::string("\xFE\xFF\x01\x41\x00\xF3\x00\x64\x01\x7A", 10),
         "Łódź"},
        {"UTF-16 with a letter beyond the first plane", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6),
         "\xF0\x9F\x98\x80"},
        {"Windows-1250", "\xA3\xF3\x64\x9F", "Łódź"},
        {"ASCII", "Lodz", "Lodz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextAsUtf8(c.bytes), c.text);
    }
}

}  // namespace
