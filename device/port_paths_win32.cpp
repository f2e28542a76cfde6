// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_paths.h"

namespace device {

std::string SystemDeviceFolder() {
    return "\\\\.\\";
}

std::string PortPath(const std::string& deviceFolder, const std::string& portName) {
    return deviceFolder + portName;
}

}  // namespace device
