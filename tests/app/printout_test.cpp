// SPDX-License-Identifier: GPL-3.0-or-later
// The printed list: its pages as laid out, the PDF as a reader sees it, and
// Ctrl+P, which prints and never starts a programming run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "app/common/qt_text.h"
#include "app/common/table_context.h"
#include "app/printout/print_actions.h"
#include "app/printout/printout_layout.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "device/programming_run.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "support/recording_message_boxes.h"
#include "support/scripted_file_dialogs.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;
using phonebook::PhoneBookTable;
using G = PrintoutGeometry;

// The tests below check the printed phone list at two levels. The layout tests turn a
// PhoneBookTable into pages with PrintoutOf and LayOutPrintout and read the text boxes directly;
// the window tests trigger the print actions and read the PDF back with the poppler tools. Both
// use this one fixed print time, passed to PrintoutOf or set as the window's clock, so that the
// line "Wydrukowano 24.12.2026, 11:45" can be compared word for word.
const QDateTime kPrinted(QDate(2026, 12, 24), QTime(11, 45));

// Fills slots 0 to 127 with values that follow from the position: slot 7 gets "Kontakt 7" and
// 500100207. A test can thus work out the expected row from the position alone.
void FillAll(PhoneBookTable& table) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        table.SetSlotDescription(p, "Kontakt " + std::to_string(p));
        table.SetSlotNumber(p, std::to_string(500100200 + p));
    }
}

// Keeps the order in which the page lists its texts. The row check depends on that, since it reads
// the body texts three at a time.
std::vector<QString> TextsOf(const PrintoutPage& page, PrintoutText::Style style) {
    std::vector<QString> texts;
    for (const PrintoutText& text : page.texts) {
        if (text.style == style) {
            texts.push_back(text.text);
        }
    }
    return texts;
}

// Compares whole texts, not parts of them, so "Strona 1 z 1" is not satisfied by a page that says
// "Strona 1 z 12".
bool HasText(const PrintoutPage& page, const QString& wanted) {
    for (const PrintoutText& text : page.texts) {
        if (text.text == wanted) {
            return true;
        }
    }
    return false;
}

TEST(PrintoutLayoutTest, AFullTableTakesThreePagesInOrderWithinTheMargins) {
    PhoneBookTable table;
    FillAll(table);
    // The index may only add a fourth page: the first three must hold the same rows with it and
    // without it.
    for (bool withIndex : {false, true}) {
        SCOPED_TRACE(withIndex);
        const auto pages = LayOutPrintout(PrintoutOf(table, kPrinted, withIndex));
        const int expectedPages = withIndex ? 4 : 3;
        ASSERT_EQ(pages.size(), static_cast<size_t>(expectedPages));

        // Counts on across the pages and is not reset for each one, so a row lost or repeated at a
        // page break puts the rows after it out of step.
        int nextPosition = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            const PrintoutPage& page = pages[i];
            // Comparing with a list of one also catches a title that is drawn twice on a page.
            EXPECT_EQ(TextsOf(page, PrintoutText::Style::Title),
                      std::vector<QString>{PrintoutTitle()});
            EXPECT_TRUE(
                HasText(page, QStringLiteral("Strona %1 z %2").arg(i + 1).arg(expectedPages)));
            for (const PrintoutText& text : page.texts) {
                // The 1e-9 allows for floating point rounding where a box lies exactly on the
                // margin.
                EXPECT_GE(text.box.left(), G::MarginLeft - 1e-9) << text.text.toStdString();
                EXPECT_LE(text.box.right(), G::PageWidth - G::MarginRight + 1e-9);
                EXPECT_GE(text.box.top(), G::MarginTop - 1e-9);
                EXPECT_LE(text.box.bottom(), G::PageHeight - G::MarginBottom + 1e-9)
                    << text.text.toStdString();
            }
            // The fourth page is the index, whose rows stand in alphabetical order, so counting
            // positions would not fit it.
            if (i >= 3) {
                continue;
            }
            // The table's rows: position, description, number, one row each.
            const auto body = TextsOf(page, PrintoutText::Style::Body);
            // The loop below reads r + 1 and r + 2, so a body that is no multiple of three has to
            // end the test here.
            ASSERT_EQ(body.size() % 3, 0u);
            for (size_t r = 0; r < body.size(); r += 3) {
                EXPECT_EQ(body[r], QString::number(nextPosition));
                EXPECT_EQ(body[r + 1], QStringLiteral("Kontakt %1").arg(nextPosition));
                EXPECT_EQ(body[r + 2], QString::number(500100200 + nextPosition));
                ++nextPosition;
            }
        }
        EXPECT_EQ(nextPosition, 128);
    }
}

