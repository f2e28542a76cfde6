// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/printout/printout_layout.h"

#include <algorithm>

#include "app/common/qt_text.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/polish_order.h"

namespace app {

namespace {

using G = PrintoutGeometry;
using Style = PrintoutText::Style;

// Turns the phone book into pages of placed texts and rules, which are plain data for a painter to
// draw. PrintoutOf gathers the filled slots, AlphabeticalIndex sorts them when an index is wanted,
// and LayOutPrintout spreads both over numbered pages. The sizes here add up from the top margin
// downwards, in the units of PrintoutGeometry. Table rows and index entries start at the same
// FirstRowTop and share RowsPerPage, so a change to a height in the page head moves both and can
// change the number of pages.
constexpr double kTitleHeight = 8.0;
constexpr double kInfoHeight = 6.0;
constexpr double kGapUnderInfo = 3.0;
constexpr double kColumnHeadHeight = 6.0;
// The table's columns: position, description, number.
constexpr double kPositionWidth = 16.0;
// The number's column has no width of its own: it takes what is left up to the right margin, so
// widening this one narrows it.
constexpr double kDescriptionWidth = 78.0;
constexpr double kCellPadding = 2.0;
constexpr double kIndexGap = 6.0;

constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;

double ContentWidth() {
    return G::PageWidth - G::MarginLeft - G::MarginRight;
}

double RightEdge() {
    return G::PageWidth - G::MarginRight;
}

// The heights 8, 6 and 3 put this 17 below the top margin; FirstRowTop is 6 further down, at 23.
double HeadTop() {
    return G::MarginTop + kTitleHeight + kInfoHeight + kGapUnderInfo;
}

double FirstRowTop() {
    return HeadTop() + kColumnHeadHeight;
}

void AddText(PrintoutPage& page, QRectF box, QString text, Style style, int alignment) {
    page.texts.push_back(PrintoutText{box, std::move(text), style, alignment});
}

void AddRule(PrintoutPage& page, double y) {
    page.rules.emplace_back(G::MarginLeft, y, RightEdge(), y);
}

// The title, the date and the page's number, and the rule under them.
void AddPageHead(PrintoutPage& page, const PrintoutContent& content, int pageNumber,
                 int pageCount) {
    const double width = ContentWidth();
    AddText(page, QRectF(G::MarginLeft, G::MarginTop, width, kTitleHeight), PrintoutTitle(),
            Style::Title, kLeft);
    const double infoTop = G::MarginTop + kTitleHeight;
    const QString filled = QStringLiteral("Wypełnione pozycje: %1 z %2")
                               .arg(content.filled.size())
                               .arg(phonebook::PhoneBookTable::SlotCount);
    const QString printed = QStringLiteral("Wydrukowano %1")
                                .arg(content.printed.toString(QStringLiteral("dd.MM.yyyy, HH:mm")));
    // The date with the count and the page number share one line, each in its own half of the
    // width, so a long text on the left has only that half.
    AddText(page, QRectF(G::MarginLeft, infoTop, width / 2, kInfoHeight),
            printed + QStringLiteral("   ") + filled, Style::Small, kLeft);
    AddText(page, QRectF(G::MarginLeft + width / 2, infoTop, width / 2, kInfoHeight),
            QStringLiteral("Strona %1 z %2").arg(pageNumber).arg(pageCount), Style::Small, kRight);
    AddRule(page, infoTop + kInfoHeight);
}

void AddTableHead(PrintoutPage& page) {
    const double top = HeadTop();
    const double numberLeft = G::MarginLeft + kPositionWidth + kDescriptionWidth;
    // The box is 16 - 2 = 14 wide and its text is set to the right, while the description starts
    // at 16 + 2 = 18. That keeps a gap of 4 between the two.
    AddText(page, QRectF(G::MarginLeft, top, kPositionWidth - kCellPadding, kColumnHeadHeight),
            QStringLiteral("Poz."), Style::ColumnHead, kRight);
    AddText(page,
            QRectF(G::MarginLeft + kPositionWidth + kCellPadding, top,
                   kDescriptionWidth - kCellPadding, kColumnHeadHeight),
            QStringLiteral("Opis numeru"), Style::ColumnHead, kLeft);
    AddText(page,
            QRectF(numberLeft + kCellPadding, top, RightEdge() - numberLeft - kCellPadding,
                   kColumnHeadHeight),
            QStringLiteral("Nr telefonu"), Style::ColumnHead, kLeft);
    AddRule(page, top + kColumnHeadHeight);
}

// `row` counts from 0 on each page. The boxes have the same left edges and widths as in
// AddTableHead; change them together, or the texts no longer stand under their heads.
void AddTableRow(PrintoutPage& page, int row, const PrintedSlot& slot) {
    const double top = FirstRowTop() + row * G::RowHeight;
    const double numberLeft = G::MarginLeft + kPositionWidth + kDescriptionWidth;
    AddText(page, QRectF(G::MarginLeft, top, kPositionWidth - kCellPadding, G::RowHeight),
            QString::number(slot.position), Style::Body, kRight);
    AddText(page,
            QRectF(G::MarginLeft + kPositionWidth + kCellPadding, top,
                   kDescriptionWidth - kCellPadding, G::RowHeight),
            slot.description, Style::Body, kLeft);
    AddText(page,
            QRectF(numberLeft + kCellPadding, top, RightEdge() - numberLeft - kCellPadding,
                   G::RowHeight),
            slot.number, Style::Body, kLeft);
    // This is also the top of the next row, so one rule parts the two.
    AddRule(page, top + G::RowHeight);
}

void AddIndexEntry(PrintoutPage& page, int column, int row, const PrintedSlot& entry) {
    // Gaps lie only between columns, one fewer than there are columns: two columns share the width
    // less 6, three the width less 12.
    const double columnWidth =
        (ContentWidth() - kIndexGap * (G::IndexColumns - 1)) / G::IndexColumns;
    const double left = G::MarginLeft + column * (columnWidth + kIndexGap);
    const double top = FirstRowTop() + row * G::RowHeight;
    const double positionWidth = 10.0;
    AddText(page, QRectF(left, top, columnWidth - positionWidth, G::RowHeight),
            entry.description.isEmpty() ? entry.number : entry.description, Style::Body, kLeft);
    AddText(page, QRectF(left + columnWidth - positionWidth, top, positionWidth, G::RowHeight),
            QString::number(entry.position), Style::Body, kRight);
    page.rules.emplace_back(left, top + G::RowHeight, left + columnWidth, top + G::RowHeight);
}

// Rounds up, and gives one page even for no items: at 40 a page, 0 and 40 items take 1 page and 41
// take (41 + 39) / 40 = 2. `perPage` must not be 0.
int PagesFor(size_t items, size_t perPage) {
    return static_cast<int>(std::max<size_t>(1, (items + perPage - 1) / perPage));
}

}  // namespace

// The cast drops the fraction, so a row that would fit only in part goes to the next page: room
// for 40.7 rows gives 40. LayOutPrintout divides by the result, so the geometry must leave room
// for at least one row.
int PrintoutGeometry::RowsPerPage() {
    return static_cast<int>((PageHeight - MarginBottom - FirstRowTop()) / RowHeight);
}

QString PrintoutTitle() {
    return QStringLiteral("Programator elektronicznej książki telefonicznej V 2.0");
}

PrintoutContent PrintoutOf(const phonebook::PhoneBookTable& table, const QDateTime& printed,
                           bool withIndex) {
    PrintoutContent content;
    content.printed = printed;
    content.withIndex = withIndex;
    for (int p = 0; p < phonebook::PhoneBookTable::SlotCount; ++p) {
        if (phonebook::IsFilled(table, p)) {
            // The position is the slot's index in the table, counted from 0, so the printed
            // positions skip the slots that are not filled.
            content.filled.push_back(PrintedSlot{p, ToQString(table.GetSlotDescription(p)),
                                                 ToQString(table.GetSlotNumber(p))});
        }
    }
    return content;
}

std::vector<PrintedSlot> AlphabeticalIndex(const std::vector<PrintedSlot>& filled) {
    // The phone book's own order, on the bytes the slots hold, so that the
    // index reads as "Sortuj według opisu" sorts, whatever locales the
    // system has.
    struct Entry {
        std::string key;
        // Points into `filled`, which outlives the entries; sorting then moves keys and pointers
        // rather than whole slots.
        const PrintedSlot* slot;
    };
    std::vector<Entry> entries;
    entries.reserve(filled.size());
    for (const PrintedSlot& slot : filled) {
        entries.push_back(
            {FromQString(slot.description.isEmpty() ? slot.number : slot.description), &slot});
    }
    // Stable, so slots with equal keys keep their order in `filled`, which from PrintoutOf is by
    // position.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return phonebook::polish::Compare(a.key, b.key) < 0;
    });
    std::vector<PrintedSlot> index;
    index.reserve(entries.size());
    for (const Entry& entry : entries) {
        index.push_back(*entry.slot);
    }
    return index;
}

