// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <string>

#include "app/common/message_boxes.h"

class QWidget;

namespace app {

// The message boxes as the user sees them: QMessageBox dialogs built at the
// moment they are shown, modal for the whole program and centred on the
// screen. Timers keep ticking while a box is open.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(std::string applicationTitle);

    // The program's window, which the boxes belong to: the window manager
    // keeps them with it, so that a box is minimised and restored together
    // with the window, and never left hidden behind a window that waits for it.
    void SetWindow(QWidget* window) { m_window = window; }

    void ShowError(const std::string& text) override;
    void ShowErrorWithDetails(const std::string& text, const std::string& details) override;
    void ShowInformation(const std::string& text) override;
    void ShowActionError(const std::string& text) override;
    void ShowActionInformation(const std::string& text) override;
    void ShowException(const std::string& text) override;

private:
    std::string m_applicationTitle;
    QPointer<QWidget> m_window;
};

}  // namespace app
