// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace app {

class MessageBoxes;

// The application object. Every handler of the window catches its own
// exceptions; should one still come through from Qt's event delivery, it is
// shown in the exception box here instead of ending the program.
class ProgramApplication : public QApplication {
public:
    ProgramApplication(int& argc, char** argv);

    void SetMessageBoxes(MessageBoxes* boxes) { m_boxes = boxes; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageBoxes* m_boxes = nullptr;
};

}  // namespace app