// Counts the pages before it makes the first one, since each page head names the total. With 40
// rows a page, two index columns and 90 filled slots there are 3 table pages and, at 80 entries
// each, 2 index pages, 5 in all.
std::vector<PrintoutPage> LayOutPrintout(const PrintoutContent& content) {
    const auto rows = static_cast<size_t>(G::RowsPerPage());
    const int tablePages = PagesFor(content.filled.size(), rows);
    const std::vector<PrintedSlot> index =
        content.withIndex ? AlphabeticalIndex(content.filled) : std::vector<PrintedSlot>{};
    // PagesFor never gives less than 1, so an empty index has to be caught here or it would add a
    // blank page.
    const int indexPages =
        index.empty() ? 0 : PagesFor(index.size(), rows * static_cast<size_t>(G::IndexColumns));
    const int pageCount = tablePages + indexPages;

    std::vector<PrintoutPage> pages;
    for (int t = 0; t < tablePages; ++t) {
        PrintoutPage page;
        AddPageHead(page, content, t + 1, pageCount);
        // PagesFor gives one page for an empty table too, and that page carries this message in
        // place of the column heads.
        if (content.filled.empty()) {
            AddText(page, QRectF(G::MarginLeft, HeadTop(), ContentWidth(), kColumnHeadHeight),
                    QStringLiteral("Żadna pozycja tabeli nie jest wypełniona."), Style::Body,
                    kLeft);
        } else {
            AddTableHead(page);
            // With 40 rows and 90 slots, the third page (t = 2) starts at 80 and ends at min(90,
            // 120) = 90, which fills its rows 0 to 9.
            const size_t first = static_cast<size_t>(t) * rows;
            const size_t last = std::min(content.filled.size(), first + rows);
            for (size_t i = first; i < last; ++i) {
                AddTableRow(page, static_cast<int>(i - first), content.filled[i]);
            }
        }
        pages.push_back(std::move(page));
    }
    const size_t perIndexPage = rows * static_cast<size_t>(G::IndexColumns);
    for (int x = 0; x < indexPages; ++x) {
        PrintoutPage page;
        // Index pages are numbered on from the last table page.
        AddPageHead(page, content, tablePages + x + 1, pageCount);
        AddText(page, QRectF(G::MarginLeft, HeadTop(), ContentWidth(), kColumnHeadHeight),
                QStringLiteral("Spis alfabetyczny (opis – pozycja)"), Style::ColumnHead, kLeft);
        AddRule(page, HeadTop() + kColumnHeadHeight);
        const size_t first = static_cast<size_t>(x) * perIndexPage;
        const size_t last = std::min(index.size(), first + perIndexPage);
        for (size_t i = first; i < last; ++i) {
            const auto onPage = static_cast<int>(i - first);
            // Entries run down a column before the next begins: with 40 rows, entry 45 of the page
            // lands in column 1, row 5. The split into pages by perIndexPage keeps the column
            // below IndexColumns.
            AddIndexEntry(page, onPage / static_cast<int>(rows), onPage % static_cast<int>(rows),
                          index[i]);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace app
