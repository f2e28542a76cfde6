// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/printout/printout_painter.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>

namespace app {

namespace {

// Draws pages laid out in millimetres onto a paged device and can return them as the bytes of a
// PDF. PaintPrintout does the drawing for whichever device it is given; PrintoutPdf runs it on a
// QPdfWriter over a memory buffer, while PreparePrinter only sets a printer's page up. The page
// layout has to be set before the painting starts, with no margins, so that the layout's origin
// falls on the sheet's corner.
constexpr double kMillimetresPerInch = 25.4;
constexpr double kRuleWidth = 0.2;
constexpr int kPdfResolution = 600;

// Sizes are in points, so a text comes out equally large on paper whatever the device's
// resolution. The families are alternatives in order of preference, for systems that lack the
// first.
QFont PrintFont(PrintoutText::Style style) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    switch (style) {
        case PrintoutText::Style::Title:
            font.setPointSizeF(14);
            font.setBold(true);
            break;
        case PrintoutText::Style::Heading:
            font.setPointSizeF(12);
            font.setBold(true);
            break;
        case PrintoutText::Style::ColumnHead:
            font.setPointSizeF(10);
            font.setBold(true);
            break;
        case PrintoutText::Style::Body:
            font.setPointSizeF(10);
            break;
        case PrintoutText::Style::Small:
            font.setPointSizeF(8);
            break;
    }
    return font;
}

QPageLayout A4FromTheCorner() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

}  // namespace

bool PaintPrintout(QPagedPaintDevice& device, const std::vector<PrintoutPage>& pages) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    // The layout is in millimetres; the fonts' point sizes are the device's
    // own business, so the texts' boxes are turned into device pixels here
    // rather than by scaling the painter.
    const double x = device.logicalDpiX() / kMillimetresPerInch;
    // At 600 dpi a millimetre is 600 / 25.4, about 23.6 dots, so the 297 mm of the page make about
    // 7016.
    const double y = device.logicalDpiY() / kMillimetresPerInch;
    auto toDevice = [x, y](const QRectF& box) {
        return QRectF(box.left() * x, box.top() * y, box.width() * x, box.height() * y);
    };
    QPen rule(Qt::darkGray);
    // The painter is not scaled, so the pen's width is in dots too: 0.2 mm at 600 dpi is about
    // 4.7.
    rule.setWidthF(kRuleWidth * x);
    for (size_t i = 0; i < pages.size(); ++i) {
        // begin() has opened the first page already; asking for one at i == 0 would leave a blank
        // sheet in front.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.setPen(rule);
        for (const QLineF& line : pages[i].rules) {
            painter.drawLine(QLineF(line.x1() * x, line.y1() * y, line.x2() * x, line.y2() * y));
        }
        // Text is drawn in the pen's colour, so the rules' grey must be replaced first.
        painter.setPen(Qt::black);
        for (const PrintoutText& text : pages[i].texts) {
            painter.setFont(PrintFont(text.style));
            painter.drawText(toDevice(text.box), text.alignment | Qt::TextSingleLine, text.text);
        }
    }
    return painter.end();
}

void PreparePrinter(QPrinter& printer) {
    printer.setFullPage(true);
    printer.setPageLayout(A4FromTheCorner());
}

QByteArray PrintoutPdf(const std::vector<PrintoutPage>& pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Must come before PaintPrintout, which reads the resolution once and converts every box
        // with it.
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(A4FromTheCorner());
        writer.setTitle(PrintoutTitle());
        writer.setCreator(QStringLiteral("Programator"));
        if (!PaintPrintout(writer, pages)) {
            return QByteArray();
        }
    }
    return bytes;
}

}  // namespace app