TEST(PrintoutLayoutTest, OnlyFilledSlotsArePrintedAndAnEmptyTableSaysSo) {
    PhoneBookTable table;
    // The index is asked for on purpose: with nothing filled it must not add a page of its own.
    auto empty = LayOutPrintout(PrintoutOf(table, kPrinted, true));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(HasText(empty[0], QStringLiteral("Żadna pozycja tabeli nie jest wypełniona.")));
    EXPECT_TRUE(HasText(empty[0], QStringLiteral("Strona 1 z 1")));

    // The bytes are Windows-1250, while the expected text further down is UTF-8, so the conversion
    // is tested as well. The "d" is written as \x64 because a plain d after \xF3 would be read as
    // one more hex digit of that escape.
    table.SetSlotDescription(7, "\xA3\xF3\x64\x9F");  // "Łódź"
    table.SetSlotNumber(7, "426");
    table.SetSlotNumber(90, "112");  // a number without a description
    const PrintoutContent content = PrintoutOf(table, kPrinted, false);
    // Slot 7 with both fields and slot 90 with only a number make two: either field is enough for
    // a slot to count as filled.
    ASSERT_EQ(content.filled.size(), 2u);
    EXPECT_EQ(content.filled[0].position, 7);
    EXPECT_EQ(content.filled[0].description, QString::fromUtf8("Łódź"));
    EXPECT_EQ(content.filled[1].position, 90);
    const auto pages = LayOutPrintout(content);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(HasText(pages[0], QStringLiteral("Wydrukowano 24.12.2026, 11:45   "
                                                 "Wypełnione pozycje: 2 z 128")));
}

// Each Polish letter has to come right after its base letter, as "ćma" after "Cezary" and "Łukasz"
// after "Lech", with ź before ż. Ordering by code point would put them behind all the plain
// letters, and would also put "adam" after "Zenon".
TEST(PrintoutLayoutTest, TheIndexFollowsPolishAlphabeticalOrder) {
    const char* const descriptions[] = {"Żaneta",   "Zenon", "Łukasz", "Lech", "Śląsk",
                                        "Sadowski", "ćma",   "Cezary", "adam", "Źródło"};
    std::vector<PrintedSlot> filled;
    int position = 10;
    for (const char* description : descriptions) {
        filled.push_back({position++, QString::fromUtf8(description), QStringLiteral("1")});
    }
    // An entry without a description is expected at the front. It is added last, so only the
    // sorting can bring it there.
    filled.push_back({3, QString(), QStringLiteral("999")});
    std::vector<QString> order;
    for (const PrintedSlot& entry : AlphabeticalIndex(filled)) {
        // The number stands in for the missing description, so that this entry can be recognised
        // in the compared list.
        order.push_back(entry.description.isEmpty() ? entry.number : entry.description);
    }
    const std::vector<QString> expected = {
        QStringLiteral("999"),       QStringLiteral("adam"),     QStringLiteral("Cezary"),
        QString::fromUtf8("ćma"),    QStringLiteral("Lech"),     QString::fromUtf8("Łukasz"),
        QStringLiteral("Sadowski"),  QString::fromUtf8("Śląsk"), QStringLiteral("Zenon"),
        QString::fromUtf8("Źródło"), QString::fromUtf8("Żaneta")};
    EXPECT_EQ(order, expected);
}

