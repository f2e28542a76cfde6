#include "support/window_fixture.h"

std::unique_ptr<TForm1> MakeTestWindow(RecordingMessageBoxes& boxes) {
    return std::make_unique<TForm1>(boxes);
}
