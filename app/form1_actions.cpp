// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>

#include "app/form1.h"
#include "app/string_grid.h"
#include "app/window_actions.h"

namespace app {

// The menu of the window's further actions, filled group by group. The
// order of the groups is WindowActions::Group's; within a group, the order
// of the calls here. Each part of the window adds its own group's actions.

void TForm1::CreateActions() {
    using Group = WindowActions::Group;
    using Scope = WindowActions::Scope;

    // The grid as a worksheet.
    m_actions->Add(
        Group::Slot, QStringLiteral("Edytuj pozycję"),
        [this] {
            const QModelIndex current = StringGrid1->currentIndex();
            if (current.isValid()) {
                TakeSlotIntoEditor(current.row());
            }
        },
        {QKeySequence(Qt::Key_F2)}, Scope::Grid);
}

}  // namespace app
