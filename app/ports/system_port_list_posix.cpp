// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSerialPortInfo>

#include "app/ports/system_port_list.h"

namespace app {

namespace {

// Qt Serial Port's list of the ports, for the list alone: opening, setting
// and writing a port stay with the program's serial layer.
class QtPortList : public device::PortList {
public:
    std::vector<device::ListedPort> Ports() override {
        std::vector<device::ListedPort> ports;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            device::ListedPort port;
            port.name = info.systemLocation().toStdString();
            QString description = info.description();
            if (!info.manufacturer().isEmpty() && info.manufacturer() != description) {
                description = description.isEmpty() ? info.manufacturer()
                                                    : description + QStringLiteral(" (") +
                                                          info.manufacturer() + QStringLiteral(")");
            }
            port.description = description.toStdString();
            port.stableName = device::StableNameOf("/dev/serial/by-id", port.name);
            port.usb = info.hasVendorIdentifier();
            ports.push_back(std::move(port));
        }
        device::SortPorts(ports);
        return ports;
    }
};

}  // namespace

device::PortList& SystemPortList() {
    static QtPortList list;
    return list;
}

}  // namespace app
