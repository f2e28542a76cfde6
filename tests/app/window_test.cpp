// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it: start-up, layout, keyboard rules.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "app/common/artwork.h"
#include "app/common/hint_style.h"
#include "app/common/run_handler.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "app/window/t_bevel.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "support/click_counter.h"
#include "support/pseudo_terminal_port.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace phonebook;
using namespace app;

using Kind = RecordingMessageBoxes::Kind;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { window = MakeTestWindow(boxes); }

    // Shows the window and gives it the keyboard focus, which runs its
    // activation.
    void ShowAndActivate() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Each of the four values is rounded by itself: at a scale of 1.25 a left edge of 504 gives
    // 630, and a width of 265 gives 331.25 and so 331.
    QRect Scaled(int left, int top, int width, int height) const {
        const double scale = window->LayoutScale();
        auto s = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
        return QRect(s(left), s(top), s(width), s(height));
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window goes while the boxes it reports to and its folder are still there.
    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    std::unique_ptr<TForm1> window;
};

TEST_F(WindowTest, FirstActivationWritesLabelsAndReportsTheMissingFileOnce) {
    ShowAndActivate();

    const PhoneBookTable& table = window->Table();
    EXPECT_EQ(table.Cell(0, 1), "    Opis");
    EXPECT_EQ(table.Cell(0, 2), "    Nr telefonu");
    // Row 0 and column 0 hold the labels, so slot n stands in row n + 1: slot 0 in row 1, slot 127
    // in row 128.
    EXPECT_EQ(table.Cell(1, 0), "    0");
    EXPECT_EQ(table.Cell(128, 0), "    127");
    EXPECT_EQ(table.GetSlotDescription(0), "");
    const std::vector<RecordingMessageBoxes::Shown> expected = {
        {Kind::Exception, "File not found."}};
    EXPECT_EQ(boxes.shown, expected);

    // The headers are what the grid shows.
    QAbstractItemModel* model = window->StringGrid1->model();
    // The model leaves the label row and column out of its counting: its column 0 is the table's
    // column 1, and its row 127 the table's row 128.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("    Opis"));
    EXPECT_EQ(model->headerData(127, Qt::Vertical).toString(), QStringLiteral("    127"));
}

TEST_F(WindowTest, ActivationLoadsTheFileOnlyTheFirstTime) {
    // Slot 0 "Łódź" / 48 22; everything else empty.
    std::string file = "\xA3\xF3\x64\x9F\r\n4822\r\n";
    for (int line = 2; line < 256; ++line) {
        file += "\r\n";
    }
    WriteFileBytes(folder.File("dane.dat"), file);
    ShowAndActivate();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window->Table().GetSlotDescription(0), "\xA3\xF3\x64\x9F");
    EXPECT_EQ(window->Table().GetSlotNumber(0), "4822");
    EXPECT_EQ(window->StringGrid1->model()->index(0, 0).data().toString(),
              QString::fromUtf8("Łódź"));

    // An entry stored since, the window deactivated, minimised and restored,
    // the file changed: the table is not read again.
    window->Table().SetSlotDescription(1, "Dom");
    window->Table().MarkSlotChanged(1);
    WriteFileBytes(folder.File("dane.dat"), std::string(512, '\n'));
    QWidget other;
    other.show();
    other.activateWindow();
    QTest::qWait(20);
    window->showMinimized();
    QTest::qWait(20);
    window->showNormal();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    EXPECT_EQ(window->Table().GetSlotDescription(0), "\xA3\xF3\x64\x9F");
    EXPECT_EQ(window->Table().GetSlotDescription(1), "Dom");
    EXPECT_EQ(window->Table().Cell(2, 0), PhoneBookTable::ChangedLabel(1));
    EXPECT_TRUE(boxes.shown.empty());
}

// A save that fails shows the exception box with the system's message, and
// not the box that says the data were saved.
TEST_F(WindowTest, AFailedSaveShowsTheExceptionBoxAndNotTheSavedBox) {
    // A directory in the file's place cannot be opened for writing by any user, whereas a
    // read-only file could still be written by root.
    std::filesystem::create_directory(folder.File("dane.dat"));
    window->Table().SetSlotDescription(0, "Dom");

    window->Button3->click();

    // The message is the data file's own ("I/O error 21." for EISDIR here).
    std::string message;
    // The same failure is caused a second time, without the window, to learn the text it has on
    // this system. That way no error number is fixed in the test.
    try {
        storage::WriteTableFile(window->Table());
    } catch (const storage::InOutError& error) {
        message = error.what();
    }
    ASSERT_FALSE(message.empty()) << "the save did not fail";
    const std::vector<RecordingMessageBoxes::Shown> expected = {
        {Kind::Exception, ExceptionBoxText(message)}};
    EXPECT_EQ(boxes.shown, expected);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("dane.dat")));
}

