// SPDX-License-Identifier: GPL-3.0-or-later
// The crossing of the program's Windows-1250 texts to Qt and back.
#include <gtest/gtest.h>

#include <string>

#include "app/qt_text.h"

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

}  // namespace
