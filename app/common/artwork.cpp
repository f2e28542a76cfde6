// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

// Paints the icons with QPainter when they are asked for, loading no image files. ProgramIcon
// collects DrawProgramIcon's picture at four sizes, while CheckMarkGlyph pairs two pixmaps from
// DrawCheckMark, both shaped by CheckMarkPath, as its normal and disabled states. Nothing is
// cached, so each call draws afresh. QPixmap needs the application object to exist first.
QPixmap DrawProgramIcon(int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap starts with undefined contents, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 32 by 32 grid, pen widths included: size 48 scales by 1.5.
    // The divisor is a double because whole-number division would make size 16 scale by 0.
    painter.scale(size / 32.0, size / 32.0);

    // The book: a dark blue cover with light pages and an index tab strip.
    painter.setPen(QPen(QColor(0, 0, 96), 1));
    painter.setBrush(QColor(0, 64, 160));
    painter.drawRoundedRect(QRectF(3.5, 2.5, 24, 27), 2, 2);
    painter.setBrush(QColor(255, 255, 240));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(7, 5, 18, 22));
    painter.setBrush(QColor(255, 200, 0));
    // The tabs start at 5, 11, 17 and 23; the last ends at 27, level with the pages' lower edge.
    for (int i = 0; i < 4; ++i) {
        painter.drawRect(QRectF(27, 5 + i * 6, 3, 4));
    }
    // Lines of entries.
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    for (int i = 0; i < 5; ++i) {
        painter.drawLine(QPointF(9, 8.5 + i * 4), QPointF(23, 8.5 + i * 4));
    }
    // The handset across the lower right corner.
    QPainterPath handset;
    handset.moveTo(13, 27);
    handset.cubicTo(14, 21, 22, 17, 28, 17);
    handset.lineTo(30, 21);
    handset.cubicTo(25, 21, 19, 24, 17, 29);
    handset.closeSubpath();
    painter.setPen(QPen(QColor(80, 0, 0), 1));
    painter.setBrush(QColor(200, 0, 0));
    painter.drawPath(handset);
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(DrawProgramIcon(size));
    }
    return icon;
}

namespace {

QPainterPath CheckMarkPath() {
    QPainterPath path;
    path.moveTo(2, 9);
    path.lineTo(5, 6);
    path.lineTo(8, 9);
    path.lineTo(14, 2);
    path.lineTo(17, 5);
    path.lineTo(8, 15);
    path.closeSubpath();
    return path;
}

QPixmap DrawCheckMark(const QBrush& fill, const QColor& outline) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawPath(CheckMarkPath());
    return pixmap;
}

}  // namespace

QIcon CheckMarkGlyph() {
    QIcon icon;
    icon.addPixmap(DrawCheckMark(QColor(0, 160, 0), QColor(0, 96, 0)), QIcon::Normal);
    // Without a pixmap of its own for this state, QIcon would derive a greyed one from the filled
    // mark.
    icon.addPixmap(DrawCheckMark(Qt::NoBrush, QColor(128, 128, 128)), QIcon::Disabled);
    return icon;
}

}  // namespace app