TEST_F(WindowTest, AFileTheStartUpCouldNotReadIsKeptWhenTheTableIsFirstSaved) {
    // A file too large to be a table: the load fails, the table stays empty,
    // and the save keeps the file under a name of its own before it writes.
    const std::string unread(storage::MaxTableFileBytes + 1, 'x');
    WriteFileBytes(folder.File("dane.dat"), unread);
    ShowAndActivate();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Plik dane.dat jest za duży na tabelę: ponad 16 MB.");
    boxes.shown.clear();

    window->Button3->click();

    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename() != "dane.dat") {
            beside.push_back(entry.path().filename().string());
        }
    }
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(beside[0].rfind("dane.dat.nieczytelny-", 0), 0u) << beside[0];
    EXPECT_TRUE(ReadFileBytes(folder.File(beside[0])) == unread);
    std::string emptyTable;
    for (int line = 0; line < 256; ++line) {
        emptyTable += "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(folder.File("dane.dat")), emptyTable);
    // The save's own box as always, then one that says where the file is.
    const std::vector<RecordingMessageBoxes::Shown> expected = {
        {Kind::Information, SavedMessage},
        {Kind::ActionInformation, storage::UnreadFileKeptMessage(beside[0])}};
    EXPECT_EQ(boxes.shown, expected);
    boxes.shown.clear();

    // The file is the program's own now: the next save keeps nothing more.
    window->Button3->click();
    const std::vector<RecordingMessageBoxes::Shown> savedOnly = {{Kind::Information, SavedMessage}};
    EXPECT_EQ(boxes.shown, savedOnly);
}

// Keeps the window from ever hearing of its activation, as on a desktop that
// never gives it the focus (a compositor without a seat).
class NoActivation : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // True ends the event here, before the window's own handling; events of other types pass
        // on unchanged.
        return event->type() == QEvent::WindowActivate;
    }
};

TEST_F(WindowTest, TheTableIsLoadedWhenTheWindowIsFirstShownThoughNeverActivated) {
    NoActivation never;
    window->installEventFilter(&never);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Gives a load that is put off to the event loop the time to run.
    QTest::qWait(50);
    EXPECT_EQ(window->Table().Cell(1, 0), "    0");
    const std::vector<RecordingMessageBoxes::Shown> expected = {
        {Kind::Exception, "File not found."}};
    EXPECT_EQ(boxes.shown, expected);

    // Now the first activation does reach the window, after the table was loaded on showing. A
    // second load would find no file again and add a second box.
    window->removeEventFilter(&never);
    ShowAndActivate();
    EXPECT_EQ(boxes.shown, expected) << "loaded once";
}

TEST_F(WindowTest, AWindowStartedMinimisedLoadsTheTableWhenFirstRestored) {
    // Left installed to the end of the test. Qt drops a filter object that is destroyed, so the
    // window may outlive it.
    NoActivation never;
    window->installEventFilter(&never);
    window->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(boxes.shown.empty());
    // Not even the row labels are written yet, so the start-up as a whole is waiting and not just
    // the reading of the file.
    EXPECT_EQ(window->Table().Cell(1, 0), "");

    window->showNormal();
    QTest::qWait(50);
    const std::vector<RecordingMessageBoxes::Shown> expected = {
        {Kind::Exception, "File not found."}};
    EXPECT_EQ(boxes.shown, expected);
}

TEST_F(WindowTest, NothingIsLoadedBeforeTheWindowIsActivated) {
    // The cell that gets the heading of the descriptions at start-up is still empty after SetUp.
    EXPECT_EQ(window->Table().Cell(0, 1), "");
    EXPECT_TRUE(boxes.shown.empty());
}

