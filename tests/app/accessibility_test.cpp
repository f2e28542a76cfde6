// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns about the window: the names and descriptions of
// its controls and the texts of the grid's cells, read through Qt's
// accessibility interfaces as an assistive technology reads them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <utility>
#include <vector>

#include "app/table/t_string_grid.h"
#include "app/window/announcer.h"
#include "app/window/form1.h"
#include "device/run_messages.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_message_boxes.h"
#include "support/recording_serial_layer.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace phonebook;
using namespace app;

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override { window = MakeTestWindow(boxes); }

    static QAccessibleInterface* Interface(QObject* control) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(control);
        EXPECT_NE(interface, nullptr) << control->objectName().toStdString();
        return interface;
    }

    QAccessibleTableInterface* Grid() {
        QAccessibleInterface* grid = Interface(window->StringGrid1);
        return grid == nullptr ? nullptr : grid->tableInterface();
    }

    // The text a screen reader reads for the slot cell in the given grid row
    // (a slot's position) and column (0 description, 1 number).
    std::string CellText(int position, int column) {
        QAccessibleTableInterface* grid = Grid();
        if (grid == nullptr) {
            ADD_FAILURE() << "the grid has no table interface";
            return {};
        }
        QAccessibleInterface* cell = grid->cellAt(position, column);
        if (cell == nullptr) {
            ADD_FAILURE() << "no cell at " << position << "," << column;
            return {};
        }
        return cell->text(QAccessible::Name).toStdString();
    }

    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    std::unique_ptr<TForm1> window;
};

TEST_F(AccessibilityTest, EveryControlHasItsNameAndTheHintItShowsAsDescription) {
    const struct {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        const char* description;
    } cases[] = {
        {window->StringGrid1, QAccessible::Table, "Dane do zapisu", "Dane do zapisu"},
        {window->Edit1, QAccessible::EditableText, "Pozycja", ""},
        {window->Edit2, QAccessible::EditableText, "Opis numeru", ""},
        {window->Edit3, QAccessible::EditableText, "Nr telefonu", ""},
        {window->Label6, QAccessible::StaticText, "Ilość znakow opisu numeru: 0",
         "Ilość znakow opisu numeru"},
        {window->Label7, QAccessible::StaticText, "Ilość cyfr numeru: 0", "Ilość cyfr numeru"},
        {window->BitBtn1, QAccessible::Button, "OK", "Zapis danych do tabeli"},
        {window->Button2, QAccessible::Button, "Wyczyść",
         "Wyczyszczenie okreslonej pozycji tabeli "},
        {window->CheckBox1, QAccessible::CheckBox, "Autoinkrementacja",
         "Automatyczne zwiększanie numeru pozycji po dokonaniu wpisu danych do tabeli"},
        {window->RadioButton1, QAccessible::RadioButton, "COM1", ""},
        {window->RadioButton2, QAccessible::RadioButton, "COM2", ""},
        {window->RadioButton3, QAccessible::RadioButton, "COM3", ""},
        {window->Button1, QAccessible::Button, "Programowanie", "Programowanie"},
        {window->Button3, QAccessible::Button, "Zapis na dysk", "Zapis danych z tabeli na dysk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        QAccessibleInterface* interface = Interface(c.control);
        ASSERT_NE(interface, nullptr);
        EXPECT_EQ(interface->role(), c.role);
        EXPECT_EQ(interface->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(interface->text(QAccessible::Description).toStdString(), c.description);
    }
}

TEST_F(AccessibilityTest, EachEditBoxIsLabelledByTheLabelInFrontOfIt) {
    const struct {
        QLineEdit* edit;
        QLabel* label;
    } cases[] = {
        {window->Edit1, window->Label1},
        {window->Edit2, window->Label2},
        {window->Edit3, window->Label3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        QAccessibleInterface* edit = Interface(c.edit);
        ASSERT_NE(edit, nullptr);
        const auto labels = edit->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front().first->object(), c.label);
    }
}

TEST_F(AccessibilityTest, GridCellsReadAsTheirPolishTexts) {
    const struct {
        int position;
        std::string description;
        std::string number;
        const char* description_read;
    } cases[] = {
        {0, "\xA3\xF3\x64\x9F", "426", "Łódź"},
        {5, "Ma\xB3gorzata \xAF\xF3\xB3\x74\x79", "0123456789012345", "Małgorzata Żółty"},
        {127, "\xA5\xC6\xCA\xD1\x8C\x8F\xB9\xE6\xEA\xF1\x9C\xBF", "9", "ĄĆĘŃŚŹąćęńśż"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Read once before, so that a cell a screen reader has already met
        // must follow the table too.
        EXPECT_EQ(CellText(c.position, 0), "");
        window->Table().SetSlotDescription(c.position, c.description);
        window->Table().SetSlotNumber(c.position, c.number);
        EXPECT_EQ(CellText(c.position, 0), c.description_read);
        EXPECT_EQ(CellText(c.position, 1), c.number);
    }
    EXPECT_EQ(CellText(1, 0), "");
}

TEST_F(AccessibilityTest, GridHeadersReadAsTheTablesFixedRowAndColumn) {
    window->Table().ResetTableLabels();
    window->Table().MarkSlotChanged(7);

    QAccessibleTableInterface* grid = Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), PhoneBookTable::SlotCount);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->columnDescription(0).toStdString(), "    Opis");
    EXPECT_EQ(grid->columnDescription(1).toStdString(), "    Nr telefonu");
    EXPECT_EQ(grid->rowDescription(0).toStdString(), "    0");
    EXPECT_EQ(grid->rowDescription(7).toStdString(), "    7         Zmieniony");
    EXPECT_EQ(grid->rowDescription(127).toStdString(), "    127");
}

