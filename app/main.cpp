// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>

#include "app/common/hint_style.h"
#include "app/common/program_application.h"
#include "app/common/qt_message_boxes.h"
#include "app/common/run_handler.h"
#include "app/platform/running_instance_mark.h"
#include "app/platform/started_maximised.h"
#include "app/platform/taskbar_entry.h"
#include "app/platform/taskbar_progress.h"
#include "app/window/form1.h"

int main(int argc, char** argv) {
    const app::RunningInstanceMark runningInstance;
    app::ProgramApplication application(argc, argv);
    app::InstallQtTranslations(application);
#ifdef Q_OS_WIN
    // Windows' classic controls on every Windows: on Windows 11 Qt would
    // otherwise draw its Windows 11 look.
    application.setStyle(new app::HintStyle(QStringLiteral("windowsvista")));
#else
    application.setStyle(new app::HintStyle);
#endif
    const std::string title = app::ApplicationTitle(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString());
    app::QtMessageBoxes boxes(title);
    application.SetMessageBoxes(&boxes);

    app::TForm1 Form1(boxes);
    // The boxes belong to the window, which the window manager keeps them with.
    boxes.SetWindow(&Form1);
    // A shortcut set to run maximised opens the window maximised.
    if (app::StartedMaximised()) {
        Form1.showMaximized();
    } else {
        Form1.show();
    }
    // The entry's close ends the program, also during a run; the entry
    // shows the run's progress.
    const app::TaskbarEntry taskbar(Form1, QString::fromStdString(title),
                                    [&Form1] { Form1.EndProgram(); });
    Form1.SetTaskbarProgress(app::SystemTaskbarProgress(taskbar.EntryWindow()));
    Form1.activateWindow();
    application.exec();
    return 0;
}
