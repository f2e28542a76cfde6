// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/shown_window_test.h"

#include <QApplication>
#include <QTest>

#include "support/window_fixture.h"

// Shows and activates a new test window, then waits for it to become active, failing fatally
// otherwise.
void ShownWindowTest::SetUp() {
    window = MakeTestWindow(boxes);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}