// The counters' names say the count, after every change. (The offscreen
// platform has no accessibility bridge, which Qt needs before it passes on
// any change event; the announcements are heard with a screen reader.)
TEST_F(AccessibilityTest, TheCountersAreNamedWithTheirCount) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        QLineEdit* edit;
        QLabel* counter;
        const char* typed;
        std::vector<std::string> names;
        const char* hint;
    } cases[] = {
        {window->Edit2,
         window->Label6,
         "Abc",
         {"Ilość znakow opisu numeru: 1", "Ilość znakow opisu numeru: 2",
          "Ilość znakow opisu numeru: 3"},
         "Ilość znakow opisu numeru"},
        {window->Edit3,
         window->Label7,
         "12",
         {"Ilość cyfr numeru: 1", "Ilość cyfr numeru: 2"},
         "Ilość cyfr numeru"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter->objectName().toStdString());
        QAccessibleInterface* counter = Interface(c.counter);
        ASSERT_NE(counter, nullptr);
        c.edit->setFocus(Qt::OtherFocusReason);
        std::vector<std::string> names;
        for (const char* key = c.typed; *key != '\0'; ++key) {
            QTest::keyClick(c.edit, *key);
            names.push_back(counter->text(QAccessible::Name).toStdString());
        }
        EXPECT_EQ(names, c.names);
        // What the counter shows, its description and its hint stay as they were.
        EXPECT_EQ(c.counter->text(), QString::number(c.names.size()));
        EXPECT_EQ(counter->text(QAccessible::Description).toStdString(), c.hint);
        EXPECT_EQ(c.counter->toolTip().toStdString(), c.hint);

        c.edit->clear();
        EXPECT_EQ(counter->text(QAccessible::Name).toStdString(), std::string(c.hint) + ": 0");
    }
}

// Label4 and Label5 of a run, as a screen reader reads them at every tick.
TEST_F(AccessibilityTest, TheRunsProgressAndStatusAreNamed) {
    RecordingSerialLayer serial;
    RecordingMessageBoxes runBoxes;
    std::unique_ptr<TForm1> running = MakeTestWindow(runBoxes, serial);
    running->Timer1->setInterval(1);
    QAccessibleInterface* status = Interface(running->Label5);
    QAccessibleInterface* progress = Interface(running->Label4);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(progress, nullptr);
    std::vector<std::string> progressNames;
    std::vector<std::string> statusNames;
    QObject::connect(running->Timer1, &QTimer::timeout, running.get(), [&] {
        progressNames.push_back(progress->text(QAccessible::Name).toStdString());
        statusNames.push_back(status->text(QAccessible::Name).toStdString());
    });

    running->Button1->click();
    ASSERT_TRUE(running->Timer1->isActive());
    EXPECT_EQ(status->text(QAccessible::Name).toStdString(), device::ProgrammingStatus);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running->Timer1->isActive(); }, 10000));

    ASSERT_EQ(progressNames.size(), 128u);
    EXPECT_EQ(progressNames.front(), "Pozycja: 0");
    EXPECT_EQ(progressNames[126], "Pozycja: 126");
    EXPECT_EQ(progressNames.back(), "") << "the label is empty at the end";
    EXPECT_EQ(statusNames[126], device::ProgrammingStatus);
    EXPECT_EQ(statusNames.back(), device::ProgrammingEndStatus);
}

