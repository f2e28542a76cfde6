// SPDX-License-Identifier: GPL-3.0-or-later
// The exception box: its title from the program file, its text, and the
// handler wrapper that brings every exception to it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/common/run_handler.h"
#include "support/recording_message_boxes.h"

namespace {

using namespace app;

// Feeds program paths and messages to ApplicationTitle and ExceptionBoxText and compares the exact
// strings that come back, then passes handlers to RunHandler and looks at what reached the message
// boxes. The text functions are driven by tables of cases, and RecordingMessageBoxes keeps the
// boxes as data, so the wrapper's effect can be read after it returns.
TEST(ExceptionBoxTest, ApplicationTitleFromTheProgramFile) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"ABC.EXE", "Abc"},
        {"ab.cd.exe", "ab"},
        {"/usr/bin/programator", "programator"},
        {"./build/PROGRAMATOR", "Programator"},
        {"/opt/x.y/Tool", "Tool"},
        // The file name is UTF-8: the letters beyond ASCII are lowered too.
        {"ŁÓDŹ.EXE", "Łódź"},
        {"/home/ŻÓŁW/ZAŻÓŁĆ.GĘŚLĄ", "Zażółć"},
        {"ÉCOLE", "École"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since the loop reports the same line for every case.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ApplicationTitle(c.path), c.title);
    }
}

// The last character decides: letters, digits, ':' and '?' come after '.' in ASCII and get a
// period, while '!', ')', '-' and the space come before it and do not. So "Why?" gives "Why?." but
// "Stop!" stays.
TEST(ExceptionBoxTest, PeriodIsAppendedAfterCharactersBeyondThePeriod) {
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"File not found", "File not found."},
        {"I/O error 28", "I/O error 28."},
        {"Done.", "Done."},
        {"Why?", "Why?."},
        {"Look:", "Look:."},
        {"Stop!", "Stop!"},
        {"(x)", "(x)"},
        {"trailing ", "trailing "},
        {"", ""},
        {"dash-", "dash-"},
        {"Zamknięte ł", "Zamknięte ł."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ExceptionBoxText(c.message), c.text);
    }
}

TEST(ExceptionBoxTest, RunHandlerShowsTheExceptionAndSkipsTheRest) {
    RecordingMessageBoxes boxes;
    bool before = false;
    bool after = false;
    RunHandler(boxes, [&] {
        before = true;
        throw std::runtime_error("File not found");
        after = true;
    });
    // An int carries no message text, so the box falls back to "Unknown exception."
    RunHandler(boxes, [] { throw 42; });
    RunHandler(boxes, [] {});
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    // Two boxes for three runs: the handler that returns normally adds none.
    EXPECT_EQ(boxes.shown, (std::vector<RecordingMessageBoxes::Shown>{
                               {RecordingMessageBoxes::Kind::Exception, "File not found."},
                               {RecordingMessageBoxes::Kind::Exception, "Unknown exception."}}));
}

}  // namespace
