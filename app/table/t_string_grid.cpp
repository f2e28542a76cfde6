// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table/t_string_grid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <cmath>

#include "app/table/phone_book_model.h"

namespace app {

namespace {
constexpr int kColumnWidth = 150;
constexpr int kRowHeight = 15;

// Fills one fixed cell in the button colour and draws the grid lines along
// its right and bottom edges, where the grid draws them for the other cells.
void PaintFixedCell(QPainter& painter, const QRect& cell, const TStringGrid& grid) {
    painter.fillRect(cell, grid.palette().brush(QPalette::Button));
    if (grid.showGrid()) {
        painter.setPen(QPen(grid.GridLineColor(), 1, grid.gridStyle()));
        painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
}

// The fixed row or column of the grid. Its cells are drawn here rather than
// by the style, which draws header sections of its own look (on Windows
// white, without lines, and with margins that leave a text 15 pixels high
// too little room). The text gets the whole height of the cell above its
// line, as in the other cells.
class FixedCells : public QHeaderView {
public:
    FixedCells(Qt::Orientation orientation, TStringGrid* grid)
        : QHeaderView(orientation, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) {
            return;
        }
        painter->save();
        painter->setClipRect(rect);
        PaintFixedCell(*painter, rect, *m_grid);
        const QString text =
            model() != nullptr
                ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                : QString();
        if (!text.isEmpty()) {
            // The margin that the grid's cells keep left and right of their texts.
            const int margin =
                style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
            const int line = m_grid->showGrid() ? 1 : 0;
            const QRect textRect = rect.adjusted(margin, 0, -margin - line, -line);
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(
                textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                painter->fontMetrics().elidedText(text, m_grid->textElideMode(), textRect.width()));
        }
        painter->restore();
    }

private:
    TStringGrid* m_grid;
};

}  // namespace

TStringGrid::TStringGrid(PhoneBookModel* model, double scale, QWidget* parent)
    : QTableView(parent) {
    setHorizontalHeader(new FixedCells(Qt::Horizontal, this));
    setVerticalHeader(new FixedCells(Qt::Vertical, this));
    setModel(model);
    const int columnWidth = static_cast<int>(std::lround(kColumnWidth * scale));
    const int rowHeight = static_cast<int>(std::lround(kRowHeight * scale));

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(1);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setHighlightSections(false);
        // A click on a fixed cell selects nothing.
        header->setSectionsClickable(false);
    }
    horizontalHeader()->setDefaultSectionSize(columnWidth);
    horizontalHeader()->setFixedHeight(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setFixedWidth(columnWidth);

    setShowGrid(true);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);

    // The corner, row 0 of column 0, is a fixed cell like the others; the
    // view draws it as a header button of the style, so it is drawn here.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner != nullptr) {
        m_corner->installEventFilter(this);
    }
}

QColor TStringGrid::GridLineColor() const {
    // As the view finds the colour of the lines it draws between the cells.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        PaintFixedCell(painter, m_corner->rect(), *this);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace app
