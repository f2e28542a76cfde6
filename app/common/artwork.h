// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

namespace app {

// The program's own pictures, drawn in code.

// The program icon: an open telephone book with a handset, at any size.
QPixmap DrawProgramIcon(int size);
QIcon ProgramIcon();

// The green check mark of the "OK" button, 18 x 18, with a grey outline of
// it for the disabled button.
QIcon CheckMarkGlyph();

}  // namespace app
