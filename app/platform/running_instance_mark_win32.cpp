// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/running_instance_mark.h"

#include <windows.h>

namespace app {

// A second instance opens the same mutex; an instance of another user, who
// may not open the first user's mutex, gets none, while the first one's
// still marks the computer. Either way the program runs on.
RunningInstanceMark::RunningInstanceMark()
    : m_handle(::CreateMutexW(nullptr, FALSE, L"Global\\programator-running")) {}

RunningInstanceMark::~RunningInstanceMark() {
    if (m_handle != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
    }
}

}  // namespace app
