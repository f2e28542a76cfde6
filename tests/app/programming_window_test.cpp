// SPDX-License-Identifier: GPL-3.0-or-later
// The programming run from the window: "&Programowanie" against a pseudo
// terminal, with Timer1 ticking every few milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "app/common/qt_message_boxes.h"
#include "app/platform/taskbar_progress.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "device/device_record.h"
#include "device/programming_run.h"
#include "device/run_messages.h"
#include "device/serial_layer_posix.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "support/click_counter.h"
#include "support/pseudo_terminal_port.h"
#include "support/recording_message_boxes.h"
#include "support/recording_serial_layer.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace device;
using namespace app;

using Box = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;

// Drives the main window through whole programming runs: a click on Button1 saves the table and
// starts Timer1, each tick sends one record, and the last tick frees the port and lets the window
// take input again. One fixture reads the bytes at the far end of a pseudo terminal, a derived one
// adds keys, clicks and the wheel on a shown window, and another puts a recording serial layer in
// place of the port. The port link has to exist before the click, because the click itself opens
// the port.
constexpr int kShortInterval = 2;

// The task bar's progress as the tests see it: every call, in order.
class RecordingTaskbarProgress : public TaskbarProgress {
public:
    explicit RecordingTaskbarProgress(std::vector<std::string>& calls) : m_calls(calls) {}

    void Start() override { m_calls.push_back("start"); }
    void SetValue(int done, int total) override {
        m_calls.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    void ShowError() override { m_calls.push_back("error"); }
    void End() override { m_calls.push_back("end"); }

private:
    std::vector<std::string>& m_calls;
};

// What the task bar is told of a run that sent `sent` records: the start,
// each record, the error where the run did not send them all, and the end.
std::vector<std::string> TaskbarCalls(int sent) {
    std::vector<std::string> calls{"start"};
    for (int done = 1; done <= sent; ++done) {
        calls.push_back(std::to_string(done) + "/128");
    }
    if (sent < 128) {
        calls.push_back("error");
    }
    calls.push_back("end");
    return calls;
}

class ProgrammingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(boxes);
        window->Timer1->setInterval(kShortInterval);
        window->SetTaskbarProgress(std::make_unique<RecordingTaskbarProgress>(taskbar));
        // After each tick's handler: what the window showed then.
        QObject::connect(window->Timer1, &QTimer::timeout, window.get(), [this] {
            progress.push_back(window->Label4->text().toStdString());
            blocked.push_back(window->InputBlocked());
        });
    }

    // Makes the pseudo terminal reachable under a port name in the window's device folder.
    // create_symlink throws when the name is already there, so each name can be linked once in a
    // test.
    void LinkPort(const std::string& name) {
        std::filesystem::create_symlink(line.Path(),
                                        window->Programming().DeviceFolder() + "/" + name);
    }

    // Fills every third slot, 0 to 126, and leaves the ones between empty, so that a run has to
    // send both kinds. The two bytes after the position are Polish letters in Windows-1250, which
    // have to go out as single bytes.
    void FillTable() {
        PhoneBookTable& table = window->Table();
        for (int p = 0; p < PhoneBookTable::SlotCount; p += 3) {
            table.SetSlotDescription(p, "Pozycja " + std::to_string(p) + " \xB3\xB9");
            // Gives numbers of different lengths: slot 0 gets 100000 and slot 126 gets 100000 +
            // 126 * 7919 = 1097794.
            table.SetSlotNumber(p, std::to_string(100000 + p * 7919));
        }
        // The last slot holds texts of exactly 16 characters, the longest that a run accepts; 17
        // are refused.
        table.SetSlotDescription(127, "Szesnascie znak.");
        table.SetSlotNumber(127, "0000000000000000");
    }

    // Builds the expected bytes from the table as it is at the time of the call, so a change to
    // the table during a run would show as a difference.
    std::string Stream() { return RecordStream(window->Table()); }

    // Waits for the timer to stop and returns the bytes received up to then. Bytes that an earlier
    // ReceiveUntil has taken are not in the result, so a test that reads in two parts has to join
    // them.
    std::string RunToTheEnd() {
        return line.ReceiveUntil([this] { return !window->Timer1->isActive(); });
    }

    // The port is free again: another program can open it.
    bool PortIsFree() {
        // Opens the terminal by its own path and not through the link, so the answer does not
        // depend on LinkPort. The trial handle is closed again, or the check itself would keep the
        // port busy.
        TermiosSerialLayer other;
        const SerialHandle port = other.Open(line.Path());
        if (port == InvalidSerialHandle) {
            return false;
        }
        other.Close(port);
        return true;
    }

    // Compares with the table as it is now, so it has to be called before a test changes a slot
    // after the save.
    bool SavedTableIsOnDisk() {
        return ReadFileBytes(folder.File(DataFileName)) == FormatTableFile(window->Table());
    }

    TemporaryDirectory folder;
    PseudoTerminalPort line;
    RecordingMessageBoxes boxes;
    std::unique_ptr<TForm1> window;
    std::vector<std::string> progress;
    std::vector<bool> blocked;
    std::vector<std::string> taskbar;
};

