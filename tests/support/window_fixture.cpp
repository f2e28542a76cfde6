#include "support/window_fixture.h"

#include <filesystem>

#include "device/serial_layer.h"
#include "support/pseudo_terminal_port.h"

std::unique_ptr<TForm1> MakeTestWindow(RecordingMessageBoxes& boxes) {
    return MakeTestWindow(boxes, SystemSerialLayer());
}

std::unique_ptr<TForm1> MakeTestWindow(RecordingMessageBoxes& boxes, SerialLayer& serial) {
    const std::string devices = MakeEmptyFolder("programator-ports");
    auto window = std::make_unique<TForm1>(boxes, serial, devices);
    QObject::connect(window.get(), &QObject::destroyed, [devices] {
        std::error_code ignored;
        std::filesystem::remove_all(devices, ignored);
    });
    return window;
}
