// SPDX-License-Identifier: GPL-3.0-or-later
// The grid as a worksheet, driven as the user drives it: keys on the grid,
// clicks, the menu and the clipboard.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/form1.h"
#include "app/string_grid.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;
using namespace phonebook;
using Kind = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;

class GridWorksheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(boxes);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        boxes.shown.clear();
        grid = window->StringGrid1;
        grid->setFocus(Qt::OtherFocusReason);
    }

    void Fill(int p, const std::string& description, const std::string& number) {
        window->Table().SetSlotDescription(p, description);
        window->Table().SetSlotNumber(p, number);
    }

    QRect CellRect(int p, int column = 0) const {
        return grid->visualRect(grid->model()->index(p, column));
    }

    std::vector<std::string> Editor() const {
        return {window->Edit1->text().toStdString(), window->Edit2->text().toStdString(),
                window->Edit3->text().toStdString(), window->Label6->text().toStdString(),
                window->Label7->text().toStdString()};
    }

    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    std::unique_ptr<TForm1> window;
    TStringGrid* grid = nullptr;
};

TEST_F(GridWorksheetTest, ADoubleClickOrF2TakesTheSlotIntoTheEditorAClickOrArrowsDoNot) {
    Fill(3,
         "\xA3\xF3"
         "d\x9F",
         "600100200");  // "Łódź" in Windows-1250
    Fill(4, "Dom", "0123");
    const std::vector<std::string> untouched = {"", "", "", "0", "0"};

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(3).center());
    EXPECT_EQ(grid->currentIndex().row(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(Editor(), untouched);

    // A double click comes after a first click on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(3, 1).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellRect(3, 1).center());
    EXPECT_EQ(Editor(), std::vector<std::string>({"3", "Łódź", "600100200", "4", "9"}));

    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(Editor(), std::vector<std::string>({"4", "Dom", "0123", "3", "4"}));

    // Changed and stored with OK, as any entry.
    window->Edit2->setText(QStringLiteral("Dom 2"));
    window->BitBtn1->click();
    EXPECT_EQ(window->Table().GetSlotDescription(4), "Dom 2");
    EXPECT_EQ(window->Table().Cell(5, 0), PhoneBookTable::ChangedLabel(4));
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
