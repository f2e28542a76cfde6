// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/t_bevel.h"

#include <qdrawutil.h>
#include <QPainter>

namespace app {

// Paints one sunken shape, chosen at construction, in the widget's current palette colours, and
// takes neither clicks nor focus from its neighbours.
TBevel::TBevel(Shape shape, QWidget* parent) : QWidget(parent), m_shape(shape) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_shape == Shape::Frame) {
        qDrawShadeRect(&painter, rect(), palette(), /*sunken=*/true, /*lineWidth=*/1);
    } else {
        // Line width 1 with no middle line makes a groove two pixels thick, so it is placed just
        // above the bottom edge: height 20 gives y = 18.
        const int y = height() - 2;
        qDrawShadeLine(&painter, 0, y, width() - 1, y, palette(), /*sunken=*/true, 1, 0);
    }
}

}  // namespace app
