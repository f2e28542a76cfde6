// SPDX-License-Identifier: GPL-3.0-or-later
// Line breaks and 0x1A never reach a slot: the data file could not keep
// them, and every later slot would move at the next load.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/common/single_line_validator.h"
#include "app/window/form1.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace phonebook;
using namespace storage;
using namespace app;

// Checks that text entered in an edit box is brought onto one line before it can reach a slot. The
// validator is called directly first, then through the window, where a paste goes into the table,
// out to the data file and back into a second table.
TEST(SingleLineValidatorTest, ThePositionInTheBoxStaysAfterWhatWasInserted) {
    SingleLineValidator validator;
    QString text = QStringLiteral("ab\r\ncd|ef");
    // The line break at indexes 2 and 3 becomes one blank, so the text after it moves left by one
    // and position 7 becomes 6.
    int position = 7;  // after "|"
    EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
    EXPECT_EQ(text, QStringLiteral("ab cd|ef"));
    EXPECT_EQ(position, 6);
}

TEST(SingleLineValidatorTest, APastedAddressIsStoredOnOneLineAndEverySlotSurvivesTheFile) {
    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    auto window = MakeTestWindow(boxes);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    boxes.shown.clear();
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        window->Table().SetSlotDescription(p, "Opis" + std::to_string(p));
        window->Table().SetSlotNumber(p, std::to_string(100 + p));
    }

    window->Edit1->setText(QStringLiteral("3"));
    QApplication::clipboard()->setText(QString::fromUtf8("Jan\r\nKowal\x1A"));
    window->Edit2->setFocus();
    window->Edit2->paste();
    window->Edit3->insert(QStringLiteral("12\n"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("Jan Kowal"));
    EXPECT_EQ(window->Edit3->text(), QStringLiteral("12 "));
    QTest::keyClick(window->Edit2, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window->Table().GetSlotDescription(3), "Jan Kowal");
    EXPECT_EQ(window->Table().GetSlotNumber(3), "12");

    window->Button3->click();
    PhoneBookTable loaded;
    LoadTable(loaded);
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(loaded.GetSlotDescription(p), window->Table().GetSlotDescription(p));
        EXPECT_EQ(loaded.GetSlotNumber(p), window->Table().GetSlotNumber(p));
    }
}

}  // namespace
