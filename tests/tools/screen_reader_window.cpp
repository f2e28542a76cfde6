// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window with the serial ports of a folder of its own, for
// scripts/screen-reader-check.sh, which listens to it with a screen reader:
// COM1 is whatever the folder's COM1 leads to (a pseudo terminal there), so
// a programming run can be heard from its start to its end without any
// serial device of the machine. It reads and writes dane.dat in the current
// folder, as the program does, and shows the run's progress on the task bar
// as the program does (the launcher entry on the session bus).
//
//   screen_reader_window <folder of COM1> [interval of Timer1 in ms]
#include <sys/stat.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/common/hint_style.h"
#include "app/common/program_application.h"
#include "app/common/qt_message_boxes.h"
#include "app/common/run_handler.h"
#include "app/platform/taskbar_progress.h"
#include "app/window/form1.h"
#include "device/serial_layer_posix.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: screen_reader_window <folder of COM1> [interval in ms]\n");
        return 2;
    }
    const std::string devices = argv[1];
    app::ProgramApplication application(argc, argv);
    application.setStyle(new app::HintStyle);
    app::QtMessageBoxes boxes(app::ApplicationTitle("programator"));
    application.SetMessageBoxes(&boxes);
    // The pseudo terminal's other side is open in socat, which the serial
    // layer would take for another program holding the port: it looks for
    // holders in an empty process folder instead.
    const std::string noProcesses = devices + "/no-processes";
    mkdir(noProcesses.c_str(), 0700);
    device::TermiosSerialLayer serial(device::WriteTimeoutMs, devices, noProcesses);
    app::TForm1 Form1(boxes, serial, devices);
    boxes.SetWindow(&Form1);
    if (argc == 3) {
        Form1.Timer1->setInterval(std::atoi(argv[2]));
    }
    Form1.show();
    Form1.SetTaskbarProgress(app::SystemTaskbarProgress(Form1.winId()));
    Form1.activateWindow();
    application.exec();
    return 0;
}
