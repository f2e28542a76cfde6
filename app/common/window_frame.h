// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>

class QScreen;
class QWidget;

namespace app {

// The frame that the window manager has put around `window`: from the
// geometries of its frame and of its client area.
QMargins MeasuredFrame(const QWidget& window);

// The frame guessed for a window not framed yet, until its real one is
// known: a title bar and thin borders of the usual size, in `screen`'s
// logical pixels.
QMargins GuessedFrame(const QScreen& screen);

}  // namespace app
