// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/window_frame.h"

#include <QScreen>
#include <QWidget>
#include <cmath>

namespace app {

namespace {

// In device pixels.
constexpr int kGuessedBorder = 4;
constexpr int kGuessedTitleBar = 32;

}  // namespace

// QRect's right() and bottom() lie one pixel inside the edge, in both rectangles alike, so that
// pixel drops out of the differences.
QMargins MeasuredFrame(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QMargins GuessedFrame(const QScreen& screen) {
    const double ratio = screen.devicePixelRatio();
    // Rounded up, so that a part of a pixel counts as a whole one: at a ratio of 1.5 the border 4
    // gives 3 and the title bar 32 gives 22.
    auto logical = [ratio](int pixels) { return static_cast<int>(std::ceil(pixels / ratio)); };
    return QMargins(logical(kGuessedBorder), logical(kGuessedTitleBar), logical(kGuessedBorder),
                    logical(kGuessedBorder));
}

}  // namespace app