// The grid's model lets go of the window's table as it goes: the table must
// still be there then, so the model goes while the window is still a whole
// TForm1 and not later, with QWidget's children, when the window's members
// are gone.
TEST_F(WindowTest, TheGridsModelGoesWhileTheWindowsTableIsStillThere) {
    // Both cases are needed, as a window that was never shown has not been through its start-up
    // when it is destroyed.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        if (shown) {
            ShowAndActivate();
        }
        // Taken while the window is whole; read below through QObject, which
        // is well defined at every stage of the window's destruction.
        QObject* form = window.get();
        QAbstractItemModel* model = window->StringGrid1->model();
        ASSERT_NE(model, nullptr);
        bool modelGone = false;
        bool windowWholeThen = false;
        // The signal comes from the model's destructor and the lambda runs at once, in the middle
        // of the window's destruction. The dynamic cast goes by what the object is at that moment:
        // after the TForm1 destructor has finished, its members are gone, only the base classes
        // are left and the cast gives null.
        QObject::connect(model, &QObject::destroyed, [&] {
            modelGone = true;
            windowWholeThen = dynamic_cast<TForm1*>(form) != nullptr;
        });

        // The locals the lambda refers to are still in scope here, as they must be when the signal
        // comes.
        window.reset();

        EXPECT_TRUE(modelGone);
        EXPECT_TRUE(windowWholeThen) << "the model went after the window's table";
        // The second pass needs a window of its own; the one made after the last pass is left to
        // the fixture.
        window = MakeTestWindow(boxes);
    }
}