TEST_F(ProgrammingWindowTest, ARunSendsTheWholeTableAndEndsWithTheWindowTakingInputAgain) {
    FillTable();
    LinkPort("COM1");
    // While the save's information box is open, the records go out behind it.
    std::string behindTheBox;
    boxes.onShow = [&](const Shown& box) {
        if (box.kind == Box::Information) {
            EXPECT_TRUE(window->InputBlocked());
            behindTheBox = line.ReceiveUntil([&] { return progress.size() >= 5; });
        }
    };

    window->Button1->click();

    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
    EXPECT_TRUE(SavedTableIsOnDisk());
    EXPECT_GE(behindTheBox.size(), 5u * 33);
    EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingStatus);
    EXPECT_TRUE(window->InputBlocked());
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_FALSE(PortIsFree()) << "held while the run lasts";

    const std::string received = behindTheBox + RunToTheEnd();

    EXPECT_EQ(received.size(), 4224u);
    EXPECT_EQ(received, Stream());
    ASSERT_EQ(progress.size(), 128u);
    for (int p = 0; p < 127; ++p) {
        ASSERT_EQ(progress[static_cast<std::size_t>(p)], std::to_string(p));
    }
    EXPECT_EQ(progress.back(), "");
    std::vector<bool> blockedUntilTheLastTick(127, true);
    blockedUntilTheLastTick.push_back(false);
    EXPECT_EQ(blocked, blockedUntilTheLastTick);
    EXPECT_EQ(window->Label4->text().toStdString(), "");
    EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingEndStatus);
    EXPECT_FALSE(window->InputBlocked());
    EXPECT_EQ(window->Programming().RecordIndex(), 128);
    EXPECT_TRUE(PortIsFree());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(taskbar, TaskbarCalls(128));

    // A second run sends the same records again.
    boxes.onShow = nullptr;
    progress.clear();
    taskbar.clear();
    window->Button1->click();
    EXPECT_EQ(RunToTheEnd(), Stream());
    EXPECT_EQ(window->Programming().RecordIndex(), 128);
    EXPECT_EQ(taskbar, TaskbarCalls(128));
}

// The window's own close (the window manager's, its close box, Alt+F4, its
// window menu) is refused while a run lasts, like all its other input; the
// run goes on to its end. Ending the program, as the task-bar entry's close
// does, still ends it.
TEST_F(ProgrammingWindowTest, TheWindowsOwnCloseDoesNothingWhileARunLasts) {
    FillTable();
    LinkPort("COM1");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->Button1->click();
    std::string received = line.ReceiveUntil([this] { return progress.size() >= 5; });

    EXPECT_FALSE(window->close());
    // As the window system delivers the window manager's close.
    QCloseEvent fromTheWindowManager;
    QCoreApplication::sendEvent(window->windowHandle(), &fromTheWindowManager);
    EXPECT_FALSE(fromTheWindowManager.isAccepted());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Timer1->isActive());

    received += RunToTheEnd();
    EXPECT_EQ(received.size(), 4224u);
    EXPECT_EQ(received, Stream());
    EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingEndStatus);
    EXPECT_EQ(taskbar, TaskbarCalls(128));
    // After the run the window closes as it always did.
    EXPECT_TRUE(window->close());

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    taskbar.clear();
    window->Button1->click();
    line.ReceiveUntil([this] { return window->Programming().RecordIndex() >= 7; });
    const int sent = window->Programming().RecordIndex();
    window->EndProgram();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(taskbar, TaskbarCalls(sent));
    RunToTheEnd();
}