// What the window tells screen readers to say, as it says it. (The offscreen
// platform has no accessibility bridge to hand the events to; Orca hears
// them in scripts/screen-reader-check.sh.)
class Announcements {
public:
    explicit Announcements(TForm1& window) {
        Announcer* announcer = window.findChild<Announcer*>();
        EXPECT_NE(announcer, nullptr);
        if (announcer != nullptr) {
            QObject::connect(announcer, &Announcer::Announced, &m_context,
                             [this](const QString& text) { m_said.push_back(text.toStdString()); });
            QAccessibleInterface* notification =
                QAccessible::queryAccessibleInterface(announcer->Widget());
            EXPECT_NE(notification, nullptr);
            if (notification != nullptr) {
                EXPECT_EQ(notification->role(), QAccessible::Notification);
            }
            EXPECT_FALSE(announcer->Widget()->isVisible()) << "nothing shows on the screen";
        }
    }

    // What was said since the last call.
    std::vector<std::string> Take() { return std::exchange(m_said, {}); }

private:
    QObject m_context;
    std::vector<std::string> m_said;
};

TEST_F(AccessibilityTest, AStoredOrClearedSlotIsAnnouncedOnceAndARefusedOneNot) {
    Announcements said(*window);
    const struct {
        const char* position;
        const char* description;
        const char* number;
        QPushButton* TForm1::*button;
        std::vector<std::string> expected;
    } cases[] = {
        {"5", "Jan", "123", &TForm1::BitBtn1, {"Zapisano pozycję 5"}},
        {"$7F", "Ola", "9", &TForm1::BitBtn1, {"Zapisano pozycję 127"}},
        {"5", "", "", &TForm1::Button2, {"Wyczyszczono pozycję 5"}},
        // Refused: a box is empty, or the position is out of range. The
        // error box speaks for itself.
        {"5", "", "123", &TForm1::BitBtn1, {}},
        {"128", "", "", &TForm1::Button2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        window->Edit1->setText(QString::fromUtf8(c.position));
        window->Edit2->setText(QString::fromUtf8(c.description));
        window->Edit3->setText(QString::fromUtf8(c.number));
        said.Take();
        ((*window).*c.button)->click();
        EXPECT_EQ(said.Take(), c.expected);
    }
}

// While its box has the focus, a counter is said once the typing pauses,
// with the count it then shows; a box the window writes itself (at a store)
// is not counted aloud.
TEST_F(AccessibilityTest, ACounterIsAnnouncedWhenTheTypingPauses) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Announcements said(*window);
    window->Edit2->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(window->Edit2, QStringLiteral("Abc"));
    EXPECT_EQ(said.Take(), std::vector<std::string>{}) << "not at every key";
    QTest::qWait(Announcer::kPauseMs + 300);
    EXPECT_EQ(said.Take(), std::vector<std::string>{"Ilość znakow opisu numeru: 3"});

    window->Edit3->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(window->Edit3, QStringLiteral("12"));
    window->Edit1->setText(QStringLiteral("4"));
    QTest::keyClick(window->Edit3, Qt::Key_Return);  // stores, and the boxes stay
    QTest::qWait(Announcer::kPauseMs + 300);
    EXPECT_EQ(said.Take(), std::vector<std::string>{"Zapisano pozycję 4"});

    window->Edit2->setText(QStringLiteral("not typed"));  // the box has no focus
    QTest::qWait(Announcer::kPauseMs + 300);
    EXPECT_EQ(said.Take(), std::vector<std::string>{});
}

// A run is heard whatever has the focus: its start, every 16th position and
// its end, or that it stopped when a write failed.
TEST_F(AccessibilityTest, ARunIsAnnouncedEverySixteenSlotsAndAtItsEndOrItsFailure) {
    const struct {
        int failWriteFrom;
        std::vector<std::string> expected;
    } cases[] = {
        {0,
         {"Programowanie", "Pozycja: 0", "Pozycja: 16", "Pozycja: 32", "Pozycja: 48", "Pozycja: 64",
          "Pozycja: 80", "Pozycja: 96", "Pozycja: 112", "Koniec zapisywania pamięci"}},
        {5, {"Programowanie", "Pozycja: 0", "Programowanie przerwane"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failWriteFrom);
        RecordingSerialLayer serial;
        serial.failWriteFrom = c.failWriteFrom;
        RecordingMessageBoxes runBoxes;
        std::unique_ptr<TForm1> running = MakeTestWindow(runBoxes, serial);
        running->Timer1->setInterval(1);
        Announcements said(*running);
        running->Button1->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !running->Timer1->isActive(); }, 10000));
        EXPECT_EQ(said.Take(), c.expected);
    }
}

