// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace phonebook {
class PhoneBookTable;
}

namespace app {

// What the printed list and its PDF show, page by page: where every text and
// every rule goes, in millimetres from the page's top left corner. The pages
// are A4: the program's title and the date at the top of each, the filled
// slots as a table of position, description and number (all 128 fit on three
// pages), and on request an alphabetical index of the descriptions with their
// positions to keep beside the device. Drawing the pages is PaintPrintout's.
struct PrintoutText {
    enum class Style { Title, Heading, Body, ColumnHead, Small };

    QRectF box;
    QString text;
    Style style = Style::Body;
    // Qt::AlignmentFlag bits.
    int alignment = 0;
};

struct PrintoutPage {
    std::vector<PrintoutText> texts;
    std::vector<QLineF> rules;
};

struct PrintedSlot {
    int position = 0;
    QString description;
    QString number;
};

struct PrintoutContent {
    QDateTime printed;
    // The filled slots in the order of their positions.
    std::vector<PrintedSlot> filled;
    bool withIndex = false;
};

// The page's size and margins; the table's rows.
struct PrintoutGeometry {
    static constexpr double PageWidth = 210.0;
    static constexpr double PageHeight = 297.0;
    static constexpr double MarginLeft = 18.0;
    static constexpr double MarginRight = 18.0;
    static constexpr double MarginTop = 14.0;
    static constexpr double MarginBottom = 14.0;
    static constexpr double RowHeight = 5.0;
    // Rows of the table on one page, and entries in one column of the index.
    static int RowsPerPage();
    static constexpr int IndexColumns = 3;
};

// The program's title as the printout heads its pages with it.
QString PrintoutTitle();

// The slots that hold something (a description or a number), in the order of
// their positions.
PrintoutContent PrintoutOf(const phonebook::PhoneBookTable& table, const QDateTime& printed,
                           bool withIndex);

std::vector<PrintoutPage> LayOutPrintout(const PrintoutContent& content);

// The index: every filled slot's description (or, where it has none, its
// number) with its position, in the phone book's Polish alphabetical order
// (phonebook/polish_order.h), the one the table is sorted in.
std::vector<PrintedSlot> AlphabeticalIndex(const std::vector<PrintedSlot>& filled);

}  // namespace app