// The user at the window while a run lasts: keys, clicks, the wheel and the
// shortcuts, all through the window as the system delivers them.
class ProgrammingWindowInputTest : public ProgrammingWindowTest {
protected:
    void SetUp() override {
        ProgrammingWindowTest::SetUp();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        boxes.shown.clear();
        clicks = ClickCounter({window->BitBtn1, window->Button1, window->Button2, window->Button3});
    }

    // The clicks of BitBtn1, Button1, Button2 and Button3 since the last
    // call.
    std::vector<int> TakeClicks() { return clicks.Take(); }

    // Sends the click to the native window at the control's centre, so Qt has to find the control
    // and deliver the event itself. A click sent straight to the control would skip part of that
    // way.
    void ClickThroughTheWindow(QWidget* control) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          control->mapTo(window.get(), control->rect().center()));
    }

    // Turns the wheel over the grid, as the window system delivers it.
    void TurnTheWheelOverTheGrid() {
        QWidget* viewport = window->StringGrid1->viewport();
        const QPointF at = viewport->mapTo(window.get(), viewport->rect().center());
        // A notch of the wheel is 120 units, so -5 * 120 is five notches towards the user, which
        // scrolls the grid down.
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -5 * 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window->windowHandle(), &wheel);
    }

    int GridScroll() const { return window->StringGrid1->verticalScrollBar()->value(); }

    ClickCounter clicks;
};

// The darkest pixel of the control as it is drawn now: text in the usual
// colour is close to black, disabled text a light grey.
int DarkestGrey(QWidget* control) {
    // Draws the control into an image of its own, so windows lying over it on the screen do not
    // matter.
    const QImage image = control->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

// Tries each kind of input twice, during the run and after it. The second half shows that the
// first found no effect because of the block, and not because the events went astray.
TEST_F(ProgrammingWindowInputTest, WhileARunLastsTheWindowTakesNoInputAndLooksAsUsual) {
    LinkPort("COM1");
    // The state of each control is noted first and compared later, since not every control is
    // enabled to begin with.
    std::map<QWidget*, bool> enabledBefore;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        enabledBefore[control] = control->isEnabled();
    }
    // The focus is set before the run, and click() does not move it, so Edit2 is still the focused
    // control when the keys arrive.
    window->Edit2->setFocus(Qt::OtherFocusReason);
    window->Button1->click();
    ASSERT_TRUE(window->Timer1->isActive());
    // No tick while the user tries the window.
    window->Timer1->setInterval(60000);
    // Taking the counts also sets them back to zero, so the check further down covers only what
    // the user tries during the run.
    ASSERT_EQ(TakeClicks(), std::vector<int>({0, 1, 0, 0}));
    boxes.shown.clear();

    // Keys into the focused edit box, and the window's own keys from it.
    QTest::keyClicks(window->Edit2, "abc");
    for (QKeyCombination key :
         {QKeyCombination(Qt::Key_Return), Qt::ALT | Qt::Key_P, Qt::ALT | Qt::Key_Z,
          Qt::ALT | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_V, QKeyCombination(Qt::Key_Tab)}) {
        QTest::keyClick(window->Edit2, key.key(), key.keyboardModifiers());
    }
    EXPECT_EQ(window->Edit2->text(), QString());
    EXPECT_EQ(window->Label6->text(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), window->Edit2) << "Tab moved the focus";
    // P and Z on the grid, and a key that would move its current cell.
    window->StringGrid1->setFocus(Qt::OtherFocusReason);
    // Setting the current cell from code is no input and works during a run. From row 0, a Down
    // key that got through would give row 1.
    window->StringGrid1->setCurrentIndex(window->StringGrid1->model()->index(0, 0));
    for (Qt::Key key : {Qt::Key_P, Qt::Key_Z, Qt::Key_Down, Qt::Key_Space}) {
        QTest::keyClick(window->StringGrid1, key);
    }
    EXPECT_EQ(window->StringGrid1->currentIndex().row(), 0);
    // Clicks on every button, the check box, a radio button and an edit box.
    for (QWidget* control : std::initializer_list<QWidget*>{
             window->BitBtn1, window->Button1, window->Button2, window->Button3, window->CheckBox1,
             window->RadioButton2, window->Edit1}) {
        ClickThroughTheWindow(control);
    }
    // The wheel over the grid.
    TurnTheWheelOverTheGrid();

    EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 0}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(window->CheckBox1->isChecked());
    EXPECT_TRUE(window->RadioButton1->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), window->StringGrid1) << "a click moved the focus";
    EXPECT_EQ(GridScroll(), 0);

    // Nothing in the window is disabled (the grid's corner button always is),
    // and the run's texts are drawn in the usual colours.
    EXPECT_TRUE(window->isEnabled());
    for (QWidget* control : window->findChildren<QWidget*>()) {
        EXPECT_EQ(control->isEnabled(), enabledBefore.at(control))
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
    EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingStatus);
    // Qt draws a disabled control from another colour group, with grey text. Both the group and
    // the drawn pixels are checked, because the style has the last word on the colour.
    for (QWidget* control : std::initializer_list<QWidget*>{window->Label5, window->Button1}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_NE(control->palette().currentColorGroup(), QPalette::Disabled);
        EXPECT_LT(DarkestGrey(control), 100);
    }

    // Setting the interval of a running timer starts it anew, so the ticks go on at once and not
    // after the minute set above.
    window->Timer1->setInterval(kShortInterval);
    EXPECT_EQ(RunToTheEnd().size(), 4224u);

    // After the run the window takes input again, the same way.
    window->Edit2->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(window->Edit2, "abc");
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("abc"));
    TurnTheWheelOverTheGrid();
    EXPECT_GT(GridScroll(), 0);
    ClickThroughTheWindow(window->CheckBox1);
    EXPECT_TRUE(window->CheckBox1->isChecked());
    window->StringGrid1->setFocus(Qt::OtherFocusReason);
    // The same key did nothing during the run; now it clicks Button3, which saves the table and
    // shows the box.
    QTest::keyClick(window->StringGrid1, Qt::Key_Z);
    EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 1}));
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
}

