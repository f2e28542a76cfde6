// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_application.h"

#include "app/exception_box.h"
#include "app/message_boxes.h"

namespace app {

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    // Until SetMessageBoxes has been called, an exception passes through here uncaught.
    if (m_boxes == nullptr) {
        return QApplication::notify(receiver, event);
    }
    // When the delivery throws, result is never assigned and the event is reported as false.
    RunHandler(*m_boxes, [&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace app