TEST(PrintoutLayoutTest, TheIndexSortsAsTheTableSortsWhateverTheSystemsLocales) {
    // The phone book's own Polish order, as "Sortuj według opisu" and the
    // command line have it: digits one by one, and lower case before upper
    // where nothing else differs.
    const char* const descriptions[] = {"Łoś 9", "Łoś 10", "ŁOŚ", "łoś", "Łoś", "Łaska", "ląd"};
    std::vector<PrintedSlot> filled;
    int position = 0;
    for (const char* description : descriptions) {
        // The position is the index into descriptions, so the expected list reads as indices: 6 is
        // "ląd", 5 is "Łaska" and 0 is "Łoś 9".
        filled.push_back({position++, QString::fromUtf8(description), QStringLiteral("1")});
    }
    std::vector<int> order;
    for (const PrintedSlot& entry : AlphabeticalIndex(filled)) {
        order.push_back(entry.position);
    }
    // ląd, Łaska, łoś, Łoś, ŁOŚ, Łoś 10, Łoś 9
    EXPECT_EQ(order, std::vector<int>({6, 5, 3, 4, 2, 1, 0}));
}

// Gives the program's standard output as UTF-8, or an empty string where it did not start, took
// over 30 seconds or ended with an error code. An empty result then fails the callers' checks for
// expected text.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Shows an active window over a table saved beforehand, with its boxes recorded, its file and
// print dialogs scripted and its clock fixed. Tests set the dialogs' answers before they trigger
// an action, then look at what was shown and written.
class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table on disk, so that the activation shows no box.
        PhoneBookTable saved;
        // The one entry with Polish letters has position 0 but sorts behind every "Kontakt …", so
        // its place tells the index from the table.
        saved.SetSlotDescription(0, "\xA3\xF3\x64\x9F Urz\xB9\x64");  // "Łódź Urząd"
        saved.SetSlotNumber(0, "426000000");
        for (int p = 1; p < PhoneBookTable::SlotCount; ++p) {
            saved.SetSlotDescription(p, "Kontakt " + std::to_string(p));
            saved.SetSlotNumber(p, std::to_string(600000000 + p));
        }
        storage::WriteTableFile(saved);
        // Kept so that tests can show that printing left the data file byte for byte as it was.
        savedBytes = ReadFileBytes(folder.File("dane.dat"));

        window = MakeTestWindow(boxes);
        window->Dialogs().SetFileDialogs(dialogs);
        window->Printing().SetClock([] { return kPrinted; });
        window->show();
        window->activateWindow();
        // Focus and key presses reach the controls reliably only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Tests count boxes from zero, so one shown at the start would spoil their counts.
        ASSERT_TRUE(boxes.shown.empty());
    }

    bool HavePoppler() const {
        return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
    }

    // Members are destroyed in reverse order, so the window goes before the dialogs and boxes it
    // uses, and the folder goes last.
    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<TForm1> window;
    std::string savedBytes;
};

TEST_F(PrintWindowTest, TheSavedPdfHoldsTheTableOnThreeA4Pages) {
    if (!HavePoppler()) {
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    }
    const QString pdf = QString::fromStdString(folder.File("lista.pdf"));
    // One answer is queued for each save dialog that the test expects.
    dialogs.saveAnswers.push_back(pdf);
    window->Printing().SavePdf->trigger();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].suggested, QStringLiteral("kontakty.pdf"));
    EXPECT_TRUE(boxes.shown.empty());
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // The line end after the 3 keeps a count such as 30 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    // The -layout option keeps a table row on one line, in column order, as the row patterns below
    // expect; the final "-" sends the text to standard output.
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(PrintoutTitle())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Wydrukowano 24.12.2026, 11:45")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona 3 z 3")));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QString::fromUtf8("0\\s+Łódź Urząd\\s+426000000"))))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("127\\s+Kontakt 127\\s+600000127"))));
    EXPECT_FALSE(text.contains(QStringLiteral("Spis alfabetyczny")));

    // With the index: one page more, "Łódź Urząd" after "Kontakt …".
    window->Printing().PrintIndex->setChecked(true);
    // The same file again, so the second save also has to replace an existing PDF.
    dialogs.saveAnswers.push_back(pdf);
    window->Printing().SavePdf->trigger();
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
    // Reading starts at page 4, the index. On the table's own pages "Łódź Urząd" comes first, at
    // position 0, and would turn the comparison below around.
    const QString indexed =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QStringLiteral("4"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(indexed.contains(QStringLiteral("Spis alfabetyczny")));
    EXPECT_LT(indexed.indexOf(QStringLiteral("Kontakt 99")),
              indexed.indexOf(QString::fromUtf8("Łódź Urząd")));
    // The table itself was not touched, and no data file written.
    EXPECT_EQ(ReadFileBytes(folder.File("dane.dat")), savedBytes);
}