// A screen reader presses a button through its accessible action, which
// clicks it with no input event the window could swallow: while a run lasts
// such a click does nothing, and after the run it works again.
TEST_F(ProgrammingWindowInputTest, AScreenReadersPressesDoNothingWhileARunLasts) {
    // The assertions need a function without a result, and a failed one leaves only this lambda.
    // The click counts checked after each press then show that the button was not reached.
    auto press = [](QPushButton* button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    };
    LinkPort("COM1");
    PhoneBookTable& table = window->Table();
    // Slot 5 and the edit boxes hold different texts, so a press on BitBtn1 that took effect would
    // change the slot from "Stary" to "Nowy".
    table.SetSlotDescription(5, "Stary");
    table.SetSlotNumber(5, "111");
    // What OK would store in slot 5, and the slot that Wyczyść would empty.
    window->Edit1->setText(QStringLiteral("5"));
    window->Edit2->setText(QStringLiteral("Nowy"));
    window->Edit3->setText(QStringLiteral("222"));
    window->Button1->click();
    ASSERT_TRUE(window->Timer1->isActive());
    // No tick while the screen reader tries the window.
    window->Timer1->setInterval(60000);
    ASSERT_EQ(TakeClicks(), std::vector<int>({0, 1, 0, 0}));
    boxes.shown.clear();
    // The click that started the run has saved the file. With it removed, a further save would
    // show by the file being there again.
    std::filesystem::remove(folder.File(DataFileName));
    const std::string tableAtTheStart = FormatTableFile(table);
    const std::string labelAtTheStart = table.Cell(6, PhoneBookTable::LabelColumn);

    const struct {
        QPushButton* button;
        std::vector<int> clicks;
    } cases[] = {
        {window->BitBtn1, {1, 0, 0, 0}},
        {window->Button2, {0, 0, 1, 0}},
        {window->Button1, {0, 1, 0, 0}},
        {window->Button3, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        press(c.button);
        // Here the click does arrive, unlike a mouse click during a run. Without this check the
        // ones below would also pass if the press had never reached its button.
        EXPECT_EQ(TakeClicks(), c.clicks) << "the press did not reach the button";
        EXPECT_TRUE(FormatTableFile(table) == tableAtTheStart)
            << "slot 5 now " << table.GetSlotDescription(5) << ", " << table.GetSlotNumber(5);
        EXPECT_EQ(table.Cell(6, PhoneBookTable::LabelColumn), labelAtTheStart);
        EXPECT_EQ(window->Edit1->text(), QStringLiteral("5"));
        EXPECT_EQ(window->Edit2->text(), QStringLiteral("Nowy"));
        EXPECT_EQ(window->Edit3->text(), QStringLiteral("222"));
        EXPECT_FALSE(std::filesystem::exists(folder.File(DataFileName)));
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(window->InputBlocked());
        EXPECT_TRUE(window->Timer1->isActive());
        // No tick has come since the start, so record 0 is still the next to be sent.
        EXPECT_EQ(window->Programming().RecordIndex(), 0);
        EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingStatus);
    }

    window->Timer1->setInterval(kShortInterval);
    EXPECT_EQ(RunToTheEnd(), Stream()) << "one run, of the table as it was";
    EXPECT_EQ(table.GetSlotDescription(5), "Stary");

    press(window->Button3);
    EXPECT_EQ(TakeClicks(), std::vector<int>({0, 0, 0, 1}));
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
    // Checked before BitBtn1 is pressed, because that press changes slot 5 in the table but not in
    // the file.
    EXPECT_TRUE(SavedTableIsOnDisk());
    press(window->BitBtn1);
    EXPECT_EQ(TakeClicks(), std::vector<int>({1, 0, 0, 0}));
    EXPECT_EQ(table.GetSlotDescription(5), "Nowy");
    EXPECT_EQ(table.GetSlotNumber(5), "222");
}

