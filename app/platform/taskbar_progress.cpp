// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/taskbar_progress.h"

#include "phonebook/phone_book_table.h"

namespace app {

// Passes a run's events on to the task-bar display, with m_shown set from Started to Ended so that
// events outside a run are dropped; a display that draws nothing fills in for a null one, so
// m_progress can be called unchecked.
RunOnTaskbar::RunOnTaskbar() : m_progress(std::make_unique<NoTaskbarProgress>()) {}

void RunOnTaskbar::SetProgress(std::unique_ptr<TaskbarProgress> progress) {
    // The old display's bar is taken down before the display goes; the new one shows nothing until
    // the next Started.
    if (m_shown) {
        m_progress->End();
        m_shown = false;
    }
    m_progress = progress != nullptr ? std::move(progress) : std::make_unique<NoTaskbarProgress>();
}

void RunOnTaskbar::Started() {
    m_shown = true;
    m_failed = false;
    m_progress->Start();
}

void RunOnTaskbar::Sent(int sent) {
    if (m_shown) {
        m_progress->SetValue(sent, phonebook::PhoneBookTable::SlotCount);
    }
}

void RunOnTaskbar::Failed() {
    if (m_shown && !m_failed) {
        m_failed = true;
        m_progress->ShowError();
    }
}

void RunOnTaskbar::Ended() {
    if (m_shown) {
        m_shown = false;
        m_progress->End();
    }
}

}  // namespace app
