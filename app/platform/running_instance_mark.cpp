// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/running_instance_mark.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace app {

#ifdef _WIN32
// A second copy opens the same mutex; a copy of another user, who may not
// open the first user's mutex, gets none, while the first one's still marks
// the computer. Either way the program runs on.
RunningInstanceMark::RunningInstanceMark()
    : m_handle(::CreateMutexW(nullptr, FALSE, L"Global\\programator-running")) {}

RunningInstanceMark::~RunningInstanceMark() {
    if (m_handle != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
    }
}
#else
RunningInstanceMark::RunningInstanceMark() = default;
RunningInstanceMark::~RunningInstanceMark() = default;
#endif

}  // namespace app
