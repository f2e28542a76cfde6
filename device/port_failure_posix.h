// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "device/port_failure.h"

namespace device {

// Where the kernel lists the terminals that are its console.
inline constexpr char SystemConsoleList[] = "/sys/class/tty/console/active";

// Fills what a port that the user may not open says about the groups: the
// group that owns the device at `path`, whether that group may read and
// write it, and whether the device is the system's console (/dev/console, a
// virtual terminal /dev/ttyN, or a terminal that `consoleList` names).
// Nothing is opened but the list. POSIX systems only.
void AddPermissionFacts(PortFailure& failure, const std::string& path,
                        const std::string& consoleList = SystemConsoleList);

}  // namespace device