// A start whose timer the system does not give is heard to stop, as a run
// that fails is, before its box says why.
TEST_F(AccessibilityTest, AStartWithoutATimerIsHeardToStop) {
    RecordingSerialLayer serial;
    RecordingMessageBoxes runBoxes;
    std::unique_ptr<TForm1> running = MakeTestWindow(runBoxes, serial);
    running->Timer1->setInterval(-1);  // a timer that Qt cannot start
    Announcements said(*running);
    running->Button1->click();
    EXPECT_EQ(said.Take(), std::vector<std::string>({"Programowanie", "Programowanie przerwane"}));
}

// During a run a screen reader's actions change no control: a check box or a
// radio button checked or unchecked, or an edit box's text set, comes back
// at once; after the run they work again.
TEST_F(AccessibilityTest, DuringARunAScreenReadersActionsChangeNoControl) {
    RecordingSerialLayer serial;
    RecordingMessageBoxes runBoxes;
    std::unique_ptr<TForm1> running = MakeTestWindow(runBoxes, serial);
    running->Timer1->setInterval(20);
    running->Edit2->setText(QStringLiteral("Jan"));
    const auto toggle = [](QWidget* control) {
        QAccessibleActionInterface* actions = Interface(control)->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::toggleAction());
    };
    const auto setText = [](QLineEdit* edit, const QString& text) {
        QAccessibleEditableTextInterface* editable = Interface(edit)->editableTextInterface();
        ASSERT_NE(editable, nullptr);
        editable->replaceText(0, static_cast<int>(edit->text().size()), text);
    };
    const auto state = [&] {
        return std::vector<std::string>{running->CheckBox1->isChecked() ? "check" : "-",
                                        running->RadioButton1->isChecked() ? "COM1" : "-",
                                        running->RadioButton2->isChecked() ? "COM2" : "-",
                                        running->RadioButton3->isChecked() ? "COM3" : "-",
                                        running->Edit1->text().toStdString(),
                                        running->Edit2->text().toStdString()};
    };
    const std::vector<std::string> before = state();

    running->Button1->click();
    ASSERT_TRUE(running->InputBlocked());
    toggle(running->CheckBox1);
    toggle(running->RadioButton2);
    setText(running->Edit1, QStringLiteral("7"));
    setText(running->Edit2, QStringLiteral("Ola"));
    QCoreApplication::processEvents();
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(running->InputBlocked()) << "the run lasts";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !running->Timer1->isActive(); }, 10000));
    toggle(running->CheckBox1);
    toggle(running->RadioButton2);
    setText(running->Edit1, QStringLiteral("7"));
    QCoreApplication::processEvents();
    EXPECT_EQ(state(), (std::vector<std::string>{"check", "-", "COM2", "-", "7", "Jan"}));
}

// The window is read as a window (not as a filler), and COM1 to COM3 and the
// other port as the choices of a group named "Port", within the window.
TEST_F(AccessibilityTest, TheWindowIsAWindowAndThePortsAreAGroupNamedPort) {
    window->show();  // hidden controls have no place on the screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QAccessibleInterface* form = Interface(window.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->role(), QAccessible::Window);
    EXPECT_EQ(form->text(QAccessible::Name), QString::fromUtf8(TForm1::Caption));

    QAccessibleInterface* radio = Interface(window->RadioButton1);
    ASSERT_NE(radio, nullptr);
    QAccessibleInterface* group = radio->parent();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "Port");
    QRadioButton* const radios[] = {window->RadioButton1, window->RadioButton2,
                                    window->RadioButton3, window->RadioButton4};
    ASSERT_EQ(group->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* child = group->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->object(), radios[i]);
        EXPECT_EQ(child->role(), QAccessible::RadioButton);
        EXPECT_TRUE(group->rect().contains(child->rect()));
    }
    // Up from the group, the window.
    QAccessibleInterface* ancestor = group->parent();
    while (ancestor != nullptr && ancestor->object() != window.get()) {
        ancestor = ancestor->parent();
    }
    EXPECT_NE(ancestor, nullptr) << "the group is not inside the window";
}

}  // namespace
