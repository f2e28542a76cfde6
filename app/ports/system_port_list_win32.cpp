// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ports/system_port_list.h"

namespace app {

// The device floor's own list: Qt Serial Port is not built for Windows here.
device::PortList& SystemPortList() {
    return device::SystemPortList();
}

}  // namespace app
