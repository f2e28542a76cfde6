// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the window's test programs: Qt comes up on the offscreen
// platform, so the widget tests need no display.
#include <gtest/gtest.h>

#include <QApplication>

#ifndef _WIN32
#include "support/pseudo_terminal_port.h"
#endif

int main(int argc, char** argv) {
    // The widget tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
#ifndef _WIN32
    PseudoTerminalPort::EventRunner() = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