TEST_F(PrintWindowTest, ACancelledDialogWritesNothingAndAnUnwritableFileSaysSo) {
    // No answer is queued, which stands for a user who cancels the dialog.
    window->Printing().SavePdf->trigger();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown.empty());

    // The folder "brak" is never created, so the PDF cannot be opened for writing.
    dialogs.saveAnswers.push_back(QString::fromStdString(folder.File("brak/lista.pdf")));
    window->Printing().SavePdf->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, RecordingMessageBoxes::Kind::ActionError);
    // rfind with start 0 finds only a match at the very beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(boxes.shown[0].text.rfind("Nie udało się zapisać pliku ", 0), 0u)
        << boxes.shown[0].text;
}

TEST_F(PrintWindowTest, CtrlPPrintsFromEveryControlAndNeverStartsARun) {
    dialogs.printedPdf = folder.File("wydruk.pdf");
    // Gives the edit box a text that a Ctrl+P taken as typing would change; it is compared after
    // the loop.
    window->Edit2->setText(QStringLiteral("abc"));
    int prints = 0;
    for (QWidget* control : std::vector<QWidget*>{
             window->StringGrid1, window->Edit1, window->Edit2, window->Edit3, window->BitBtn1,
             window->CheckBox1, window->Button1, window->RadioButton1, window->Button3}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, Qt::Key_P, Qt::ControlModifier);
        // The expected count grows by one for each control, so a shortcut that is handled twice
        // fails as surely as one that is lost.
        EXPECT_EQ(dialogs.printDialogs, ++prints);
        EXPECT_FALSE(window->Programming().Running());
        // No run and no save: neither the port's box nor the save's.
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("abc"));
    EXPECT_EQ(ReadFileBytes(folder.File("dane.dat")), savedBytes);
    // Only this look into the printed file needs the tools; the rest of the test runs without
    // them.
    if (HavePoppler()) {
        const QString text =
            RunTool(QStringLiteral("pdftotext"),
                    {QString::fromStdString(dialogs.printedPdf), QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QString::fromUtf8("Łódź Urząd"))) << text.toStdString();
    }

    // P alone on the grid is still the run's key: it prints nothing.
    window->StringGrid1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window->StringGrid1, Qt::Key_P);
    EXPECT_EQ(dialogs.printDialogs, prints);
    // A box shows that the plain key did reach the run's button, so the unchanged print count is
    // not due to a lost key press.
    EXPECT_FALSE(boxes.shown.empty());

    // Without any printer the user is told where the list can go instead.
    boxes.shown.clear();
    dialogs.havePrinter = false;
    QTest::keyClick(window->StringGrid1, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("Nie znaleziono żadnej drukarki.", 0), 0u);
    EXPECT_FALSE(window->Programming().Running());
    dialogs.havePrinter = true;

    // While the input is blocked, as during a run, Ctrl+P does nothing.
    boxes.shown.clear();
    window->SetInputBlocked(true);
    QTest::keyClick(window->StringGrid1, Qt::Key_P, Qt::ControlModifier);
    // Triggering the action directly goes past the key events, so the action itself also has to
    // respect the block.
    window->Printing().Print->trigger();
    window->SetInputBlocked(false);
    EXPECT_EQ(dialogs.printDialogs, prints);
}

}  // namespace
