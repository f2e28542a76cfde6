#pragma once

#include <memory>

#include "app/form1.h"
#include "support/recording_message_boxes.h"

// A main window for tests, whose boxes are recorded. Its serial ports never
// lead to a real device: whatever port a test makes it open is a path inside
// a test folder, where nothing exists unless the test puts it there.
std::unique_ptr<TForm1> MakeTestWindow(RecordingMessageBoxes& boxes);
