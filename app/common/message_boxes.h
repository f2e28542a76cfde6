// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace app {

// The program's three kinds of modal message box. Each call returns when the
// user has closed the box. Texts are UTF-8; "\n" starts a new line.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Title "Error", the stop icon, one "OK" button.
    virtual void ShowError(const std::string& text) = 0;
    // The same box with `details` behind its "Show Details..." button: what
    // went wrong and what to do, for those who ask for it. Without details
    // it is ShowError.
    virtual void ShowErrorWithDetails(const std::string& text, const std::string& details) {
        (void)details;
        ShowError(text);
    }
    // Title "Information", the information icon, one "OK" button.
    virtual void ShowInformation(const std::string& text) = 0;
    // The boxes of what the program does beyond the window's own handlers
    // (the import and the exports, print, the copies, the worksheet's
    // actions, the help): the same boxes, titled in Polish like every other
    // text of those actions, "Błąd" and "Informacja".
    virtual void ShowActionError(const std::string& text) = 0;
    virtual void ShowActionInformation(const std::string& text) = 0;
    // The box for an exception that left a handler: the application title,
    // the stop icon, one "OK" button. The text is shown as given.
    virtual void ShowException(const std::string& text) = 0;
};

}  // namespace app
