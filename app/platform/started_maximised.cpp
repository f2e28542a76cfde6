// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/started_maximised.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace app {

// Reads the show request from the process's startup information on Windows; other builds have none
// to read.
bool StartedMaximised() {
#ifdef _WIN32
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    // wShowWindow counts only when the flag is set.
    return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 &&
           (startup.wShowWindow == SW_SHOWMAXIMIZED || startup.wShowWindow == SW_MAXIMIZE);
#else
    return false;
#endif
}

}  // namespace app
