// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

namespace app {

class PhoneBookModel;

// The view of the phone book: the fixed row and column of the table as
// headers that do not scroll, the slots as cells that can be selected but not
// edited. Typed letters do not search the grid (they stay free for the
// window's accelerators) and Tab leaves it.
class TStringGrid : public QTableView {
public:
    TStringGrid(PhoneBookModel* model, double scale, QWidget* parent);

    void keyboardSearch(const QString&) override {}
};

}  // namespace app
