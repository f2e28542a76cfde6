// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/window/form1.h"
#include "support/recording_message_boxes.h"
#include "support/temporary_directory.h"

// Tests of the main window as the user meets it: the test window
// (MakeTestWindow) in a fresh current folder, shown and activated, its boxes
// recorded. A test's own SetUp calls this one first, inside
// ASSERT_NO_FATAL_FAILURE, and stops where the window did not become active.
class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override;

    TemporaryDirectory folder;  // before the window: its activation looks for "dane.dat" here
    RecordingMessageBoxes boxes;
    std::unique_ptr<app::TForm1> window;
};
