// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "app/common/message_boxes.h"

namespace app {

// The title of the exception box: the program file's name without its
// folder, cut at its first ".", every character after the first in lower
// case ("ABC.EXE" gives "Abc", "ab.cd.exe" gives "ab").
std::string ApplicationTitle(const std::string& programFilePath);

// The text of the exception box: the message, with a "." appended when the
// message is not empty and its last character comes after "." in the code
// page (a letter, a digit, ":" or "?", but not ".", "!", ")" or a blank).
std::string ExceptionBoxText(const std::string& message);

// Runs one event handler. An exception that leaves it goes to the exception
// box, and the rest of the handler is skipped; nothing reaches the event loop.
template <typename Handler>
void RunHandler(MessageBoxes& boxes, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        boxes.ShowException(ExceptionBoxText(error.what()));
    } catch (...) {
        boxes.ShowException(ExceptionBoxText("Unknown exception"));
    }
}

}  // namespace app
