// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's fixed row and column: what a click on them does, and how they
// are drawn, in the styles of both platforms.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <functional>
#include <memory>

#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "support/recording_message_boxes.h"
#include "support/shown_window_test.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;

// The main window, shown and activated, so that the table has its labels
// and headers; the grid's first body cell is the current one.
class StringGridTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShownWindowTest::SetUp());
        grid = window->StringGrid1;
    }

    TStringGrid* grid = nullptr;
};

TEST_F(StringGridTest, AClickOnAFixedCellSelectsNothing) {
    QHeaderView* rows = grid->verticalHeader();
    QHeaderView* columns = grid->horizontalHeader();
    auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    const auto middleOfRow = [rows](int row) {
        return QPoint(rows->width() / 2, rows->sectionViewportPosition(row) + 5);
    };
    const auto middleOfColumn = [columns](int column) {
        return QPoint(columns->sectionViewportPosition(column) + 40, columns->height() / 2);
    };
    const struct {
        const char* what;
        QWidget* target;
        QPoint at;
    } cases[] = {
        {"the label of slot 5", rows->viewport(), middleOfRow(5)},
        {"the label of slot 0", rows->viewport(), middleOfRow(0)},
        {"the header \"Opis\"", columns->viewport(), middleOfColumn(0)},
        {"the header \"Nr telefonu\"", columns->viewport(), middleOfColumn(1)},
        {"the empty corner", corner, corner->rect().center()},
    };
    QItemSelectionModel* selection = grid->selectionModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QModelIndex current = grid->model()->index(3, 1);
        grid->setCurrentIndex(current);
        selection->clearSelection();
        QTest::mouseClick(c.target, Qt::LeftButton, Qt::NoModifier, c.at);
        QTest::mouseDClick(c.target, Qt::LeftButton, Qt::NoModifier, c.at);
        QTest::mouseClick(c.target, Qt::LeftButton, Qt::ShiftModifier, c.at);
        EXPECT_FALSE(selection->hasSelection());
        EXPECT_EQ(grid->currentIndex(), current);
    }
    // A click on a slot's cell still selects it.
    const QModelIndex cell = grid->model()->index(7, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(cell).center());
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{cell});
}

// The height of the ink of a text: the rows of `image` inside `area` that
// hold a pixel of neither `background` nor `line`; -1 when there is none.
struct Ink {
    int top = -1;
    int bottom = -1;
    int Height() const { return top < 0 ? 0 : bottom - top + 1; }
};
Ink InkRows(const QImage& image, const QRect& area, QRgb background, QRgb line) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            if (pixel != background && pixel != line) {
                if (ink.top < 0) {
                    ink.top = y;
                }
                ink.bottom = y;
                break;
            }
        }
    }
    return ink;
}

// The ink of a text drawn whole, with room all around, in the grid's font.
Ink WholeTextInk(const QString& text, const QFont& font) {
    QImage canvas(400, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 400, 100), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    return InkRows(canvas, canvas.rect(), qRgb(255, 255, 255), qRgb(255, 255, 255));
}

// Each fixed cell is filled with the palette's button colour, has the
// grid's line along its right and bottom edges where the cells beside and
// below it have theirs, and shows its text whole, not cut at the top. The
// same in the Fusion style (Linux) and in the Windows style, whose header
// sections look otherwise.
TEST(StringGridLookTest, FixedCellsAreButtonFacedWithGridLinesAndWholeTexts) {
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        QStyle* style = QStyleFactory::create(QString::fromLatin1(styleName));
        ASSERT_NE(style, nullptr);
        QApplication::setStyle(style);
        TemporaryDirectory folder;
        RecordingMessageBoxes boxes;
        const std::unique_ptr<TForm1> window = MakeTestWindow(boxes);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        TStringGrid* grid = window->StringGrid1;
        grid->selectionModel()->clearSelection();
        grid->setCurrentIndex(QModelIndex());
        grid->clearFocus();
        QTest::qWait(20);

        const QImage shot = grid->grab().toImage();
        const QRgb button = grid->palette().color(QPalette::Button).rgb();
        const QRgb line = grid->GridLineColor().rgb();
        ASSERT_NE(button, line);
        QHeaderView* rows = grid->verticalHeader();
        QHeaderView* columns = grid->horizontalHeader();
        const QPoint rowsAt = rows->viewport()->mapTo(grid, QPoint(0, 0));
        const QPoint columnsAt = columns->viewport()->mapTo(grid, QPoint(0, 0));
        const QPoint bodyAt = grid->viewport()->mapTo(grid, QPoint(0, 0));

        struct Cell {
            const char* what;
            QRect rect;  // in the grid
            QString text;
        };
        std::vector<Cell> cells;
        for (int row : {0, 5, 12}) {
            cells.push_back({"a position label",
                             QRect(rowsAt.x(), rowsAt.y() + rows->sectionViewportPosition(row),
                                   rows->width(), rows->sectionSize(row)),
                             grid->model()->headerData(row, Qt::Vertical).toString()});
        }
        for (int column : {0, 1}) {
            cells.push_back({"a column header",
                             QRect(columnsAt.x() + columns->sectionViewportPosition(column),
                                   columnsAt.y(), columns->sectionSize(column), columns->height()),
                             grid->model()->headerData(column, Qt::Horizontal).toString()});
        }
        cells.push_back({"the corner",
                         QRect(rowsAt.x(), columnsAt.y(), rows->width(), columns->height()),
                         QString()});

        for (const Cell& cell : cells) {
            SCOPED_TRACE(std::string(cell.what) + " \"" + cell.text.toStdString() + "\"");
            const QRect r = cell.rect;
            // Filled: the right end of the cell, where no text reaches.
            for (int y = r.top(); y < r.bottom(); ++y) {
                ASSERT_EQ(shot.pixel(r.right() - 3, y) | 0xFF000000u, button) << "y " << y;
            }
            // Lines along the right and the bottom edge.
            for (int y = r.top(); y <= r.bottom(); ++y) {
                ASSERT_EQ(shot.pixel(r.right(), y) | 0xFF000000u, line) << "right edge, y " << y;
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                ASSERT_EQ(shot.pixel(x, r.bottom()) | 0xFF000000u, line) << "bottom edge, x " << x;
            }
            // The text whole, inside the cell above its line.
            const Ink whole = WholeTextInk(cell.text, rows->font());
            const Ink shown = InkRows(shot, r.adjusted(0, 0, -1, -1), button, line);
            EXPECT_EQ(shown.Height(), whole.Height());
            if (!cell.text.isEmpty()) {
                EXPECT_GT(shown.top, r.top());
                EXPECT_LT(shown.bottom, r.bottom());
            }
        }
        // The lines are those between the slots' cells: the label of slot 5
        // ends on the row where slot 5's cells have their line.
        const int row5Bottom =
            rowsAt.y() + rows->sectionViewportPosition(5) + rows->sectionSize(5) - 1;
        EXPECT_EQ(shot.pixel(bodyAt.x() + 20, row5Bottom) | 0xFF000000u, line);
        EXPECT_EQ(shot.pixel(bodyAt.x() + 20, row5Bottom - 1) | 0xFF000000u,
                  grid->palette().color(QPalette::Base).rgb());
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

}  // namespace
