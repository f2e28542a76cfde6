// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "app/window/form1.h"
#include "support/recording_message_boxes.h"

namespace device {
class SerialLayer;
}

// A main window for tests, whose boxes are recorded. Its serial ports never
// lead to a real device: whatever port a test makes it open is a path inside
// a test folder, where nothing exists unless the test puts it there
// (window->Programming().DeviceFolder() names it). The folder goes with the
// window.
std::unique_ptr<app::TForm1> MakeTestWindow(RecordingMessageBoxes& boxes);
// The same, with its ports opened through `serial` (a recording fake, say).
std::unique_ptr<app::TForm1> MakeTestWindow(RecordingMessageBoxes& boxes,
                                            device::SerialLayer& serial);
