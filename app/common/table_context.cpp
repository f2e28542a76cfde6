// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/table_context.h"

#include <QDialog>

namespace app {

// Runs dialogs with Qt's own exec() until SetDialogRunner puts another in.
DialogSeams::DialogSeams() : m_runDialog([](QDialog& dialog) { return dialog.exec(); }) {}

}  // namespace app
