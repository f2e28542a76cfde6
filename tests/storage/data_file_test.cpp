// SPDX-License-Identifier: GPL-3.0-or-later
// The data file's format: the reading rules, the bytes a save writes, and a
// missing file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "storage/table_file_reader.h"
#include "support/data_file_support.h"
#include "support/temporary_directory.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace data_file_support;

// Checks how the bytes of a data file become table cells and how cells become bytes again. One
// shared list of cases drives two tests: the first goes through a whole load and save, the second
// feeds the same bytes to the line reader in tiny pieces. Cells run in file order, a slot's
// description before its number, and a save writes 256 lines, each ended by CR LF, however few
// were read. The remaining tests cover the saved size, the reasons for turning a file down and a
// load without a file.
struct ReadingCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> cells;  // first cells in file order; the rest are empty
};

// LF is among the 254 bytes although it is part of a line end: it follows 0x09 here, not a CR, and
// so has to come back as text. The zero byte is included too, which is why the result is a
// std::string built byte by byte and not a literal.
std::string AllBytesButLineEnds() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != 0x1A) {
            bytes.push_back(static_cast<char>(value));
        }
    }
    return bytes;
}

// Numbering from 1 makes the cut-off visible: of 300 lines written, the last one that may appear
// in a cell is "line256".
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back("line" + std::to_string(i));
    }
    return lines;
}

const std::vector<ReadingCase>& ReadingCases() {
    // Literals are split after \x1A because a hex escape takes in every hex digit that follows, so
    // a "c" directly behind it would become part of the escape. In the cases with 65535 letters
    // the CR is byte 65536, so a read of that many bytes ends just before the LF or the "z".
    static const std::vector<ReadingCase> cases = {
        {"empty file", "", {}},
        {"CR LF lines", "Dom\r\n0123\r\nPraca\r\n", {"Dom", "0123", "Praca"}},
        {"last line without line end", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"CR alone ends a line", "a\rb\rc\r", {"a", "b", "c"}},
        {"CR CR LF is a line and an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"LF alone stays in the text", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"LF before CR stays in the text", "a\nb\r\nc", {"a\nb", "c"}},
        {"LF LF after CR: only the first belongs to the line end", "a\r\n\nb", {"a", "\nb"}},
        {"0x1A ends the data",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"0x1A at the start of a line",
         "a\r\n\x1A"
         "b\r\n",
         {"a"}},
        {"0x1A right after CR", "a\r\x1A\nb", {"a"}},
        {"blanks are kept", "  a  \r\n\t1 \r\n", {"  a  ", "\t1 "}},
        {"Windows-1250 letters", "\xB3\xB9\xF3\xA3\r\n48\r\n", {"\xB3\xB9\xF3\xA3", "48"}},
        {"every byte but CR and 0x1A", AllBytesButLineEnds() + "\r\n", {AllBytesButLineEnds()}},
        {"a line longer than the read buffer",
         std::string(200000, 'x') + "\r\n5",
         {std::string(200000, 'x'), "5"}},
        {"CR LF split across the read buffer",
         std::string(65535, 'y') + "\r\nz",
         {std::string(65535, 'y'), "z"}},
        {"CR at the end of the read buffer, no LF",
         std::string(65535, 'y') + "\rz",
         {std::string(65535, 'y'), "z"}},
        {"lines after the 256th are not read", FileOf(NumberedLines(300)), NumberedLines(256)},
    };
    return cases;
}

TEST_F(DataFileTest, LoadFollowsTheReadingRulesAndSaveWritesWhatWasRead) {
    for (const ReadingCase& c : ReadingCases()) {
        SCOPED_TRACE(c.name);
        FillTable(m_table, "old");  // every cell is written, whatever it held
        WriteFileBytes("dane.dat", c.bytes);

        LoadTable(m_table);

        const std::vector<std::string> expected = Padded(c.cells);
        EXPECT_EQ(CellsInFileOrder(m_table), expected);

        WriteTableFile(m_table);
        // The save need not repeat the input bytes, only the cells: "a\rb\rc\r" comes back as
        // three lines ended by CR LF and 253 empty ones.
        EXPECT_EQ(ReadFileBytes("dane.dat"), FileOf(expected));
    }
}

TEST_F(DataFileTest, TinyReadBuffersGiveTheSameLines) {
    // Every line end and 0x1A falls at every place of a read.
    for (const ReadingCase& c : ReadingCases()) {
        // Leaves out the three cases built around a large buffer, which would be slow byte by
        // byte. The 300 numbered lines, 2592 bytes, still run.
        if (c.bytes.size() > 5000) {
            continue;
        }
        for (const size_t bufferSize : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(bufferSize));
            WriteFileBytes("dane.dat", c.bytes);
            InputFile file("dane.dat");
            // The reader pulls its bytes through a lambda that refers to the file, so the file has
            // to be declared first and outlive it. Opening it anew for each buffer size starts
            // every round at the first byte.
            TableFileReader reader(
                [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); },
                bufferSize);
            std::vector<std::string> lines;
            // Reading goes on after the data has ended, and each further call has to return an
            // empty line, as the padded expectation demands.
            for (int i = 0; i < kLineCount; ++i) {
                lines.push_back(reader.ReadLine());
            }
            EXPECT_EQ(lines, Padded(c.cells));
        }
    }
}

