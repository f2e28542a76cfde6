// SPDX-License-Identifier: GPL-3.0-or-later
// The crossing of the program's Windows-1250 texts to Qt and back, and
// names shown as captions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeySequence>
#include <QPushButton>
#include <string>

#include "app/common/qt_text.h"

namespace {

using namespace app;

TEST(QtTextTest, EveryByteSurvivesTheWayToQtAndBack) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    const QString shown = ToQString(all);
    EXPECT_EQ(shown.size(), 256);
    EXPECT_EQ(FromQString(shown), all);
}

// A button reads as the name it was given, and takes no key from it: what
// the button shows, as Qt tells screen readers, and its accelerator.
TEST(QtTextTest, ANameMadeACaptionIsShownAsItIsAndMakesNoAccelerator) {
    for (const char* name : {"x&p", "y&z", "a&&b", "&", "&&", "Tom&Jerry.vcf", "COM1", ""}) {
        SCOPED_TRACE(name);
        QPushButton button(LiteralCaption(QString::fromUtf8(name)));
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&button);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(QAccessible::Name), QString::fromUtf8(name));
        EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
        ASSERT_NE(shown->actionInterface(), nullptr);
        EXPECT_EQ(shown->actionInterface()
                      ->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                      .join(QString()),
                  QString());
    }
}

}  // namespace

// A file's name with a tab in the menu's undo entry would start the entry's
// column of keys; a line break, a second line.
TEST(QtTextTest, ANameMadeACaptionKeepsToItsLineAndColumn) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"lista\t1.vcf", "lista\\t1.vcf"},
        {"a\nb&c.csv", "a\\nb&&c.csv"},
        {"Łódź.vcf", "Łódź.vcf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(LiteralCaption(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown));
    }
}
