// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/started_maximised.h"

#include <windows.h>

namespace app {

// Asks Windows for the startup information this process was created with; no window is needed.
bool StartedMaximised() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    // Both SW_ names equal 3.
    return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 &&
           (startup.wShowWindow == SW_SHOWMAXIMIZED || startup.wShowWindow == SW_MAXIMIZE);
}

}  // namespace app
