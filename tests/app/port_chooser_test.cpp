// SPDX-License-Identifier: GPL-3.0-or-later
// The fourth choice of the port group and the port chooser, with a list of
// ports of the test's own: the rows and their refresh, the same rows in the
// same order from `programator-cli ports`, a name typed in good
// and bad, OK and Cancel, the choice's text, the port remembered across a
// restart in a settings file of the test's own, and the port it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <sstream>

#include "app/ports/port_chooser.h"
#include "app/window/form1.h"
#include "app/window/t_bevel.h"
#include "cli/command_line.h"
#include "device/port_paths.h"
#include "device/programming_run.h"
#include "storage/table_copies.h"
#include "support/recording_message_boxes.h"
#include "support/recording_serial_layer.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"
#ifndef _WIN32
#include "support/pseudo_terminal_port.h"
#endif

namespace {

using namespace app;
using device::ListedPort;

// A list of ports that the test sets.
class OwnPortList : public device::PortList {
public:
    // Returns a copy of the test's list, so a change to `ports` shows in a chooser only after it
    // asks again; the count tells a test when that happened.
    std::vector<ListedPort> Find() override {
        ++reads;
        return ports;
    }
    std::vector<ListedPort> ports;
    int reads = 0;
};

// Each entry gives the path, the description, the lasting name and whether it is a USB adapter.
// The second has neither description nor lasting name, so its row is the bare path.
std::vector<ListedPort> TwoAdapters() {
    return {{"/dev/ttyUSB0", "FT232R USB UART (FTDI)", "/dev/serial/by-id/usb-FTDI_A50285BI", true},
            {"/dev/ttyACM3", "", "", false}};
}

QStringList Rows(const PortChooser& chooser) {
    QStringList rows;
    for (int i = 0; i < chooser.List()->count(); ++i) {
        rows << chooser.List()->item(i)->text();
    }
    return rows;
}

// Runs `act` on the port chooser once it is open (modal, in a loop of its
// own). The look goes on until the chooser opens, for three seconds at most,
// or until the test sets the flag that comes back; `opened` says whether it
// came up at all.
std::shared_ptr<bool> WhenTheChooserOpens(const std::function<void(PortChooser&)>& act,
                                          std::shared_ptr<bool> opened = nullptr) {
    // The flags and the function live on the heap because timers may still use them after this
    // call has returned.
    auto stop = std::make_shared<bool>(false);
    auto tries = std::make_shared<int>(0);
    // The function has to schedule itself again, so it is held by a shared pointer. It keeps only
    // a weak pointer to itself, as a strong one would form a cycle and never be freed; the waiting
    // timer holds the strong one.
    auto look = std::make_shared<std::function<void()>>();
    *look = [act, opened, stop, tries, weak = std::weak_ptr<std::function<void()>>(look)] {
        // Checked before anything else, so that a look left over from one step cannot act on a
        // chooser opened by a later one.
        if (*stop) {
            return;
        }
        // Gives null both when no modal widget is up and when the one that is up is something
        // other than the chooser.
        auto* chooser = dynamic_cast<PortChooser*>(QApplication::activeModalWidget());
        if (chooser == nullptr || !chooser->isVisible()) {
            // At 10 ms a try, 300 tries make the three seconds; after that no timer is set and the
            // function is freed.
            if (++*tries < 300) {
                if (auto again = weak.lock()) {
                    QTimer::singleShot(10, [again] { (*again)(); });
                }
            }
            return;
        }
        if (opened != nullptr) {
            *opened = true;
        }
        // This runs inside the chooser's own loop, so `act` has to close the chooser, or the call
        // that opened it does not return.
        act(*chooser);
    };
    // With no delay, the first look still waits until an event loop runs. The caller can therefore
    // arrange it first and then make the click that blocks in the modal chooser.
    QTimer::singleShot(0, [look] { (*look)(); });
    return stop;
}

// Clicks the real button, so the chooser's own check of the name decides whether it closes. With
// no such button the failure is recorded but the chooser stays open.
void Accept(PortChooser& chooser) {
    for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK")) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no OK button";
}

void Cancel(PortChooser& chooser) {
    for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Anuluj")) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no Anuluj button";
}

class PortChooserTest : public ::testing::Test {
protected:
    // Belongs to the base fixture, so it outlives the window of the derived fixture, which is
    // given a reference to it.
    OwnPortList ports;
    DeviceFolder devices;
};

TEST_F(PortChooserTest, TheRowsAreTheSystemsPortsReadAtOpeningAndAtRefresh) {
    ports.ports = TwoAdapters();
    // Building the chooser reads the list once, before it is shown; hence the count of 1 below.
    PortChooser chooser(ports, devices.Path(), "", nullptr);
    EXPECT_EQ(chooser.windowTitle(), QString::fromUtf8("Wybór portu"));
    EXPECT_EQ(Rows(chooser),
              QStringList({QString::fromUtf8("/dev/ttyUSB0 — FT232R USB UART (FTDI)\n"
                                             "/dev/serial/by-id/usb-FTDI_A50285BI"),
                           QStringLiteral("/dev/ttyACM3")}));
    EXPECT_EQ(ports.reads, 1);

    // An adapter plugged in meanwhile.
    ports.ports.insert(ports.ports.begin() + 1, {"/dev/ttyACM0", "Arduino Uno", "", true});
    // The new adapter was put in at index 1 yet is expected in row 0, so the chooser sorts the
    // rows itself and does not keep the order it was given.
    chooser.RefreshButton()->click();
    EXPECT_EQ(ports.reads, 2);
    EXPECT_EQ(chooser.List()->count(), 3);
    // USB adapters first.
    EXPECT_EQ(chooser.List()->item(0)->text(), QString::fromUtf8("/dev/ttyACM0 — Arduino Uno"));

    // None at all: a row says so, and it cannot be chosen.
    ports.ports.clear();
    chooser.RefreshButton()->click();
    // Stops the test here if the list is empty, since `item(0)` would then be null.
    ASSERT_EQ(chooser.List()->count(), 1);
    EXPECT_EQ(chooser.List()->item(0)->text(),
              QString::fromUtf8("Nie znaleziono żadnego portu szeregowego."));
    EXPECT_EQ(chooser.List()->item(0)->flags(), Qt::NoItemFlags);
}

TEST_F(PortChooserTest, TheCommandLineListsTheSamePortsInTheSameOrder) {
    // As a system may give them: in no order, a built-in port among the
    // adapters.
    ports.ports = {{"/dev/ttyS0", "", "", false},
                   {"/dev/ttyUSB10", "FT232R USB UART (FTDI), USB 0403:6001",
                    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", true},
                   {"/dev/rfcomm0", "", "", false},
                   {"/dev/ttyUSB2", "USB 1a86:7523", "", true},
                   {"/dev/ttyACM0", "Arduino Uno (Arduino (www.arduino.cc))", "", true}};
    PortChooser chooser(ports, devices.Path(), "", nullptr);
    // The command line's rows: the stable name indented on a line of its own.
    QString listed;
    for (const QString& row : Rows(chooser)) {
        // A row of two lines becomes a first line as it stands and a second line set in by four
        // spaces; a row of one line only gains its line end.
        listed += QString(row).replace(QStringLiteral("\n"), QStringLiteral("\n    ")) +
                  QStringLiteral("\n");
    }

    std::ostringstream out;
    std::ostringstream err;
    RecordingSerialLayer serial;
    TemporaryDirectory folder;
    storage::TableCopies copies(folder.File("kopie"));
    cli::Environment environment{out, err, serial, devices.Path(), copies};
    // Both sides read the same list object, so a difference in the output can only come from how
    // each sorts or writes it.
    environment.ports = &ports;
    EXPECT_EQ(cli::Run({"ports"}, environment), cli::Success) << err.str();
    EXPECT_EQ(QString::fromStdString(out.str()), listed);
    // The port given last has to come out first. Without this check, two outputs that were both
    // left unsorted would still agree.
    EXPECT_EQ(Rows(chooser).first(), QString::fromUtf8("/dev/ttyACM0 — Arduino Uno (Arduino "
                                                       "(www.arduino.cc))"));
}

TEST_F(PortChooserTest, ARowOrANameThatIsAPortIsChosenAndAnyOtherNameIsSaidSo) {
    ports.ports = TwoAdapters();
    const std::string folder = devices.Path();
    // An empty file among the devices, for the case of a name that exists but is no port.
    WriteFileBytes(folder + "/notes.txt", "");
#ifndef _WIN32
    // A real terminal device for the typed port; it has to stay open until the loop over the cases
    // is done.
    PseudoTerminalPort line;
    const std::string typedPort = line.Path();
    const std::string absentAdapter = folder + "/ttyUSB0";
    const std::string absentBuiltIn = folder + "/ttyS7";
#else
    const std::string typedPort = "COM1";
    const std::string absentAdapter = "COM12";
    const std::string absentBuiltIn = "COM13";
#endif
    // Puts the name in the place marker of the chooser's own message, so the cases follow the
    // wording without repeating it.
    auto said = [](const char* text, const std::string& name) {
        return QString::fromUtf8(text).arg(QString::fromStdString(name));
    };
    const struct {
        const char* what;
        // The row to select, or -1 to type `typed` in the field instead.
        int row;
        std::string typed;
        bool accepted;
        // The name expected back, with the blanks around it removed: the typed port goes in with
        // two before and one after. It is empty when the name is refused.
        std::string chosen;
        QString problem;
        QString note;  // shown under the field before OK
    } cases[] = {
        {"a row", 0, "", true, "/dev/ttyUSB0", QString(), QString()},
        {"a listed name typed", -1, "/dev/ttyACM3", true, "/dev/ttyACM3", QString(), QString()},
        {"a port typed", -1, "  " + typedPort + " ", true, typedPort, QString(), QString()},
        {"an adapter not plugged in", -1, absentAdapter, true, absentAdapter, QString(),
         said(NotConnectedText, absentAdapter)},
        {"a built-in port the machine lacks", -1, absentBuiltIn, true, absentBuiltIn, QString(),
         said(NotConnectedText, absentBuiltIn)},
#ifndef _WIN32
        {"a short name, not connected", -1, "ttyNOTHING", true, "ttyNOTHING", QString(),
         said(NotConnectedText, "ttyNOTHING")},
        {"a file", -1, folder + "/notes.txt", false, "", said(PlainFileText, folder + "/notes.txt"),
         QString()},
        {"a folder", -1, folder, false, "", said(FolderText, folder), QString()},
        {"nothing, and outside the devices", -1, "/nonexistent-programator/ttyUSB0", false, "",
         said(NotAPortText, "/nonexistent-programator/ttyUSB0"), QString()},
        {"a name that looks like markup", -1, "/<b>ttyX</b>", false, "",
         said(NotAPortText, "/<b>ttyX</b>"), QString()},
#else
        {"a file", -1, "C:\\dane.dat", false, "", said(NotAPortText, "C:\\dane.dat"), QString()},
#endif
        {"no name", -1, "", false, "", QString::fromUtf8(NoPortNameText), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new chooser for each case, so that no note, problem or result is carried over from the
        // one before.
        PortChooser chooser(ports, folder, "", nullptr);
        // Needed for the checks below, since a child of a hidden window never counts as visible.
        chooser.show();
        if (c.row >= 0) {
            chooser.List()->setCurrentRow(c.row);
        } else {
            chooser.NameEdit()->setText(QString::fromStdString(c.typed));
        }
        // Checked before OK is clicked: the note is a hint given while typing and does not stop
        // the port from being accepted, unlike the problem.
        EXPECT_EQ(chooser.Note()->isVisible(), !c.note.isEmpty());
        EXPECT_EQ(chooser.Note()->text(), c.note);
        if (!c.note.isEmpty()) {
            EXPECT_EQ(chooser.NameEdit()->accessibleDescription(), c.note)
                << "a screen reader reads it with the field";
        }
        Accept(chooser);
        EXPECT_EQ(chooser.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(chooser.isVisible(), !c.accepted) << "a name that is no port keeps it open";
        EXPECT_EQ(chooser.Chosen(), c.chosen);
        EXPECT_EQ(chooser.Problem()->isVisible(), !c.accepted);
        EXPECT_EQ(chooser.Problem()->text(), c.problem);
        // Matters for the name `/<b>ttyX</b>`: a label that took it for rich text would drop the
        // tags and show another name than the one typed.
        EXPECT_TRUE(chooser.Problem()->textFormat() == Qt::PlainText ||
                    !Qt::mightBeRichText(chooser.Problem()->text()))
            << "shown as written";
        if (!c.accepted) {
            EXPECT_EQ(chooser.NameEdit()->accessibleDescription(), c.problem)
                << "a screen reader reads it with the field";
        }
    }
}

// The note follows the field: a port that turns up at "Odśwież" is no
// longer said to be missing, nor is one chosen from the list.
TEST_F(PortChooserTest, TheNoteGoesOnceThePortIsThere) {
    const std::string adapter = devices.Path() + "/ttyUSB0";
    // The third argument is the port chosen earlier; it fills the field, so the note is there from
    // the start.
    PortChooser chooser(ports, devices.Path(), adapter, nullptr);
    chooser.show();
    EXPECT_TRUE(chooser.Note()->isVisible()) << "the port remembered, not plugged in";
    ports.ports = {{adapter, "FT232R USB UART (FTDI)", "", true}, {"/dev/ttyACM3", "", "", false}};
    // No device file was made in the folder, so being in the list that was read again is enough to
    // clear the note.
    chooser.RefreshButton()->click();
    EXPECT_FALSE(chooser.Note()->isVisible());
    chooser.NameEdit()->setText(QStringLiteral("/dev/ttyUSB9"));
    EXPECT_FALSE(chooser.Note()->isVisible()) << "outside the test's device folder";
    // The same file name as above, now within the device folder, where a missing port is remarked
    // on.
    chooser.NameEdit()->setText(QString::fromStdString(devices.Path() + "/ttyUSB9"));
    EXPECT_TRUE(chooser.Note()->isVisible());
    // The adapter sorts first, so row 1 is `/dev/ttyACM3`.
    chooser.List()->setCurrentRow(1);
    EXPECT_FALSE(chooser.Note()->isVisible());
    // With no note to read out, the field's description goes back to its usual example.
    EXPECT_EQ(chooser.NameEdit()->accessibleDescription(),
              QString::fromUtf8("Na przykład /dev/ttyUSB0"));
}

// The window with its fourth choice, its ports through a recording layer.
class OtherPortTest : public PortChooserTest {
protected:
    void SetUp() override {
        ports.ports = TwoAdapters();
        window = MakeTestWindow(boxes, serial);
        // Set before the window is shown, so the tests do not depend on the ports of the machine
        // they run on.
        window->SetPortList(ports);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Each call makes a new object on the same file and hands it over to the caller, so a second
    // window reads what the first one stored.
    std::unique_ptr<QSettings> Settings() const {
        return std::make_unique<QSettings>(QString::fromStdString(folder.File("programator.ini")),
                                           QSettings::IniFormat);
    }

    // Clicks the fourth choice; `act` runs on the chooser if one opens.
    bool ClickOther(const std::function<void(PortChooser&)>& act) {
        auto opened = std::make_shared<bool>(false);
        const auto stop = WhenTheChooserOpens(act, opened);
        // Clicks near the left edge at half height, where the round mark is, as the middle of a
        // wide radio button may not react to the mouse.
        QTest::mouseClick(window->RadioButton4, Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, window->RadioButton4->height() / 2));
        // Runs the event loop a little longer, for a chooser that opens only after the click has
        // returned. When none opens, the look gets a few tries before the answer is false.
        QTest::qWait(50);
        *stop = true;
        return *opened;
    }

    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    RecordingSerialLayer serial;
    // Declared last and so destroyed first, while the message boxes and the serial layer it was
    // made with still exist.
    std::unique_ptr<TForm1> window;
};

TEST_F(OtherPortTest, TheFourthChoiceSitsInTheGroupAndLeavesComOneToThreeAsTheyWere) {
    EXPECT_TRUE(window->RadioButton1->isChecked());
    EXPECT_EQ(window->RadioButton4->text(), QString::fromUtf8("Inny…"));
    EXPECT_FALSE(window->RadioButton4->isChecked());
    // Qt makes radio buttons exclude one another when they share a parent, so this is what puts
    // the fourth choice in the group.
    EXPECT_EQ(window->RadioButton4->parentWidget(), window->RadioButton1->parentWidget());
    const QRect other = window->RadioButton4->geometry();
    for (QWidget* control : std::initializer_list<QWidget*>{
             window->RadioButton1, window->RadioButton2, window->RadioButton3}) {
        EXPECT_FALSE(other.intersects(control->geometry())) << control->objectName().toStdString();
    }
    // The button's place is worked out in the coordinates of the group's parent, to be comparable
    // with the geometry of the frame.
    const QRect button(window->PortButton->mapTo(
                           window->RadioButton1->parentWidget()->parentWidget(), QPoint(0, 0)),
                       window->PortButton->size());
    EXPECT_TRUE(window->Bevel2->geometry().contains(button)) << "inside the programming frame";
    EXPECT_EQ(window->PortButton->focusPolicy(), Qt::NoFocus) << "no Tab stop of its own";
}

TEST_F(OtherPortTest, OkChoosesThePortAndCancelKeepsTheChoiceThereWas) {
    window->RadioButton2->setChecked(true);
    // Cancelled with no other port: COM2 stays.
    EXPECT_TRUE(ClickOther(Cancel));
    // A click ticks a radio button and unticks its neighbours, so after Cancel the window has to
    // put the earlier choice back.
    EXPECT_TRUE(window->RadioButton2->isChecked());
    EXPECT_EQ(window->RadioButton4->text(), QString::fromUtf8("Inny…"));
    EXPECT_EQ(window->OtherPort(), "");

    EXPECT_TRUE(ClickOther([](PortChooser& chooser) {
        chooser.List()->setCurrentRow(0);
        Accept(chooser);
    }));
    EXPECT_TRUE(window->RadioButton4->isChecked());
    // The label has room for the last part of the path only; the accessible name gives the whole
    // of it.
    EXPECT_EQ(window->RadioButton4->text(), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(window->RadioButton4->accessibleName(), QStringLiteral("Inny port: /dev/ttyUSB0"));
    EXPECT_EQ(window->OtherPort(), "/dev/ttyUSB0");

    // Chosen again while checked: the chooser, and Cancel keeps the port.
    EXPECT_TRUE(ClickOther(Cancel));
    EXPECT_TRUE(window->RadioButton4->isChecked());
    EXPECT_EQ(window->OtherPort(), "/dev/ttyUSB0");

    // The small button opens it too.
    const auto stop = WhenTheChooserOpens([](PortChooser& chooser) {
        // The chooser starts from the port in use, not from an empty field.
        EXPECT_EQ(chooser.NameEdit()->text(), QStringLiteral("/dev/ttyUSB0"));
        chooser.NameEdit()->setText(QStringLiteral("/dev/ttyACM3"));
        Accept(chooser);
    });
    // Returns only once the chooser has closed, so the result can be checked without a wait.
    window->PortButton->click();
    *stop = true;
    EXPECT_EQ(window->OtherPort(), "/dev/ttyACM3");
    EXPECT_EQ(window->RadioButton4->text(), QStringLiteral("ttyACM3"));
}

TEST_F(OtherPortTest, TheRunOpensTheOtherPort) {
    ClickOther([](PortChooser& chooser) {
        chooser.List()->setCurrentRow(0);
        Accept(chooser);
    });
    ASSERT_TRUE(window->RadioButton4->isChecked());
    window->OpenPort();
    ASSERT_FALSE(serial.calls.empty());
    // The path is opened just as it was chosen, without the device folder put in front of it.
    EXPECT_EQ(serial.calls.front().path, "/dev/ttyUSB0");
    EXPECT_EQ(window->Programming().PortName(), "/dev/ttyUSB0");

    // Back on COM3, COM3 opens as before.
    window->RadioButton3->setChecked(true);
    // Cleared so that `front()` below is the first call of the second opening.
    serial.calls.clear();
    window->OpenPort();
    ASSERT_FALSE(serial.calls.empty());
    EXPECT_EQ(serial.calls.front().path,
              device::PortPath(window->Programming().DeviceFolder(), "COM3"));
}

TEST_F(OtherPortTest, TheOtherPortIsRememberedAcrossARestart) {
    window->SetPortSettings(Settings());
    ClickOther([](PortChooser& chooser) {
        chooser.NameEdit()->setText(QStringLiteral("/dev/ttyACM3"));
        Accept(chooser);
    });
    ASSERT_EQ(window->OtherPort(), "/dev/ttyACM3");
    // The first window goes, along with the settings given to it, before the file is opened again;
    // QSettings writes any pending change when it is destroyed at the latest.
    window.reset();

    // The next start: COM1 is chosen, the other port is shown as it was,
    // and one click brings it back without the chooser.
    window = MakeTestWindow(boxes, serial);
    window->SetPortList(ports);
    window->SetPortSettings(Settings());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->RadioButton1->isChecked());
    EXPECT_EQ(window->RadioButton4->text(), QStringLiteral("ttyACM3"));
    // Kept to show that the click below does not even read the list of ports.
    const int reads = ports.reads;
    // No chooser is expected, but one that did open would be cancelled, so the test would fail and
    // not hang.
    EXPECT_FALSE(ClickOther([](PortChooser& chooser) { Cancel(chooser); }))
        << "the remembered port needs no chooser";
    EXPECT_TRUE(window->RadioButton4->isChecked());
    EXPECT_EQ(ports.reads, reads);
    // A second click on it opens the chooser.
    EXPECT_TRUE(ClickOther(Cancel));
    EXPECT_EQ(window->OtherPort(), "/dev/ttyACM3");
}

TEST_F(OtherPortTest, TheArrowKeysReachTheFourthChoiceWithinTheGroup) {
    window->SetPortSettings(Settings());
    // A port remembered already, so that arriving on the choice takes it.
    {
        QSettings settings(QString::fromStdString(folder.File("programator.ini")),
                           QSettings::IniFormat);
        settings.setValue("ports/other", "/dev/ttyACM3");
    }
    // Handed over again after the value was written, so that the window takes up the remembered
    // port. Without one, arriving on the fourth choice would bring up the modal chooser in the
    // middle of the keys.
    window->SetPortSettings(Settings());
    window->activateWindow();
    // Key presses go to the widget with the focus, and there is one only while the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->RadioButton1->setFocus(Qt::TabFocusReason);
    // Down and Right go forward, Up and Left go back. The second Down on the fourth choice stays
    // there: the group does not wrap round to COM1.
    const struct {
        Qt::Key key;
        QRadioButton* checked;
    } steps[] = {
        {Qt::Key_Down, window->RadioButton2}, {Qt::Key_Down, window->RadioButton3},
        {Qt::Key_Down, window->RadioButton4}, {Qt::Key_Down, window->RadioButton4},
        {Qt::Key_Up, window->RadioButton3},   {Qt::Key_Right, window->RadioButton4},
        {Qt::Key_Left, window->RadioButton3},
    };
    for (const auto& step : steps) {
        // The key goes to whatever has the focus now, so each step depends on the one before
        // having moved the focus along with the choice.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_TRUE(step.checked->isChecked()) << step.checked->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), step.checked);
    }
    // The last step left COM3 checked, so Tab should stop there and pass over the fourth choice.
    EXPECT_EQ(window->RadioButton4->focusPolicy(), Qt::ClickFocus) << "not checked: no Tab stop";
}

}  // namespace
