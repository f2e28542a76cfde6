#pragma once

#include <string>

#include "phonebook/message_boxes.h"

namespace app {

using phonebook::MessageBoxes;

// The message boxes as the user sees them: QMessageBox dialogs built at the
// moment they are shown, modal for the whole program and centred on the
// screen. Timers keep ticking while a box is open.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(std::string applicationTitle);

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowException(const std::string& text) override;

private:
    std::string m_applicationTitle;
};

}  // namespace app