TEST_F(WindowTest, CaptionPlaceAndInitialStates) {
    EXPECT_EQ(window->windowTitle(),
              QString::fromUtf8("   Programator elektronicznej książki telefonicznej      V 2.0"));
    // 3 leading spaces, 48 characters of words, 6 spaces and 5 for the version. A lost or added
    // space shows here more plainly than in the text.
    EXPECT_EQ(window->windowTitle().size(), 62);
    // The task bar's text is the application title, from the program file.
    EXPECT_EQ(window->windowIconText(), QStringLiteral("window_test"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_FALSE(window->BitBtn1->icon().isNull());
    EXPECT_TRUE(window->BitBtn1->isDefault());

    EXPECT_EQ(window->Label1->text(), QStringLiteral("Pozycja"));
    EXPECT_EQ(window->Label2->text(), QStringLiteral("Opis numeru"));
    EXPECT_EQ(window->Label3->text(), QStringLiteral("Nr telefonu"));
    EXPECT_EQ(window->Label4->text(), QString());
    EXPECT_EQ(window->Label5->text(), QString());
    // The counters start at 0 to agree with the edit boxes, which start empty.
    EXPECT_EQ(window->Label6->text(), QStringLiteral("0"));
    EXPECT_EQ(window->Label7->text(), QStringLiteral("0"));
    EXPECT_EQ(window->Label4->font().pixelSize(), 16);
    EXPECT_EQ(window->Label5->font().pixelSize(), 16);
    EXPECT_EQ(window->Label1->font().pixelSize(), 11);
    for (QLineEdit* edit : {window->Edit1, window->Edit2, window->Edit3}) {
        EXPECT_EQ(edit->text(), QString());
    }
    EXPECT_EQ(window->BitBtn1->text(), QStringLiteral("OK"));
    // The ampersand makes the next letter the button's mnemonic, here Alt+P and on Button3 Alt+Z.
    // Button2 has none.
    EXPECT_EQ(window->Button1->text(), QStringLiteral("&Programowanie"));
    EXPECT_EQ(window->Button2->text(), QString::fromUtf8("Wyczyść"));
    EXPECT_EQ(window->Button3->text(), QStringLiteral("&Zapis na dysk"));
    EXPECT_EQ(window->CheckBox1->text(), QStringLiteral("Autoinkrementacja"));
    EXPECT_FALSE(window->CheckBox1->isChecked());
    EXPECT_TRUE(window->RadioButton1->isChecked());
    EXPECT_FALSE(window->RadioButton2->isChecked());
    EXPECT_FALSE(window->RadioButton3->isChecked());
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 500);
    // Qt's default coarse timer may be off by about 5 percent of the interval; a precise one keeps
    // to milliseconds.
    EXPECT_EQ(window->Timer1->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(window->StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(WindowTest, EditBoxesTakeTextOfAnyLengthAndTheCountersShowIt) {
    // Beyond QLineEdit's default limit of 32,767 characters, inserted and typed.
    const QString text(40000, QLatin1Char('7'));
    // Edit1 has no counter, hence the null pointer, which the loop skips.
    const struct {
        QLineEdit* edit;
        QLabel* counter;
    } cases[] = {
        {window->Edit1, nullptr}, {window->Edit2, window->Label6}, {window->Edit3, window->Label7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        // Text that is inserted is cut at the box's maximum length, as a paste is, so a limit
        // would show in the size.
        c.edit->insert(text);
        EXPECT_EQ(c.edit->text().size(), 40000);
        // The focus reason matters. Coming by Tab would select the whole text and the typed digit
        // would replace it; this way the digit is added, and 40000 becomes 40001.
        c.edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(c.edit, Qt::Key_1);
        EXPECT_EQ(c.edit->text().size(), 40001);
        if (c.counter != nullptr) {
            EXPECT_EQ(c.counter->text(), QStringLiteral("40001"));
        }
    }
}

// Where the window opens: its frame, title bar included, at the top left of
// the screen's available area and wholly inside it; as large as designed, or
// where that does not fit, as large as fits (the scroll bars do the rest).
void ExpectTheWholeWindowOnTheScreen(const TForm1& window) {
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    SCOPED_TRACE("available " + std::to_string(available.width()) + "x" +
                 std::to_string(available.height()) + ", frame " + std::to_string(frame.width()) +
                 "x" + std::to_string(frame.height()));
    EXPECT_EQ(frame.topLeft(), available.topLeft());
    EXPECT_TRUE(available.contains(frame));
    // What the title bar and borders take, say 10 x 30. An available area of 1280 x 560 then
    // leaves 1270 x 530, and the smaller value in each direction makes the expected size 800 x
    // 530.
    const QSize border = frame.size() - window.size();
    EXPECT_EQ(window.size(), QSize(800, 553).boundedTo(available.size() - border));
}

TEST_F(WindowTest, OpensAtTheTopLeftWithTheWholeWindowOnTheScreen) {
    // Before it is shown, when the window manager's frame is not yet known.
    EXPECT_EQ(window->pos(), window->screen()->availableGeometry().topLeft());
    // Just upper limits at this point: on a small screen the window may be cut already, and by how
    // much depends on the frame.
    EXPECT_LE(window->width(), 800);
    EXPECT_LE(window->height(), 553);

    ShowAndActivate();
    ExpectTheWholeWindowOnTheScreen(*window);
}

// The same on a 1920 x 1080 screen at the scale factors 1, 1.5 and 2, where
// the window at twice its size is taller than the screen. Each runs this test
// program once more, on a screen of that size.
TEST(WindowPlacementTest, TheWholeWindowIsOnAFullHdScreenAtEveryScaleFactor) {
    if (qEnvironmentVariableIsSet("PROGRAMATOR_PLACEMENT_CHILD")) {
        TemporaryDirectory folder;
        RecordingMessageBoxes boxes;
        std::unique_ptr<TForm1> window = MakeTestWindow(boxes);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The screen it was given, in device pixels.
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        EXPECT_EQ(qRound(window->screen()->geometry().width() * factor), 1920);
        EXPECT_EQ(qRound(window->screen()->geometry().height() * factor), 1080);
        ExpectTheWholeWindowOnTheScreen(*window);
        return;
    }
    TemporaryDirectory folder;
    WriteFileBytes(folder.File("screen.json"),
                   R"({"screens": [{"name": "FullHD", "x": 0, "y": 0, "width": 1920, )"
                   R"("height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    for (const char* factor : {"1", "1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + factor);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PROGRAMATOR_PLACEMENT_CHILD", "1");
        environment.insert("QT_SCALE_FACTOR", factor);
        // Relative to the child's working folder, this one: the platform's
        // arguments are split at every ":", a drive letter's too.
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=WindowPlacementTest."
                     "TheWholeWindowIsOnAFullHdScreenAtEveryScaleFactor"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

TEST_F(WindowTest, ControlsSitAtTheirScaledPlaces) {
    const struct {
        QWidget* control;
        QRect designed;
    } cases[] = {
        {window->Bevel1, {504, 48, 265, 225}},       {window->Bevel2, {504, 312, 265, 225}},
        {window->Bevel3, {512, 312, 249, 113}},      {window->StringGrid1, {8, 8, 473, 537}},
        {window->Edit1, {584, 112, 73, 21}},         {window->Edit2, {584, 144, 153, 21}},
        {window->Edit3, {584, 176, 153, 21}},        {window->BitBtn1, {536, 224, 75, 25}},
        {window->CheckBox1, {560, 72, 121, 17}},     {window->Button1, {528, 496, 89, 25}},
        {window->RadioButton1, {576, 344, 113, 17}}, {window->RadioButton2, {576, 368, 113, 17}},
        {window->RadioButton3, {576, 392, 113, 17}}, {window->Button2, {664, 224, 75, 25}},
        {window->Button3, {656, 496, 89, 25}},
    };
    // Places on the window's canvas, whatever frame (such as the ports'
    // group) a control sits in.
    const QWidget* canvas = window->findChild<QWidget*>(QStringLiteral("Canvas"));
    ASSERT_NE(canvas, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        const QRect& d = c.designed;
        // A control's own geometry is relative to its direct parent. Mapping its corner to the
        // canvas adds the offsets of any frames in between, so the radio buttons can be compared
        // like the rest.
        const QRect onCanvas(c.control->mapTo(canvas, QPoint(0, 0)), c.control->size());
        EXPECT_EQ(onCanvas, Scaled(d.x(), d.y(), d.width(), d.height()));
    }
    // Labels keep their top left corner and size themselves to their text.
    const struct {
        QLabel* label;
        QPoint designed;
    } labels[] = {
        {window->Label1, {520, 120}}, {window->Label2, {520, 152}}, {window->Label3, {520, 184}},
        {window->Label4, {561, 464}}, {window->Label5, {520, 440}}, {window->Label6, {744, 152}},
        {window->Label7, {744, 184}},
    };
    for (const auto& c : labels) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        // Only the corner is used, so the width and height are passed as 0.
        EXPECT_EQ(c.label->pos(), Scaled(c.designed.x(), c.designed.y(), 0, 0).topLeft());
        EXPECT_EQ(c.label->size(), c.label->sizeHint());
    }
    // Each label of the editor ends before its box begins.
    for (auto [label, edit] :
         {std::pair{window->Label1, window->Edit1}, std::pair{window->Label2, window->Edit2},
          std::pair{window->Label3, window->Edit3}}) {
        // right() is the last pixel column inside the label, so a label that ends just where the
        // box begins still passes.
        EXPECT_LT(label->geometry().right(), edit->geometry().left())
            << label->objectName().toStdString();
    }
    // A label that is given a longer text grows with it.
    const int width = window->Label6->width();
    // From one digit to two, as when a description reaches 16 characters; setting the text must
    // also resize the label.
    TForm1::SetLabelText(window->Label6, QStringLiteral("16"));
    EXPECT_GT(window->Label6->width(), width);

    // 150 by 15 designed pixels to a cell; at a scale of 1.25 that is 187.5 and 18.75, rounded to
    // 188 by 19.
    EXPECT_EQ(window->StringGrid1->horizontalHeader()->defaultSectionSize(),
              static_cast<int>(std::lround(150 * window->LayoutScale())));
    EXPECT_EQ(window->StringGrid1->verticalHeader()->defaultSectionSize(),
              static_cast<int>(std::lround(15 * window->LayoutScale())));
}

TEST_F(WindowTest, HintsAndTheirDelays) {
    const struct {
        QWidget* control;
        const char* hint;
    } cases[] = {
        {window->Label6, "Ilość znakow opisu numeru"},
        {window->Label7, "Ilość cyfr numeru"},
        {window->StringGrid1, "Dane do zapisu"},
        {window->BitBtn1, "Zapis danych do tabeli"},
        {window->CheckBox1,
         "Automatyczne zwiększanie numeru pozycji po dokonaniu wpisu danych do tabeli"},
        {window->Button1, "Programowanie"},
        {window->Button2, "Wyczyszczenie okreslonej pozycji tabeli "},
        {window->Button3, "Zapis danych z tabeli na dysk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        // Compared letter by letter, the space at the end of Button2's hint included.
        EXPECT_EQ(c.control->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(c.control->toolTipDuration(), 2500);
    }
    // The controls that must have no hint, so that one set on the wrong control is noticed.
    for (QWidget* silent : std::initializer_list<QWidget*>{
             window->Label1, window->Label2, window->Label3, window->Label4, window->Label5,
             window->Edit1, window->Edit2, window->Edit3, window->RadioButton1,
             window->RadioButton2, window->RadioButton3}) {
        EXPECT_EQ(silent->toolTip(), QString()) << silent->objectName().toStdString();
    }
    // The delay before a hint appears is a matter of the style and not a property of a control, so
    // the style is asked for it directly. The time a hint stays, above, is set on each control.
    HintStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST_F(WindowTest, ASmallWindowScrollsAndNoControlMoves) {
    ShowAndActivate();
    auto* area = window->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const QRect edit = window->Edit3->geometry();
    const QRect grid = window->StringGrid1->geometry();
    // At full size there is nothing to scroll sideways, so the range found after shrinking comes
    // from the shrinking.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

    // Far smaller than the designed 800 x 553, so that both scroll bars are needed at any scale
    // from 1 up.
    window->resize(300, 200);
    QTest::qWait(20);

    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    // Geometry is relative to the parent, so scrolling leaves it alone; a change here would mean
    // that the controls were laid out anew.
    EXPECT_EQ(window->Edit3->geometry(), edit);
    EXPECT_EQ(window->StringGrid1->geometry(), grid);
}

// The keyboard rules, with the clicks counted on the buttons' signals.
class WindowKeyboardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Start-up has to come before the list is cleared, because it records a box for the
        // missing file; tests below expect an empty list.
        ShowAndActivate();
        boxes.shown.clear();
        // Takes away the connections from the clicked signal to the window, whichever slot they
        // lead to. A click on Button3 then writes no file and shows no box.
        for (QPushButton* button :
             {window->BitBtn1, window->Button1, window->Button2, window->Button3}) {
            // The handlers themselves are not under test here.
            QObject::disconnect(button, &QPushButton::clicked, window.get(), nullptr);
        }
        // Connected after the loop, with the buttons in the order in which the expected vectors
        // list their counts.
        clicks = ClickCounter({window->BitBtn1, window->Button1, window->Button2, window->Button3});
    }

    // The clicks of BitBtn1, Button1, Button2, Button3 since the last call.
    std::vector<int> TakeClicks() { return clicks.Take(); }

    void Focus(QWidget* control) {
        control->setFocus(Qt::OtherFocusReason);
        // Fails if the window is not active, as no control can have the focus then. The assertion
        // ends this helper and not the test that called it.
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    ClickCounter clicks;
};

TEST_F(WindowKeyboardTest, FocusStartsOnTheGrid) {
    // Checked without any call of Focus: this is where activation alone puts it.
    EXPECT_EQ(QApplication::focusWidget(), window->StringGrid1);
}

// Where the keyboard rules are tried from: the window as it starts, and
// after a slot was taken into the editor, which puts the focus and a
// selection into Opis numeru.
struct KeyboardStart {
    const char* name;
    void (*prepare)(TForm1& window);
    // The port choice that is checked, and so the port group's Tab stop.
    const char* checkedPort = "RadioButton1";
};

void PrintTo(const KeyboardStart& start, std::ostream* out) {
    *out << start.name;
}

void FillSlot5(TForm1& window) {
    window.Table().SetSlotDescription(5, "Dom");
    window.Table().SetSlotNumber(5, "123");
}

// The other port, remembered under a name with "&" before "p": a link in a
// folder of the test's own to a pseudo terminal. Its name must take no
// accelerator from "&Programowanie".
void BringBackAPortNamedWithAnAmpersand(TForm1& window) {
    static PseudoTerminalPort line;
    static DeviceFolder devices;
    static const bool linked = (devices.Link("x&p", line.Path()), true);
    (void)linked;
    static TemporaryDirectory settingsFolder;
    auto settings = std::make_unique<QSettings>(
        QString::fromStdString(settingsFolder.File("programator.conf")), QSettings::IniFormat);
    settings->setValue(QStringLiteral("ports/other"),
                       QString::fromStdString(devices.Path() + "/x&p"));
    window.SetPortSettings(std::move(settings));
    QTest::mouseClick(window.RadioButton4, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, window.RadioButton4->height() / 2));
    ASSERT_TRUE(window.RadioButton4->isChecked());
    ASSERT_EQ(window.RadioButton4->text(), QStringLiteral("x&&p"));
    window.StringGrid1->setFocus(Qt::OtherFocusReason);
}

const KeyboardStart kKeyboardStarts[] = {
    {"AtStart", [](TForm1&) {}},
    {"AfterADoubleClickOnASlot",
     [](TForm1& window) {
         FillSlot5(window);
         QWidget* cells = window.StringGrid1->viewport();
         const QPoint at =
             window.StringGrid1->visualRect(window.StringGrid1->model()->index(5, 0)).center();
         QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, at);
         QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, at);
         ASSERT_EQ(QApplication::focusWidget(), window.Edit2);
     }},
    {"AfterF2OnASlot",
     [](TForm1& window) {
         FillSlot5(window);
         window.StringGrid1->setCurrentIndex(window.StringGrid1->model()->index(5, 1));
         QTest::keyClick(window.StringGrid1, Qt::Key_F2);
         ASSERT_EQ(QApplication::focusWidget(), window.Edit2);
     }},
    {"WithAnOtherPortNamedXAmpersandP", BringBackAPortNamedWithAnAmpersand, "RadioButton4"},
};

// The keyboard rules from each start.
class WindowKeysTest : public WindowKeyboardTest,
                       public ::testing::WithParamInterface<KeyboardStart> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WindowKeyboardTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(GetParam().prepare(*window));
        for (QLineEdit* edit : {window->Edit1, window->Edit2, window->Edit3}) {
            startTexts.push_back(edit->text());
        }
    }

    // The texts of Edit1, Edit2 and Edit3 as the start left them.
    std::vector<QString> startTexts;
};

INSTANTIATE_TEST_SUITE_P(Starts, WindowKeysTest, ::testing::ValuesIn(kKeyboardStarts),
                         [](const ::testing::TestParamInfo<KeyboardStart>& start) {
                             return std::string(start.param.name);
                         });

TEST_P(WindowKeysTest, EnterClicksTheFocusedPushButtonOrElseOk) {
    const struct {
        QWidget* focused;
        std::vector<int> clicks;
    } cases[] = {
        {window->StringGrid1, {1, 0, 0, 0}}, {window->Edit1, {1, 0, 0, 0}},
        {window->Edit2, {1, 0, 0, 0}},       {window->Edit3, {1, 0, 0, 0}},
        {window->CheckBox1, {1, 0, 0, 0}},   {window->RadioButton1, {1, 0, 0, 0}},
        {window->BitBtn1, {1, 0, 0, 0}},     {window->Button1, {0, 1, 0, 0}},
        {window->Button2, {0, 0, 1, 0}},     {window->Button3, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused->objectName().toStdString());
        Focus(c.focused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(TakeClicks(), c.clicks);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(TakeClicks(), c.clicks) << "keypad Enter";
    }
}

TEST_P(WindowKeysTest, EnterWithAModifierAndEscapeClickNothing) {
    for (QWidget* focused : std::initializer_list<QWidget*>{
             window->StringGrid1, window->Edit2, window->BitBtn1, window->Button1, window->Button2,
             window->Button3, window->CheckBox1, window->RadioButton1}) {
        SCOPED_TRACE(focused->objectName().toStdString());
        Focus(focused);
        for (Qt::KeyboardModifier modifier :
             {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
            QTest::keyClick(focused, Qt::Key_Return, modifier);
            QTest::keyClick(focused, Qt::Key_Enter, modifier | Qt::KeypadModifier);
        }
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 0}));
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(WindowKeysTest, TabVisitsTheControlsInOrderWithOneRadioStop) {
    auto walk = [this](Qt::Key key, int steps) {
        std::vector<QString> names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            names.push_back(QApplication::focusWidget()->objectName());
        }
        return names;
    };
    const QString port = QString::fromLatin1(GetParam().checkedPort);
    const std::vector<QString> forward = {"Edit1",     "Edit2",       "Edit3", "BitBtn1",
                                          "CheckBox1", "Button1",     port,    "Button2",
                                          "Button3",   "StringGrid1", "Edit1"};
    Focus(window->StringGrid1);
    EXPECT_EQ(walk(Qt::Key_Tab, 11), forward);

    // With COM3 checked, COM3 is the stop, also after COM1 had the focus.
    Focus(window->RadioButton1);
    window->RadioButton3->setChecked(true);
    Focus(window->Button1);
    EXPECT_EQ(walk(Qt::Key_Tab, 2), std::vector<QString>({"RadioButton3", "Button2"}));
    EXPECT_EQ(walk(Qt::Key_Backtab, 3),
              std::vector<QString>({"RadioButton3", "Button1", "CheckBox1"}));
    Focus(window->StringGrid1);
    EXPECT_EQ(walk(Qt::Key_Backtab, 1), std::vector<QString>({"Button3"}));
}

TEST_P(WindowKeysTest, PAndZClickTheirButtonsUnlessAnEditBoxTakesTheLetters) {
    for (QWidget* focused : std::initializer_list<QWidget*>{
             window->StringGrid1, window->CheckBox1, window->RadioButton1, window->Button2}) {
        SCOPED_TRACE(focused->objectName().toStdString());
        Focus(focused);
        QTest::keyClick(focused, Qt::Key_P);
        EXPECT_EQ(TakeClicks(), std::vector<int>({0, 1, 0, 0})) << "p";
        QTest::keyClick(focused, Qt::Key_P, Qt::ShiftModifier);
        EXPECT_EQ(TakeClicks(), std::vector<int>({0, 1, 0, 0})) << "P";
        QTest::keyClick(focused, Qt::Key_Z);
        EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 1})) << "z";
        QTest::keyClick(focused, Qt::Key_Z, Qt::ShiftModifier);
        EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 1})) << "Z";
    }

    QLineEdit* const edits[] = {window->Edit1, window->Edit2, window->Edit3};
    for (size_t i = 0; i < std::size(edits); ++i) {
        QLineEdit* edit = edits[i];
        SCOPED_TRACE(edit->objectName().toStdString());
        Focus(edit);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "pZ");
        EXPECT_EQ(edit->text(), startTexts[i] + QStringLiteral("pZ"));
        EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 0}));
    }
}

