// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTableView>

namespace app {

class PhoneBookModel;

// The view of the phone book: the fixed row and column of the table as
// headers that do not scroll, the slots as cells that can be selected but not
// edited. The fixed cells are drawn alike on every platform: in the button
// colour, with the same grid lines as the other cells, and they select
// nothing when clicked. Typed letters do not search the grid (they stay free
// for the window's accelerators) and Tab leaves it.
class TStringGrid : public QTableView {
public:
    TStringGrid(PhoneBookModel* model, double scale, QWidget* parent);

    void keyboardSearch(const QString&) override {}

    // The colour of the lines between the cells, fixed and normal.
    QColor GridLineColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_corner = nullptr;
};

}  // namespace app
