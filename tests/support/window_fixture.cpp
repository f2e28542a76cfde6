// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/window_fixture.h"

#include <filesystem>

#include "device/serial_layer.h"
#include "support/temporary_directory.h"

std::unique_ptr<app::TForm1> MakeTestWindow(RecordingMessageBoxes& boxes) {
    return MakeTestWindow(boxes, device::SystemSerialLayer());
}

std::unique_ptr<app::TForm1> MakeTestWindow(RecordingMessageBoxes& boxes,
                                            device::SerialLayer& serial) {
    const std::string devices = MakeEmptyFolder("programator-ports");
    auto window = std::make_unique<app::TForm1>(boxes, serial, devices);
    // Qt emits destroyed from ~QObject, after the form's own destructor has run, so the folder
    // outlives the form's members. The path is captured by copy because the local ends with this
    // function; the error_code overload reports failures without throwing.
    QObject::connect(window.get(), &QObject::destroyed, [devices] {
        std::error_code ignored;
        std::filesystem::remove_all(devices, ignored);
    });
    return window;
}
