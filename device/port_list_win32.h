// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "device/port_list.h"

namespace device {

// A device of the ports' device class, as its driver registered it. Texts are
// UTF-8; what the driver does not say is empty.
struct PortsClassDevice {
    // Its PortName: "COM7", or "LPT1" for a printer port.
    std::string portName;
    // The device's description: "USB-SERIAL CH340", "Port komunikacyjny".
    std::string description;
    // The bus driver that found it: "USB", "FTDIBUS", "ACPI".
    std::string enumerator;
    // Its hardware ids, most specific first: "USB\VID_1A86&PID_7523&REV_0264".
    std::vector<std::string> hardwareIds;
};

// Where Windows keeps its serial ports, read anew at every call.
class WindowsPortSources {
public:
    virtual ~WindowsPortSources() = default;
    // The text values of the serial ports' registry map
    // (HARDWARE\DEVICEMAP\SERIALCOMM), which every port driver writes its
    // port into.
    virtual std::vector<std::string> SerialCommMap() = 0;
    // All of the system's device names, where ports of drivers that keep no
    // registry map (and wine's) are too.
    virtual std::vector<std::string> DeviceNames() = 0;
    // The present devices of the ports' device class.
    virtual std::vector<PortsClassDevice> PortsClass() = 0;
};

// The COM names of the registry map and of the device names, each once,
// described by the ports' device class where a device there has that name.
class WindowsPortList : public PortList {
public:
    explicit WindowsPortList(WindowsPortSources& sources) : m_sources(sources) {}

protected:
    std::vector<ListedPort> Find() override;

private:
    WindowsPortSources& m_sources;
};

// The registry, the device names and the SetupAPI's ports class; nothing is
// opened.
WindowsPortSources& SystemPortSources();

}  // namespace device
