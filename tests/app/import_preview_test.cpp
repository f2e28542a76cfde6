// SPDX-License-Identifier: GPL-3.0-or-later
// The import's preview as the user works it: where the rows go, the ticks
// that leave rows out, the whole table replaced, rows that do not fit, and
// the column choice of a CSV file of no known kind.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "app/common/qt_text.h"
#include "app/contacts/import_preview_dialog.h"
#include "phonebook/phone_book_table.h"

namespace {

using namespace app;
using contacts::ImportSource;
using contacts::SourceFormat;
using contacts::SourceRow;
using phonebook::PhoneBookTable;
using Column = ImportPreviewModel::Column;

class ImportPreviewTest : public ::testing::Test {
protected:
    // Slots 0, 1 and 4 are taken in every test, which leaves 2, 3, 5, 6 and so on free. The gap at
    // 4 shows whether rows step over a taken slot or simply count on.
    void SetUp() override {
        table.ResetTableLabels();
        for (int p : {0, 1, 4}) {
            // The table keeps one byte per letter, unlike the UTF-8 of the source rows. The hex
            // escape ends at "t", which is no hex digit.
            table.SetSlotDescription(p, "Zaj\xEAte");  // "Zajęte"
            table.SetSlotNumber(p, "1");
        }
    }

    // Tests that need another table change it before calling this, as the dialog is built from it
    // here. The dialog is shown, not executed, so control comes back and the test can work its
    // widgets.
    void Open(ImportSource source) {
        dialog = std::make_unique<ImportPreviewDialog>(table, std::move(source),
                                                       QStringLiteral("/dom/kontakty.vcf"));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Rows whose descriptions are cut at their end, as a user's own texts
    // are (a person's name would be shortened by its words).
    static ImportSource VCard(std::vector<SourceRow> rows) {
        ImportSource source;
        source.format = SourceFormat::VCard;
        for (SourceRow& row : rows) {
            row.shape = contacts::NameShape::Text;
        }
        source.rows = std::move(rows);
        return source;
    }

    // Reads the text through the view's model, so it is what the user would see, not the plan
    // behind it.
    QString Cell(int row, Column column) const {
        const QAbstractItemModel* model = dialog->Rows->model();
        return model->data(model->index(row, column)).toString();
    }

    // Besides slot numbers the column can hold words: "pominięty" for a row left out, "nie do
    // zapisu" for one that cannot be stored, "brak miejsca" for one with no slot left.
    std::vector<QString> Positions() const {
        std::vector<QString> positions;
        for (int row = 0; row < dialog->Rows->model()->rowCount(); ++row) {
            positions.push_back(Cell(row, Column::Position));
        }
        return positions;
    }

    // The tick of a row, by the keyboard as the user sets it.
    void Tick(int row) {
        // The key goes to the current cell, so the focus and the current index are set first.
        // Space toggles: a second Tick on the same row undoes the first.
        dialog->Rows->setFocus();
        dialog->Rows->setCurrentIndex(dialog->Rows->model()->index(row, Column::LeaveOut));
        QTest::keyClick(dialog->Rows, Qt::Key_Space);
    }

    // Declared before the dialog and so destroyed after it; the table outlives the dialog built on
    // it.
    PhoneBookTable table;
    std::unique_ptr<ImportPreviewDialog> dialog;
};

TEST_F(ImportPreviewTest, RowsGoIntoTheFreeSlotsFromTheFirstFreeOneAsTheyWillBeStored) {
    // The first description has 17 characters and loses its last, the full stop, to fit 16. The
    // first and last numbers carry the country prefix in its two spellings, "+48" and "0048".
    Open(VCard({{"Jan Kowalski kom.", "+48 600 100 200", {}, "", 0},
                {"Żaneta Ćwik-Łęcka z Mszczonowa", "(22) 555-01-02", {}, "", 1},
                {"Biuro", "600 100 200 wew. 12", {}, "", 2},
                {"Anna", "0048 501 000 111", {}, "", 3}}));

    // Slots 0 and 1 are taken, so the first free one is offered as the start.
    EXPECT_EQ(dialog->FromPosition->value(), 2);
    EXPECT_TRUE(dialog->IntoFreeSlots->isChecked());
    EXPECT_FALSE(dialog->DescriptionColumn->isVisibleTo(dialog.get()));
    // Slot 4 is taken; the extension keeps "Biuro" out.
    EXPECT_EQ(Positions(),
              (std::vector<QString>{QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("nie do zapisu"), QStringLiteral("5")}));
    EXPECT_EQ(Cell(0, Column::Description), QStringLiteral("Jan Kowalski kom"));
    EXPECT_EQ(Cell(0, Column::Number), QStringLiteral("600100200"));
    EXPECT_EQ(Cell(0, Column::Flags), QString::fromUtf8("opis skrócony do 16 znaków, "
                                                        "zmieniony numer kierunkowy"));
    EXPECT_EQ(Cell(0, Column::FromFile), QStringLiteral("Jan Kowalski kom.  +48 600 100 200"));
    // The limit counts characters, not bytes: this name has several letters that take two bytes
    // each in UTF-8.
    EXPECT_EQ(Cell(1, Column::Description).size(), 16);
    EXPECT_EQ(Cell(1, Column::Number), QStringLiteral("225550102"));
    // A row that cannot be stored offers no tick at all, since there is nothing for the user to
    // decide. The other flags are masked out and do not matter here.
    EXPECT_EQ(dialog->Rows->model()->flags(dialog->Rows->model()->index(2, Column::LeaveOut)) &
                  Qt::ItemIsUserCheckable,
              Qt::NoItemFlags);
    EXPECT_TRUE(dialog->Summary->text().startsWith(
        QString::fromUtf8("Kontakty w pliku: 4 (4 numery). Do tabeli trafi: 3 kontakty "
                          "(3 pozycje). Pominięte w całości: 1 kontakt. Numery nie do "
                          "zapisu: 1.")))
        << dialog->Summary->text().toStdString();
    EXPECT_FALSE(dialog->NotFitting->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->ImportButton()->isEnabled());

    // The plan is what OK stores: the editor's way, the slots marked.
    PhoneBookTable stored = table;
    // Apply works on a copy of the table and returns the slots it wrote, in row order. Three of
    // the four rows are stored, and the taken slot 4 is passed over.
    EXPECT_EQ(dialog->Plan().Apply(stored), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(stored.GetSlotDescription(2), "Jan Kowalski kom");
    // Cells count from the row above the slots, so row 3 is slot 2; its first column now holds the
    // label of a changed slot.
    EXPECT_EQ(stored.Cell(3, 0), PhoneBookTable::ChangedLabel(2));
    EXPECT_EQ(stored.GetSlotDescription(4), "Zaj\xEAte");
}

TEST_F(ImportPreviewTest, ATickLeavesARowOutAndTheRestMoveUp) {
    Open(VCard({{"Jan", "112", {}}, {"Ewa", "600100201", {}}, {"Olek", "600100202", {}}}));
    Tick(0);
    // With "Jan" left out the other two close the gap and take 2 and 3. Once he is back, the third
    // row is pushed past the taken slot 4 to 5.
    EXPECT_EQ(Positions(), (std::vector<QString>{QString::fromUtf8("pominięty"),
                                                 QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(dialog->Summary->text().contains(QString::fromUtf8("pominiętych: 1")));
    Tick(0);
    EXPECT_EQ(Positions(), (std::vector<QString>{QStringLiteral("2"), QStringLiteral("3"),
                                                 QStringLiteral("5")}));
    // Everything left out: nothing to import.
    for (int row = 0; row < 3; ++row) {
        // No row is ticked at this point, so one toggle each leaves all three out.
        Tick(row);
    }
    EXPECT_FALSE(dialog->ImportButton()->isEnabled());
}

TEST_F(ImportPreviewTest, ANumberInTheTableIsShownAsSuchAndLeftUnticked) {
    // The slot holds the number without its prefix while the file has "+48 600 100 200". They
    // match only because the comparison uses the number as it will be stored.
    table.SetSlotNumber(23, "600100200");
    Open(VCard({{"Jan", "+48 600 100 200", {}, "", 0}, {"Ewa", "600100201", {}, "", 1}}));
    // The row found in the table starts out ticked, so it uses up no slot and "Ewa" gets the first
    // free one.
    EXPECT_EQ(Positions(),
              (std::vector<QString>{QString::fromUtf8("pominięty"), QStringLiteral("2")}));
    EXPECT_EQ(Cell(0, Column::Flags),
              QString::fromUtf8("zmieniony numer kierunkowy, już w tabeli: pozycja 23"));
    const QAbstractItemModel* model = dialog->Rows->model();
    EXPECT_EQ(model->data(model->index(0, Column::LeaveOut), Qt::CheckStateRole).toInt(),
              Qt::Checked);
    // Asked for, it goes in all the same.
    Tick(0);
    EXPECT_EQ(Positions(), (std::vector<QString>{QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(ImportPreviewTest, F2EditsADescriptionOnOneLineOfSixteenCharacters) {
    Open(VCard({{"Jan Kowalski", "600100200", {}, "", 0}}));
    dialog->Rows->setFocus();
    dialog->Rows->setCurrentIndex(dialog->Rows->model()->index(0, Column::Description));
    QTest::keyClick(dialog->Rows, Qt::Key_F2);
    // The view makes its edit box as a child only when editing starts, so it can be looked up only
    // after F2.
    auto* edit = dialog->Rows->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(edit->maxLength(), 16);
    // The old text has to be selected so that the insertion replaces it. Its 12 characters would
    // otherwise stay and leave room for only 4 of the new ones.
    edit->selectAll();
    edit->insert(QString::fromUtf8("Wujek Żółć z Łodzi i okolic"));
    // "Wujek " is 6 characters, "Żółć " 5, "z " 2 and "Łod" 3, which makes 16; the rest of the
    // typed text is refused.
    EXPECT_EQ(edit->text(), QString::fromUtf8("Wujek Żółć z Łod"));
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();  // the view takes the text after the key, queued
    EXPECT_EQ(Cell(0, Column::Description), QString::fromUtf8("Wujek Żółć z Łod"));
    EXPECT_TRUE(dialog->isVisible()) << "Enter in the edit box takes the text, not the import";
    PhoneBookTable stored = table;
    dialog->Plan().Apply(stored);
    // The same 16 characters as in the edit box, now as 16 bytes in the table's encoding, one for
    // each letter.
    EXPECT_EQ(stored.GetSlotDescription(2), "Wujek \xAF\xF3\xB3\xE6 z \xA3od");
}

TEST(ImportPreviewGeometryTest, TheDialogWithItsFrameLiesInTheScreensAvailableArea) {
    // Left, top, right and bottom: the frame takes 8 pixels of width and 36 of height from the
    // room the dialog can have.
    const QMargins frame(4, 32, 4, 4);
    const struct {
        const char* screen;
        QRect available;
        QSize expected;
    } cases[] = {
        {"1024 x 600", QRect(0, 0, 1024, 600), QSize(1000, 564)},
        {"1024 x 600, a panel at the bottom", QRect(0, 0, 1024, 572), QSize(1000, 536)},
        {"1024 x 600, a panel at the top", QRect(0, 28, 1024, 572), QSize(1000, 536)},
        {"800 x 600", QRect(0, 0, 800, 600), QSize(792, 564)},
        {"1920 x 1080 right of another", QRect(1920, 0, 1920, 1040), QSize(1000, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The wanted size is cut only where it does not fit. On 1024 x 600 the width stays 1000,
        // as 1016 are free, and the height becomes 600 - 36 = 564; on 800 x 600 the width becomes
        // 792 as well.
        const QRect client = ImportPreviewDialog::FittedGeometry(c.available, frame, {1000, 600});
        EXPECT_EQ(client.size(), c.expected);
        // The size alone is not enough: with a panel at the top or a second screen to the right,
        // the area does not start at 0, 0. The frame is added back, because the returned rectangle
        // covers the inside only.
        EXPECT_TRUE(c.available.contains(client.marginsAdded(frame)))
            << client.marginsAdded(frame).x() << "," << client.marginsAdded(frame).y();
    }
}

TEST_F(ImportPreviewTest, TheDialogFitsASmallScreenWithItsButtonsInSight) {
    // A table full but for one slot: the list of rows that do not fit shows too.
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        table.SetSlotNumber(p, "1");
    }
    // Slot 7 has no description from SetUp either, so clearing its number makes it the single free
    // one. Of the 300 rows 299 then find no place.
    table.SetSlotNumber(7, "");
    std::vector<SourceRow> rows;
    for (int i = 0; i < 300; ++i) {
        rows.push_back({"Osoba " + std::to_string(i),
                        "600100" + std::to_string(100 + i),
                        {},
                        "",
                        static_cast<std::size_t>(i)});
    }
    Open(VCard(rows));
    ASSERT_TRUE(dialog->NotFitting->isVisible());
    QApplication::processEvents();
    // The screen it opened on (800 x 600 on the offscreen platform), and a
    // 1024 x 600 one with a panel, the frame of a window manager counted.
    const QRect panelled = ImportPreviewDialog::FittedGeometry(
        QRect(0, 0, 1024, 572), QMargins(4, 32, 4, 4), dialog->size());
    // The screen as it opened comes first, since the second pass gives the dialog a new geometry.
    for (const QRect& available : {dialog->screen()->availableGeometry(), panelled}) {
        SCOPED_TRACE(available.height());
        if (available == panelled) {
            dialog->setGeometry(panelled);
            QApplication::processEvents();
            // Qt enlarges a window that is set below its least size, so equality here shows that
            // the dialog can really become this small.
            EXPECT_EQ(dialog->geometry(), panelled) << "its least size is larger";
        } else {
            EXPECT_TRUE(available.contains(dialog->frameGeometry()));
        }
        for (QAbstractButton* button : dialog->Buttons->buttons()) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_TRUE(button->isVisible());
            // A button's own position is relative to its parent, so it is mapped into the dialog
            // before being compared with the dialog's rectangle. A visible button can still lie
            // outside it.
            const QRect shown(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(shown));
        }
    }
    // The notes can be widened: the columns are the user's to resize.
    EXPECT_EQ(dialog->Rows->horizontalHeader()->sectionResizeMode(Column::Flags),
              QHeaderView::Interactive);
}

TEST_F(ImportPreviewTest, TheNotesAndTheFilesTextAreWrappedInRowsTallEnoughForThem) {
    // Two long rows: one in sight at once, one far down that the user
    // scrolls to, as only the rows in sight are measured.
    const SourceRow longRow{
        "Przedsiębiorstwo Usług Komunalnych i Mieszkaniowych w Ωmedze Wielkopolskiej",
        "600-ABC-200 wew. 12",
        {}};
    // The first long row has index 1 and the second comes last, after 500 short ones. With the row
    // before them that makes 503 rows, so the last index is 502.
    std::vector<SourceRow> rows = {{"Jan", "112", {}}, longRow};
    for (int i = 0; i < 500; ++i) {
        rows.push_back({"Osoba " + std::to_string(i), std::to_string(600100000 + i), {}});
    }
    rows.push_back(longRow);
    Open(VCard(rows));
    QApplication::processEvents();
    const QFontMetrics metrics(dialog->Rows->font());
    const QAbstractItemModel* model = dialog->Rows->model();
    for (const int row : {1, model->rowCount() - 1}) {
        SCOPED_TRACE(row);
        // The far row gets its height only after it has come into sight and the events have been
        // handled; measured earlier it could still have the height of a short row.
        dialog->Rows->scrollTo(model->index(row, 0));
        QApplication::processEvents();
        for (const Column column : {Column::Flags, Column::FromFile}) {
            SCOPED_TRACE(static_cast<int>(column));
            const QString text = Cell(row, column);
            // The text is laid out at the column's present width, in a box so tall that its height
            // never limits the result.
            const QRect wrapped = metrics.boundingRect(
                QRect(0, 0, dialog->Rows->columnWidth(column), 10000), Qt::TextWordWrap, text);
            // Guards the test itself: if the text fitted on one line at this width and font, the
            // height checks below would pass without any wrapping.
            ASSERT_GE(wrapped.height(), 2 * metrics.lineSpacing()) << text.toStdString();
            EXPECT_GE(dialog->Rows->rowHeight(row), wrapped.height());
            EXPECT_GE(dialog->Rows->visualRect(model->index(row, column)).height(),
                      wrapped.height());
        }
    }
    // A row of short texts keeps one line.
    EXPECT_LT(dialog->Rows->rowHeight(0), 2 * metrics.lineSpacing());
}

TEST_F(ImportPreviewTest, AChosenPositionOrTheWholeTableAndTheRowsThatDoNotFit) {
    Open(VCard({{"Jan", "112", {}}, {"Ewa", "600100201", {}}, {"Olek", "600100202", {}}}));
    dialog->FromPosition->setValue(126);
    // Slot 127 is the last one, so from 126 two rows fit and the third is listed as left over.
    EXPECT_EQ(Positions(), (std::vector<QString>{QStringLiteral("126"), QStringLiteral("127"),
                                                 QStringLiteral("brak miejsca")}));
    EXPECT_TRUE(dialog->NotFitting->isVisibleTo(dialog.get()));
    ASSERT_EQ(dialog->NotFitting->count(), 1);
    EXPECT_EQ(dialog->NotFitting->item(0)->text(), QStringLiteral("Olek  600100202"));
    EXPECT_TRUE(dialog->Summary->text().contains(QString::fromUtf8("nie zmieści się: 1")));

    QTest::mouseClick(dialog->ReplaceTable, Qt::LeftButton);
    EXPECT_TRUE(dialog->ReplaceTable->isChecked());
    EXPECT_FALSE(dialog->FromPosition->isEnabled());
    // Replacing the table starts at 0 and ignores which slots were taken, so 0 and 1 are used
    // although SetUp filled them. All three rows now fit.
    EXPECT_EQ(Positions(), (std::vector<QString>{QStringLiteral("0"), QStringLiteral("1"),
                                                 QStringLiteral("2")}));
    EXPECT_FALSE(dialog->NotFitting->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->Summary->text().contains(
        QString::fromUtf8("Dotychczasowa zawartość tabeli zostanie usunięta.")));

    PhoneBookTable stored = table;
    dialog->Plan().Apply(stored);
    EXPECT_EQ(stored.GetSlotDescription(2), "Olek");
    // Slot 4 held a description and gets no row, so it must come out empty. The next check finds
    // its label, in row 5, marked as changed: clearing a slot counts as a change too.
    EXPECT_EQ(stored.GetSlotDescription(4), "");
    EXPECT_EQ(stored.Cell(5, 0), PhoneBookTable::ChangedLabel(4));
}

TEST_F(ImportPreviewTest, ACsvOfNoKnownKindTakesTheColumnsTheUserPicks) {
    ImportSource source;
    source.format = SourceFormat::OtherCsv;
    source.columnNames = {"Nazwisko", "Uwagi", "Komórka"};
    source.records = {{"Nowak", "szef", "600 700 800"}, {"Wiśniewska", "", "601-701-801"}};
    source.firstLineIsHeader = true;
    // Columns count from 0 and -1 means none chosen. The rows are built below with the same two
    // values, so the source agrees with itself when the dialog opens.
    source.descriptionColumn = -1;
    source.numberColumn = 2;
    source.rows = contacts::RowsFromColumns(source, -1, 2);
    Open(std::move(source));

    EXPECT_TRUE(dialog->DescriptionColumn->isVisibleTo(dialog.get()));
    // The user sees columns counted from 1, so column 2 reads "3: Komórka".
    EXPECT_EQ(dialog->NumberColumn->currentText(), QString::fromUtf8("3: Komórka"));
    EXPECT_EQ(Positions(), (std::vector<QString>{QStringLiteral("nie do zapisu"),
                                                 QStringLiteral("nie do zapisu")}));
    EXPECT_EQ(Cell(0, Column::Flags), QStringLiteral("brak opisu"));
    EXPECT_FALSE(dialog->ImportButton()->isEnabled());

    dialog->FromPosition->setValue(10);
    // The entry is found by the column number stored with it, not by its place in the list, so an
    // entry without a column may stand before the real ones.
    dialog->DescriptionColumn->setCurrentIndex(dialog->DescriptionColumn->findData(0));
    // The rows are built anew from the chosen columns, while the start position set before that
    // choice is kept.
    EXPECT_EQ(Positions(), (std::vector<QString>{QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_EQ(Cell(1, Column::Description), QString::fromUtf8("Wiśniewska"));
    EXPECT_EQ(Cell(1, Column::Number), QStringLiteral("601701801"));
    EXPECT_TRUE(dialog->ImportButton()->isEnabled());
}

TEST_F(ImportPreviewTest, AFullTablePlacesNothingUntilTheWholeTableIsReplaced) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        // A description alone is enough for a slot to count as taken; most slots here have no
        // number.
        table.SetSlotDescription(p, "x");
    }
    Open(VCard({{"Jan", "600100200", {}}}));
    // With no free slot to offer, the start falls back to 0.
    EXPECT_EQ(dialog->FromPosition->value(), 0);
    EXPECT_EQ(Positions(), std::vector<QString>{QStringLiteral("brak miejsca")});
    EXPECT_FALSE(dialog->ImportButton()->isEnabled());
    dialog->ReplaceTable->setChecked(true);
    EXPECT_EQ(Positions(), std::vector<QString>{QStringLiteral("0")});
    EXPECT_TRUE(dialog->ImportButton()->isEnabled());
}

TEST_F(ImportPreviewTest, TheFilesTextInATooltipShowsAsWrittenNeverAsMarkup) {
    // A tooltip takes a text that looks like markup for markup: a name in a
    // file must not turn bold, hide, or make Qt read an image off the disk.
    const char* const names[] = {"<b>Jan</b>", "<img src=\"/dev/zero\">Ewa", "Tom &amp; Jerry",
                                 "Anna Nowak"};
    std::vector<SourceRow> rows;
    for (const char* name : names) {
        rows.push_back({name, "600 100 200", {}});
    }
    Open(VCard(rows));
    const QAbstractItemModel* model = dialog->Rows->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString tip =
            model->data(model->index(row, Column::FromFile), Qt::ToolTipRole).toString();
        // As QToolTip shows it.
        QTextDocument shown;
        // The tooltip may arrive as plain text or as escaped markup. The test chooses as Qt does
        // and compares only what the user ends up reading, so either form passes if the name shows
        // unchanged.
        if (Qt::mightBeRichText(tip)) {
            shown.setHtml(tip);
        } else {
            shown.setPlainText(tip);
        }
        // The tags and the "&amp;" must appear letter for letter, followed by two spaces and the
        // number as written in the file.
        EXPECT_EQ(shown.toPlainText(), QString::fromUtf8(names[row]) + "  600 100 200") << row;
    }
}

}  // namespace
