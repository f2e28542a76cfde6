// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>

#include "app/exception_box.h"
#include "app/form1.h"
#include "app/hint_style.h"
#include "app/program_application.h"
#include "app/qt_message_boxes.h"
#include "app/running_copy_mark.h"

int main(int argc, char** argv) {
    const app::RunningCopyMark runningCopy;
    app::ProgramApplication application(argc, argv);
    application.setStyle(new app::HintStyle);
    app::QtMessageBoxes boxes(app::ApplicationTitle(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString()));
    application.SetMessageBoxes(&boxes);

    app::TForm1 Form1(boxes);
    // The boxes belong to the window, which the window manager keeps them with.
    boxes.SetWindow(&Form1);
    Form1.show();
    Form1.activateWindow();
    application.exec();
    return 0;
}
