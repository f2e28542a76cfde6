// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's model over the phone book.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/table/phone_book_model.h"
#include "phonebook/phone_book_table.h"

namespace {

using namespace app;
using phonebook::PhoneBookTable;

// Writes slots straight into a PhoneBookTable and reads them back through the PhoneBookModel laid
// over it, as a view would. The model takes its texts from the table, turns the stored bytes into
// Unicode, shortens very long ones for display and signals changes made in the table.
TEST(PhoneBookModelTest, TheViewSeesExactlyTheCells) {
    PhoneBookTable cells;
    cells.ResetTableLabels();
    PhoneBookModel table(cells);
    QSignalSpy dataSpy(&table, &QAbstractItemModel::dataChanged);
    QSignalSpy headerSpy(&table, &QAbstractItemModel::headerDataChanged);

    // The table holds Windows-1250 bytes, so the four letters are four bytes here and are compared
    // as Unicode below.
    cells.SetSlotDescription(3, "\xA3\xF3\x64\x9F");  // "Łódź"
    cells.SetSlotNumber(3, "48");
    cells.MarkSlotChanged(3);

    EXPECT_EQ(table.rowCount(), 128);
    EXPECT_EQ(table.columnCount(), 2);
    EXPECT_EQ(table.data(table.index(3, 0)).toString(), QString::fromUtf8("Łódź"));
    EXPECT_EQ(table.data(table.index(3, 1)).toString(), QStringLiteral("48"));
    EXPECT_EQ(table.headerData(0, Qt::Horizontal).toString(), QStringLiteral("    Opis"));
    EXPECT_EQ(table.headerData(1, Qt::Horizontal).toString(), QStringLiteral("    Nr telefonu"));
    EXPECT_EQ(table.headerData(3, Qt::Vertical).toString(),
              QStringLiteral("    3         Zmieniony"));
    // One dataChanged for each of the two texts set, and one headerDataChanged for the mark, which
    // lives in the row label.
    EXPECT_EQ(dataSpy.count(), 2);
    EXPECT_EQ(headerSpy.count(), 1);
    EXPECT_FALSE(table.flags(table.index(3, 0)) & Qt::ItemIsEditable);
}

TEST(PhoneBookModelTest, AHugeCellShowsItsBeginningOnly) {
    PhoneBookTable cells;
    PhoneBookModel table(cells);
    const std::string huge = "\xA3" + std::string(50 * 1024 * 1024, 'x');
    cells.SetSlotDescription(0, huge);
    cells.SetSlotNumber(0, std::string(PhoneBookModel::ShownTextLength, '7'));

    const QString shown = table.data(table.index(0, 0)).toString();
    // The limit counts characters kept from the cell; the one extra is the ellipsis, U+2026, put
    // at the end.
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(PhoneBookModel::ShownTextLength) + 1);
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Łxxx")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(table.data(table.index(0, 0), Qt::AccessibleTextRole).toString(), shown);
    // A text up to the limit is shown whole, and the cell itself is never cut.
    EXPECT_EQ(table.data(table.index(0, 1)).toString(),
              QString(static_cast<qsizetype>(PhoneBookModel::ShownTextLength), QChar('7')));
    // Compared inside EXPECT_TRUE so that a failure does not print 50 MB of text.
    EXPECT_TRUE(cells.GetSlotDescription(0) == huge);
}

}  // namespace
