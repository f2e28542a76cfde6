// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>
#include <QStandardPaths>
#include <QString>
#include <string>

// The checks that press keys and click as a desktop does, through xdotool
// and the window manager (tests/app/under_window_manager.sh): why one cannot
// run here, or empty where it can. `xdotool` gets the program's path.
inline std::string WhyNoDesktopForXdotool(QString& xdotool) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return "needs an X display with a window manager, not " +
               QGuiApplication::platformName().toStdString();
    }
    xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return xdotool.isEmpty() ? "needs xdotool" : "";
}
