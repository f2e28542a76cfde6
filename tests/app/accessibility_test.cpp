// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns about the window: the names and descriptions of
// its controls and the texts of the grid's cells, read through Qt's
// accessibility interfaces as an assistive technology reads them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "app/form1.h"
#include "app/string_grid.h"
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
    QApplication::setActiveWindow(window.get());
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

// The window is read as a window (not as a filler), and COM1 to COM3 as the
// choices of a group named "Port", within the window.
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
                                    window->RadioButton3};
    ASSERT_EQ(group->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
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
