// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the window's test programs: Qt comes up on the offscreen
// platform, so the widget tests need no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "support/temporary_directory.h"

#ifndef _WIN32
#include "support/pseudo_terminal_port.h"
#endif

int main(int argc, char** argv) {
    // The widget tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The copies of dane.dat that the window keeps at every save go into a
    // data folder of the test program's own, never into the user's.
    const std::string dataFolder = MakeEmptyFolder("programator-data");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataFolder));
    qputenv("LOCALAPPDATA", QByteArray::fromStdString(dataFolder));
    QApplication application(argc, argv);
#ifndef _WIN32
    PseudoTerminalPort::EventRunner() = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder, ignored);
    return result;
}
