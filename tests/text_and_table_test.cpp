/*
 * Checks the text and table code beneath the window: the conversion between Windows-1250 bytes and
 * Qt strings, the phone book grid, and the wording of exception boxes. The grid keeps byte
 * strings, with headers in row 0 and labels in column 0, and also serves as a Qt model that hands
 * out converted text without those two. Each test builds its own table or recorder, so no state
 * passes between tests and their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/exception_box.h"
#include "app/phone_book_table.h"
#include "app/windows1250.h"
#include "support/recording_message_boxes.h"

namespace {

// The string holds byte 0 and the bytes Windows-1250 leaves undefined, such as 0x81. Each must
// become one UTF-16 unit of its own, or the size or the way back would differ.
TEST(Windows1250Test, EveryByteSurvivesTheWayToQtAndBack) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    const QString shown = windows1250::ToQString(all);
    EXPECT_EQ(shown.size(), 256);
    EXPECT_EQ(windows1250::FromQString(shown), all);
}

TEST(Windows1250Test, PolishLettersAndMissingCharacters) {
    const struct {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"ąćęłńóśźż", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
        {"ĄĆĘŁŃÓŚŹŻ", "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"},
        {"€ „”", "\x80\x20\x84\x94"},
        {"Ωж", "??"},    // not in the code page
        {"a😀b", "a?b"},  // one character outside the basic plane is one "?"
        {"ñ", "?"},
    };
    // A character outside the code page becomes "?" and not a similar letter: "ñ" doesn't turn
    // into "n".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(windows1250::FromQString(QString::fromUtf8(c.utf8)), c.bytes);
    }
    EXPECT_EQ(windows1250::ToQString("\xB3\xB9\xF3\xA3"), QString::fromUtf8("łąóŁ"));
}

TEST(PhoneBookTableTest, StartsEmptyAndResetWritesLabelsAndHeadersOnly) {
    PhoneBookTable table;
    for (int row = 0; row < PhoneBookTable::GridRowCount; ++row) {
        for (int column = 0; column < PhoneBookTable::GridColumnCount; ++column) {
            ASSERT_EQ(table.Cell(row, column), "") << row << "," << column;
        }
    }
    // Slot p lies in grid row p + 1, so slot 5 is row 6. It is marked before the reset to show
    // that the reset puts back the plain label "    5" while the slot's description and number
    // stay.
    table.SetSlotDescription(5, "Dom");
    table.SetSlotNumber(5, "0123");
    table.MarkSlotChanged(5);

    table.ResetTableLabels();

    EXPECT_EQ(table.Cell(0, 0), "");
    EXPECT_EQ(table.Cell(0, 1), "    Opis");
    EXPECT_EQ(table.Cell(0, 2), "    Nr telefonu");
    EXPECT_EQ(table.Cell(1, 0), "    0");
    EXPECT_EQ(table.Cell(6, 0), "    5");
    EXPECT_EQ(table.Cell(128, 0), "    127");
    EXPECT_EQ(table.GetSlotDescription(5), "Dom");
    EXPECT_EQ(table.GetSlotNumber(5), "0123");
    EXPECT_EQ(table.GetSlotDescription(6), "");
}

TEST(PhoneBookTableTest, MarkSlotChangedTouchesOnlyItsOwnLabelAndOnlyOnce) {
    PhoneBookTable table;
    table.ResetTableLabels();
    // The first, a middle and the last slot, each marked twice: the second call must not append
    // the suffix again.
    for (int p : {0, 12, 127}) {
        SCOPED_TRACE(p);
        table.MarkSlotChanged(p);
        table.MarkSlotChanged(p);
        EXPECT_EQ(table.Cell(p + 1, 0), "    " + std::to_string(p) + "         Zmieniony");
    }
    // Slots 1 and 126, next to marked ones, keep plain labels, and slot 12 keeps its mark after
    // 127 got one.
    EXPECT_EQ(table.Cell(2, 0), "    1");
    EXPECT_EQ(table.Cell(127, 0), "    126");
    EXPECT_EQ(table.Cell(13, 0), "    12         Zmieniony");
}

TEST(PhoneBookTableTest, StoresAnyTextUnchecked) {
    PhoneBookTable table;
    const std::string longText(300, 'x');
    table.SetSlotDescription(0, longText);
    table.SetSlotNumber(127, "12a4 ");
    EXPECT_EQ(table.GetSlotDescription(0), longText);
    EXPECT_EQ(table.GetSlotNumber(127), "12a4 ");
    EXPECT_EQ(table.Cell(1, 0), "");  // writing a slot leaves its label alone
}

TEST(PhoneBookTableTest, TheViewSeesExactlyTheCells) {
    PhoneBookTable table;
    table.ResetTableLabels();
    // The spies start after the reset, so they count just the signals of the three calls below.
    QSignalSpy dataSpy(&table, &QAbstractItemModel::dataChanged);
    QSignalSpy headerSpy(&table, &QAbstractItemModel::headerDataChanged);

    // The "d" is written as \x64 because a plain d after \xF3 would be read as another digit of
    // that escape.
    table.SetSlotDescription(3, "\xA3\xF3\x64\x9F");  // "Łódź"
    table.SetSlotNumber(3, "48");
    table.MarkSlotChanged(3);

    EXPECT_EQ(table.rowCount(), 128);
    EXPECT_EQ(table.columnCount(), 2);
    // Model indexes leave out the header row and the label column: index (3, 0) is grid cell (4,
    // 1).
    EXPECT_EQ(table.data(table.index(3, 0)).toString(), QString::fromUtf8("Łódź"));
    EXPECT_EQ(table.data(table.index(3, 1)).toString(), QStringLiteral("48"));
    EXPECT_EQ(table.headerData(0, Qt::Horizontal).toString(), QStringLiteral("    Opis"));
    EXPECT_EQ(table.headerData(1, Qt::Horizontal).toString(), QStringLiteral("    Nr telefonu"));
    EXPECT_EQ(table.headerData(3, Qt::Vertical).toString(),
              QStringLiteral("    3         Zmieniony"));
    // One dataChanged for each of the two texts set, and one headerDataChanged for the mark.
    EXPECT_EQ(dataSpy.count(), 2);
    EXPECT_EQ(headerSpy.count(), 1);
    EXPECT_FALSE(table.flags(table.index(3, 0)) & Qt::ItemIsEditable);
}

TEST(PhoneBookTableTest, AHugeCellShowsItsBeginningOnly) {
    PhoneBookTable table;
    const std::string huge = "\xA3" + std::string(50 * 1024 * 1024, 'x');
    table.SetSlotDescription(0, huge);
    table.SetSlotNumber(0, std::string(PhoneBookTable::ShownTextLength, '7'));

    const QString shown = table.data(table.index(0, 0)).toString();
    // The extra character is the ellipsis U+2026 that follows the cut text.
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(PhoneBookTable::ShownTextLength) + 1);
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Łxxx")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(table.data(table.index(0, 0), Qt::AccessibleTextRole).toString(), shown);
    // A text up to the limit is shown whole, and the cell itself is never cut.
    EXPECT_EQ(table.data(table.index(0, 1)).toString(),
              QString(static_cast<qsizetype>(PhoneBookTable::ShownTextLength), QChar('7')));
    // Compared inside EXPECT_TRUE, since a failing EXPECT_EQ would print both 50 MiB strings.
    EXPECT_TRUE(table.GetSlotDescription(0) == huge);
}

// The title is the file name up to its first dot, so "ab.cd.exe" gives "ab", while the dot in the
// folder "x.y" doesn't count. Letters after the first go to lower case; the first stays as it is.
TEST(ExceptionBoxTest, ApplicationTitleFromTheProgramFile) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"ABC.EXE", "Abc"},
        {"ab.cd.exe", "ab"},
        {"/usr/bin/programator", "programator"},
        {"./build/PROGRAMATOR", "Programator"},
        {"/opt/x.y/Tool", "Tool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ApplicationTitle(c.path), c.title);
    }
}

// The last character's code decides: "?" (0x3F) and ":" (0x3A) lie above "." (0x2E) and get a
// period, "!" (0x21) and "-" (0x2D) don't. The final "ł" counts as above it too, though its last
// UTF-8 byte, 0x82, is negative in a signed char.
TEST(ExceptionBoxTest, PeriodIsAppendedAfterCharactersBeyondThePeriod) {
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"File not found", "File not found."},
        {"I/O error 28", "I/O error 28."},
        {"Done.", "Done."},
        {"Why?", "Why?."},
        {"Look:", "Look:."},
        {"Stop!", "Stop!"},
        {"(x)", "(x)"},
        {"trailing ", "trailing "},
        {"", ""},
        {"dash-", "dash-"},
        {"Zamknięte ł", "Zamknięte ł."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ExceptionBoxText(c.message), c.text);
    }
}

TEST(ExceptionBoxTest, RunHandlerShowsTheExceptionAndSkipsTheRest) {
    RecordingMessageBoxes boxes;
    bool before = false;
    bool after = false;
    RunHandler(boxes, [&] {
        before = true;
        throw std::runtime_error("File not found");
        after = true;
    });
    // A thrown value that is no std::exception gets a fixed text, and a handler that returns
    // normally shows no box, hence two entries for three calls.
    RunHandler(boxes, [] { throw 42; });
    RunHandler(boxes, [] {});
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(boxes.shown, (std::vector<RecordingMessageBoxes::Shown>{
                               {RecordingMessageBoxes::Kind::Exception, "File not found."},
                               {RecordingMessageBoxes::Kind::Exception, "Unknown exception."}}));
}

}  // namespace
