// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// Whether the program was started with the request to show its window
// maximised, as a Windows shortcut set to run maximised starts it. Windows
// applies that request to a program's first ShowWindow by itself; not every
// system that runs Windows programs does (wine does not), so the program
// reads it. Elsewhere there is no such request: false.
bool StartedMaximised();

}  // namespace app
