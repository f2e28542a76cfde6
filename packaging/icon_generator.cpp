// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as the PNG files of the hicolor icon theme, from
// the same drawing as the window's icon, so that the menu entry and the
// window show one picture:
//
//     programator_icon_generator OUTPUT_DIR NAME SIZE...
//
// writes OUTPUT_DIR/hicolor/SIZExSIZE/apps/NAME.png for every SIZE. It runs
// at build time, where there may be no display.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QTextStream>

#include "app/common/artwork.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream errors(stderr);

    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        errors << "usage: " << arguments.value(0) << " OUTPUT_DIR NAME SIZE...\n";
        return 2;
    }
    const QString outputDir = arguments[1];
    const QString name = arguments[2];
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments[i].toInt(&ok);
        if (!ok || size <= 0) {
            errors << "not an icon size: " << arguments[i] << "\n";
            return 2;
        }
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(outputDir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !app::DrawProgramIcon(size).save(file, "PNG")) {
            errors << "cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
