// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_list_win32.h"

#include <map>

#include "device/port_paths.h"

namespace device {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The four hex digits after `key` ("VID_") in a hardware id, whose parts
// are separated by "&" (USB's) or "+" (FTDI's bus driver); empty where
// there are none.
std::string IdAfter(const std::string& hardwareId, const char* key) {
    std::string upper = hardwareId;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    for (std::string::size_type at = upper.find(key); at != std::string::npos;
         at = upper.find(key, at + 1)) {
        const bool starts =
            at == 0 || upper[at - 1] == '\\' || upper[at - 1] == '&' || upper[at - 1] == '+';
        const std::string::size_type digits = at + 4;
        if (starts && digits + 4 <= upper.size() && HexDigit(upper[digits]) >= 0 &&
            HexDigit(upper[digits + 1]) >= 0 && HexDigit(upper[digits + 2]) >= 0 &&
            HexDigit(upper[digits + 3]) >= 0 &&
            (digits + 4 == upper.size() || HexDigit(upper[digits + 4]) < 0)) {
            return hardwareId.substr(digits, 4);
        }
    }
    return {};
}

bool IsUsbEnumerator(const std::string& enumerator) {
    return enumerator == "USB" || enumerator == "FTDIBUS" || enumerator == "USBSER";
}

// A COM name of the system's lists; the device names hold every other
// device's too.
bool IsListedName(const std::string& name) {
    return name.size() > 3 && (name[0] | 0x20) == 'c' && IsPortName(SystemDeviceFolder(), name);
}

}  // namespace

std::vector<ListedPort> WindowsPortList::Find() {
    std::map<std::string, ListedPort> byName;
    for (const std::string& port : m_sources.SerialCommMap()) {
        if (IsListedName(port)) {
            byName[port].name = port;
        }
    }
    for (const std::string& port : m_sources.DeviceNames()) {
        if (IsListedName(port)) {
            byName[port].name = port;
        }
    }
    for (const PortsClassDevice& device : m_sources.PortsClass()) {
        if (!IsListedName(device.portName)) {
            continue;  // a printer port
        }
        ListedPort& listed = byName[device.portName];
        listed.name = device.portName;
        listed.usb = IsUsbEnumerator(device.enumerator);
        std::string vendorId;
        std::string productId;
        for (const std::string& id : device.hardwareIds) {
            if (!listed.usb || !vendorId.empty()) {
                break;
            }
            const std::string vendor = IdAfter(id, "VID_");
            const std::string product = IdAfter(id, "PID_");
            if (!vendor.empty() && !product.empty()) {
                vendorId = vendor;
                productId = product;
            }
        }
        listed.description = PortDescription(device.description, "", vendorId, productId);
    }
    std::vector<ListedPort> ports;
    for (auto& entry : byName) {
        ports.push_back(std::move(entry.second));
    }
    return ports;
}

PortList& SystemPortList() {
    static WindowsPortList list(SystemPortSources());
    return list;
}

}  // namespace device