TEST_F(DataFileTest, EmptyTableIsSavedAs256EmptyLines) {
    WriteTableFile(m_table);
    std::string expected;
    for (int i = 0; i < kLineCount; ++i) {
        expected += "\r\n";
    }
    EXPECT_EQ(ReadFileBytes("dane.dat"), expected);
    // Ties the line count to a fixed figure: 256 lines of two bytes each.
    EXPECT_EQ(expected.size(), 512u);
}

TEST_F(DataFileTest, SaveAndLoadGiveBackEveryCellAndSavingTwiceIsByteIdentical) {
    FillTable(m_table, " \xB3\x81\x98 ");
    // A number far longer than a real one shows that neither direction cuts a cell short.
    m_table.SetSlotNumber(7, std::string(300, '9'));
    m_table.MarkSlotChanged(3);
    WriteTableFile(m_table);
    const std::string first = ReadFileBytes("dane.dat");
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat"), first);
    size_t textLength = 0;
    for (const std::string& cell : CellsInFileOrder(m_table)) {
        textLength += cell.size();
    }
    // 512 bytes of line ends plus the cell texts account for the whole file, so the mark on slot 3
    // has added nothing.
    EXPECT_EQ(first.size(), 512u + textLength);

    PhoneBookTable loaded;
    LoadTable(loaded);
    EXPECT_EQ(CellsInFileOrder(loaded), CellsInFileOrder(m_table));
    // The labels are not part of the file.
    EXPECT_EQ(loaded.Cell(4, 0), "");
}

TEST_F(DataFileTest, ATableFileIsReadOnlyWhereItIsAFileThatHoldsSomething) {
    // Even an empty table makes a file of 512 bytes, so it counts as holding something, unlike the
    // file of no bytes below.
    WriteTableFile(m_table, "tabela.dat");
    WriteFileBytes("pusty.dat", "");
    std::filesystem::create_directory("folder");
    // An empty reason means that nothing speaks against trying to load the file.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"tabela.dat", ""},
        // The load says why it cannot be read.
        {"nie-ma.dat", ""},
        {"pusty.dat", "plik pusty.dat jest pusty"},
        {"folder", "folder jest folderem, a nie plikiem"},
    };
#ifndef _WIN32
    // A blocking open of a FIFO for reading waits for a writer, and none ever comes here, so the
    // check has to answer without such a wait.
    ASSERT_EQ(::mkfifo("potok", 0600), 0);
    cases.emplace_back("potok", "potok to potok (FIFO), a nie plik danych");
    cases.emplace_back("/dev/null", "/dev/null to urządzenie, a nie plik danych");
    // A name that the user typed is shown escaped.
    WriteFileBytes("pusty\t.dat", "");
    cases.emplace_back("pusty\t.dat", "plik pusty\\t.dat jest pusty");
#else
    cases.emplace_back("NUL", "NUL to urządzenie, a nie plik danych");
#endif
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NoTableFileReason(name), reason);
    }
}

TEST_F(DataFileTest, MissingFileRaisesFileNotFoundAndChangesNothing) {
    FillTable(m_table, "keep");
    EXPECT_EQ(MessageOf([&] { LoadTable(m_table); }), "File not found");
    EXPECT_EQ(ErrorCodeOf([&] { LoadTable(m_table); }), ENOENT);
    // The first and the last cell in file order still hold their filler after two failed loads.
    EXPECT_EQ(m_table.GetSlotDescription(0), "keepopis0");
    EXPECT_EQ(m_table.GetSlotNumber(127), "1127");
    // The first save creates the file.
    WriteTableFile(m_table);
    EXPECT_EQ(ReadFileBytes("dane.dat"), FormatTableFile(m_table));
}

}  // namespace