TEST_F(ProgrammingWindowTest, TheFocusedControlHasTheFocusAgainAfterTheRun) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    LinkPort("COM1");
    window->Button1->setFocus(Qt::TabFocusReason);

    QTest::keyClick(window->Button1, Qt::Key_Return);
    ASSERT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(QApplication::focusWidget(), window->Button1)
        << "the focus stays while input is blocked";
    EXPECT_EQ(RunToTheEnd().size(), 4224u);

    EXPECT_FALSE(window->InputBlocked());
    EXPECT_EQ(QApplication::focusWidget(), window->Button1);
}

TEST_F(ProgrammingWindowTest, TheRememberedOtherPortRunsTheWholeRun) {
    // The port side of the pseudo terminal, as the user typed it in the
    // chooser at an earlier start.
    const QString settingsFile = QString::fromStdString(folder.File("programator.ini"));
    // The temporary object writes the file when it is destroyed at the end of this statement, so
    // the settings opened next already find the path.
    QSettings(settingsFile, QSettings::IniFormat)
        .setValue("ports/other", QString::fromStdString(line.Path()));
    window->SetPortSettings(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    FillTable();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    boxes.shown.clear();  // the first load's "File not found."

    // One click brings it back, with no chooser.
    QTest::mouseClick(window->RadioButton4, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, window->RadioButton4->height() / 2));
    ASSERT_TRUE(window->RadioButton4->isChecked());
    window->Button1->click();
    ASSERT_TRUE(window->Timer1->isActive()) << (boxes.shown.empty() ? "" : boxes.shown[0].details);

    EXPECT_EQ(RunToTheEnd(), Stream());
    // For this choice the port's name is the typed path itself, and not a name such as "COM1".
    EXPECT_EQ(window->Programming().PortName(), line.Path());
    EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingEndStatus);
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
    EXPECT_TRUE(PortIsFree());
}

TEST_F(ProgrammingWindowTest, AClickOnItsWayWhenTheRunStartsStartsNoSecondOne) {
    LinkPort("COM1");
    // Alt+P clicks by animation, a moment later: a direct click in between
    // starts the run, and the animated one arrives while the window takes no
    // input.
    window->Button1->animateClick();
    window->Button1->click();
    ASSERT_TRUE(window->Timer1->isActive());
    // An animated click comes about 100 ms after the call. The run needs 128 ticks of 2 ms, about
    // 256 ms, so the click falls within it, and 300 ms is long enough to see it arrive.
    QTest::qWait(300);

    EXPECT_EQ(RunToTheEnd(), Stream());
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
    EXPECT_EQ(window->Label5->text().toStdString(), ProgrammingEndStatus);
    EXPECT_TRUE(PortIsFree());
}

