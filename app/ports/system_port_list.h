// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/port_list.h"

namespace app {

// The serial ports the system has now, for the port chooser: Qt Serial
// Port's list on Linux, the device floor's own on Windows.
device::PortList& SystemPortList();

}  // namespace app
