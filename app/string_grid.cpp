// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/string_grid.h"

#include <QHeaderView>
#include <cmath>

#include "app/grid_model.h"

namespace app {

namespace {
// Sets a table view up, all in the constructor, as a grid of equal cells to select but not edit.
// The sizes below are those at scale 1.
constexpr int kColumnWidth = 150;
constexpr int kRowHeight = 15;
}  // namespace

TStringGrid::TStringGrid(PhoneBookModel* model, double scale, QWidget* parent)
    : QTableView(parent) {
    setModel(model);
    // Rounded to the nearest pixel: at scale 1.25 the column is 188 wide (187.5) and the row 19
    // high (18.75).
    const int columnWidth = static_cast<int>(std::lround(kColumnWidth * scale));
    const int rowHeight = static_cast<int>(std::lround(kRowHeight * scale));

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        // The style's own minimum could be larger than a row of 15 pixels and would then stretch
        // it.
        header->setMinimumSectionSize(1);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setHighlightSections(false);
        header->setSectionsClickable(true);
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
    // A selection is one block, so its first and last rows describe it without gaps.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

}  // namespace app
