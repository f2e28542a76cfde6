// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_paths.h"

#include <sys/stat.h>

namespace device {

namespace {

struct BuiltInPort {
    const char* name;
    const char* device;
};
constexpr BuiltInPort kBuiltInPorts[] = {
    {"COM1", "ttyS0"},
    {"COM2", "ttyS1"},
    {"COM3", "ttyS2"},
};

}  // namespace

std::string SystemDeviceFolder() {
    return "/dev";
}

std::string PortPath(const std::string& deviceFolder, const std::string& portName) {
    const std::string named = deviceFolder + "/" + portName;
    // The link itself decides, even when what it points to has gone: opening
    // it then fails, rather than reaching a different port of the same name.
    struct stat link;
    if (::lstat(named.c_str(), &link) == 0) {
        return named;
    }
    for (const BuiltInPort& port : kBuiltInPorts) {
        if (portName == port.name) {
            return deviceFolder + "/" + port.device;
        }
    }
    return named;
}

}  // namespace device