TEST_P(WindowKeysTest, AltPAndAltZWithOrWithoutShiftWorkFromEveryControl) {
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } chords[] = {
        {Qt::AltModifier, "Alt"},
        {Qt::AltModifier | Qt::ShiftModifier, "Alt+Shift"},
    };
    for (QWidget* focused : std::initializer_list<QWidget*>{
             window->StringGrid1, window->Edit1, window->Edit2, window->Edit3, window->BitBtn1,
             window->CheckBox1, window->RadioButton1, window->Button3}) {
        for (const auto& chord : chords) {
            SCOPED_TRACE(focused->objectName().toStdString() + " " + chord.name);
            Focus(focused);
            QTest::keyClick(focused, Qt::Key_P, chord.modifiers);
            EXPECT_EQ(TakeClicks(), std::vector<int>({0, 1, 0, 0})) << "P";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, chord.modifiers);
            EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 1})) << "Z";
        }
    }
    EXPECT_EQ(
        std::vector<QString>({window->Edit1->text(), window->Edit2->text(), window->Edit3->text()}),
        startTexts);
}

TEST_F(WindowKeyboardTest, TheGridTakesNoTypingAndNoSearch) {
    // Gives a keyboard search something to find. Without an entry that begins with "a" the current
    // row would stay at 0 even if the grid did search.
    window->Table().SetSlotDescription(40, "a");
    Focus(window->StringGrid1);
    window->StringGrid1->setCurrentIndex(window->StringGrid1->model()->index(0, 0));
    QTest::keyClicks(window->StringGrid1, "a");
    EXPECT_EQ(window->StringGrid1->currentIndex().row(), 0) << "no keyboard search";
    QTest::keyClick(window->StringGrid1, Qt::Key_F2);
    // An open cell editor would be a line edit among the grid's descendants, which findChild
    // searches at all depths.
    EXPECT_EQ(window->StringGrid1->findChild<QLineEdit*>(), nullptr) << "no cell editor";
    EXPECT_EQ(window->Table().GetSlotDescription(0), "");
}

// As during a programming run: the window's input is blocked, nothing in it
// is disabled.
TEST_P(WindowKeysTest, AWindowWhoseInputIsBlockedTakesNoKeys) {
    Focus(window->StringGrid1);
    window->SetInputBlocked(true);
    QTest::keyClick(window->StringGrid1, Qt::Key_P);
    QTest::keyClick(window->StringGrid1, Qt::Key_Z, Qt::AltModifier);
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 0}));
    EXPECT_TRUE(window->isEnabled());

    // The same keys click again once the input is no longer blocked.
    window->SetInputBlocked(false);
    QTest::keyClick(window->StringGrid1, Qt::Key_P);
    EXPECT_EQ(TakeClicks(), std::vector<int>({0, 1, 0, 0})) << "P";
    QTest::keyClick(window->StringGrid1, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 1})) << "Alt+Z";
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    EXPECT_EQ(TakeClicks(), std::vector<int>({1, 0, 0, 0})) << "Return";
}

}  // namespace