TEST_F(ProgrammingWindowTest, APortThatIsBusyOrMissingStartsNoRunButTheTableIsSaved) {
    FillTable();
    TermiosSerialLayer otherProgram;
    const SerialHandle held = otherProgram.Open(line.Path());
    ASSERT_NE(held, InvalidSerialHandle);
    LinkPort("COM1");  // busy; COM2 has no link and its ttyS1 is not there

    for (QRadioButton* choice : {window->RadioButton1, window->RadioButton2}) {
        SCOPED_TRACE(choice->text().toStdString());
        choice->setChecked(true);
        boxes.shown.clear();
        std::filesystem::remove(folder.File(DataFileName));

        window->Button1->click();
        const std::string received = line.ReceiveUntil([] { return true; });

        EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Error, PortErrorMessage},
                                                   {Box::Information, SavedMessage}}));
        // The box's details say why.
        ASSERT_FALSE(boxes.shown.empty());
        const char* why =
            choice == window->RadioButton1 ? "jest używany przez inny program" : "nie istnieje";
        EXPECT_NE(boxes.shown[0].details.find(why), std::string::npos) << boxes.shown[0].details;
        EXPECT_TRUE(SavedTableIsOnDisk());
        EXPECT_EQ(received, "");
        EXPECT_TRUE(window->Programming().PortError());
        EXPECT_FALSE(window->InputBlocked());
        EXPECT_FALSE(window->Timer1->isActive());
        EXPECT_EQ(window->Label5->text(), "");
        EXPECT_EQ(window->Label4->text(), "");
        EXPECT_TRUE(taskbar.empty());
    }
    otherProgram.Close(held);
}

TEST_F(ProgrammingWindowTest, AWriteErrorMidRunEndsItWithTheErrorInsteadOfTheSuccessText) {
    LinkPort("COM1");
    QObject::connect(window->Timer1, &QTimer::timeout, window.get(), [this] {
        if (window->Label4->text() == "9") {
            line.HangUp();  // the adapter is pulled out
        }
    });
    // The task bar shows the error while the run's box waits for the user.
    std::vector<std::string> taskbarUnderTheBox;
    boxes.onShow = [&](const Shown& box) {
        if (box.kind == Box::Error) {
            taskbarUnderTheBox = taskbar;
        }
    };

    window->Button1->click();
    RunToTheEnd();

    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage},
                                               {Box::Error, AtPosition(WriteFailedMessage, 10)}}));
    EXPECT_EQ(window->Label4->text(), "");
    EXPECT_NE(window->Label5->text().toStdString(), ProgrammingEndStatus);
    EXPECT_FALSE(window->InputBlocked());
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->Programming().RecordIndex(), 10);
    EXPECT_EQ(window->Programming().PortHandle(), InvalidSerialHandle);
    EXPECT_EQ(taskbar, TaskbarCalls(10));
    std::vector<std::string> errorShown = TaskbarCalls(10);
    errorShown.pop_back();
    EXPECT_EQ(taskbarUnderTheBox, errorShown);
}

TEST_F(ProgrammingWindowTest, ATimerThatCannotStartClosesThePortAndSaysSo) {
    LinkPort("COM1");
    window->Timer1->setInterval(-1);  // a timer that Qt cannot start

    window->Button1->click();
    const std::string received = line.ReceiveUntil([] { return true; });

    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Error, TimerFailedMessage},
                                               {Box::Information, SavedMessage}}));
    EXPECT_EQ(received, "");
    EXPECT_FALSE(window->InputBlocked());
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->Label5->text(), "");
    EXPECT_TRUE(PortIsFree());
    EXPECT_TRUE(taskbar.empty());
}

// Uses real message boxes: the click on Button1 returns only after the box has closed, so a second
// timer plays the user from inside the box's event loop.
TEST(ProgrammingWindowBoxTest, TheSaveBoxCanBeClosedWhileTheRecordsGoOutBehindIt) {
    TemporaryDirectory folder;
    DeviceFolder devices;
    PseudoTerminalPort line;
    devices.Link("COM1", line.Path());
    QtMessageBoxes boxes("Programator");
    TForm1 window(boxes, SystemSerialLayer(), devices.Path());
    // As the program has it: the box belongs to the window whose input the
    // run blocks, and is usable all the same.
    boxes.SetWindow(&window);
    window.Timer1->setInterval(kShortInterval);
    window.show();

    std::string received;
    bool clicked = false;
    bool inputBlockedUnderTheBox = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        received += line.Take();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Waits for the box and for five records, 165 bytes, so that the click comes when the run
        // is plainly under way behind the box.
        if (box == nullptr || clicked || received.size() < 5 * 33) {
            return;
        }
        // Set before the click, so that a further tick of this timer cannot click a second time.
        clicked = true;
        inputBlockedUnderTheBox = window.InputBlocked();
        EXPECT_EQ(box->windowTitle(), "Information");
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_TRUE(box->isEnabled());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          ok->mapTo(box, ok->rect().center()));
        // Should the click not close the box, it is closed from code; otherwise Button1's click
        // would never return and the test would hang.
        if (QApplication::activeModalWidget() == box) {
            ADD_FAILURE() << "the box took no click";
            box->done(0);
        }
    });
    user.start(1);

    window.Button1->click();  // returns once the box is closed

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(inputBlockedUnderTheBox);
    EXPECT_TRUE(window.Timer1->isActive()) << "the run goes on after the box";
    // Stopped before the rest is read, so that the bytes have a single reader from here on.
    user.stop();
    received += line.ReceiveUntil([&] { return !window.Timer1->isActive(); });
    EXPECT_EQ(received.size(), 4224u);
    EXPECT_FALSE(window.InputBlocked());
}

class ProgrammingWindowFakePortTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(boxes, serial);
        window->Timer1->setInterval(kShortInterval);
        window->SetTaskbarProgress(std::make_unique<RecordingTaskbarProgress>(taskbar));
    }

    TemporaryDirectory folder;
    RecordingSerialLayer serial;
    RecordingMessageBoxes boxes;
    std::unique_ptr<TForm1> window;
    std::vector<std::string> taskbar;
};

TEST_F(ProgrammingWindowFakePortTest, TheCheckedRadioButtonNamesThePort) {
    const std::string devices = window->Programming().DeviceFolder();
    // COM3 is the one name with a link, so the window takes the link's path; COM1 and COM2 have
    // none and fall back to ttyS0 and ttyS1.
    std::filesystem::create_symlink("/dev/null", devices + "/COM3");
    const struct {
        QRadioButton* choice;
        const char* name;
        std::string path;
    } cases[] = {
        {window->RadioButton2, "COM2", devices + "/ttyS1"},
        {window->RadioButton3, "COM3", devices + "/COM3"},
        {window->RadioButton1, "COM1", devices + "/ttyS0"},
    };
    // With every open failing, a click makes exactly one call and starts no run, so the next
    // choice can be tried at once.
    serial.failOpen = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.choice->setChecked(true);
        serial.calls.clear();
        window->Button1->click();
        ASSERT_EQ(serial.calls.size(), 1u);
        EXPECT_EQ(serial.calls[0].path, c.path);
        EXPECT_EQ(window->Programming().PortName(), c.name);
    }
}

TEST_F(ProgrammingWindowFakePortTest, ASlotBeyondTheLimitsStartsNoRun) {
    const struct {
        int position;
        std::string description;
        std::string number;
        std::string message;
    } cases[] = {
        {12, std::string(17, 'a'), "", "Opis numeru na pozycji 12\nma więcej niż 16 znaków"},
        {0, "", std::string(17, '1'), "Nr telefonu na pozycji 0\nma więcej niż 16 cyfr"},
        {127, "", "0 800", "Nr telefonu na pozycji 127\nmusi być liczbą"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PhoneBookTable& table = window->Table();
        table.SetSlotDescription(c.position, c.description);
        table.SetSlotNumber(c.position, c.number);
        boxes.shown.clear();

        window->Button1->click();

        EXPECT_EQ(boxes.shown,
                  std::vector<Shown>({{Box::Error, c.message}, {Box::Information, SavedMessage}}));
        EXPECT_TRUE(serial.calls.empty()) << "the port is not even opened";
        EXPECT_FALSE(window->InputBlocked());
        EXPECT_FALSE(window->Timer1->isActive());
        EXPECT_TRUE(taskbar.empty());
        EXPECT_EQ(ReadFileBytes(folder.File(DataFileName)), FormatTableFile(table));
        table.SetSlotDescription(c.position, "");
        table.SetSlotNumber(c.position, "");
    }
}

// A failed open leaves the port error set after the click has returned; activating the form is
// what clears it.
TEST_F(ProgrammingWindowFakePortTest, ActivationClearsPortError) {
    serial.failOpen = true;
    window->Button1->click();
    ASSERT_TRUE(window->Programming().PortError());

    window->FormActivate();  // loads the table the click saved; the load is not under test
    EXPECT_FALSE(window->Programming().PortError());
}

}  // namespace
