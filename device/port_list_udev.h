// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "device/port_list.h"

namespace device {

// A device of the tty subsystem as udev tells of it. Texts are as udev gives
// them; an absent property or attribute is no entry.
struct TtyDevice {
    // The kernel's name ("ttyUSB0") and the device node ("/dev/ttyUSB0"),
    // empty where udev knows none.
    std::string name;
    std::string node;
    // The node's links made by udev's rules: "/dev/serial/by-id/usb-FTDI_...",
    // "/dev/serial/by-path/...".
    std::vector<std::string> links;
    // Whether a device is behind the tty: a USB interface, a PCI card, the
    // machine's UART. Virtual terminals and pseudo terminals have none.
    bool hasParent = false;
    // The serial core's attributes of the tty, "type" (the UART's kind, 0 for
    // none) among them; ttys of other drivers have none.
    std::map<std::string, std::string> attributes;
    // udev's properties of the tty: ID_BUS, ID_VENDOR, ID_MODEL and their _ENC
    // forms, ID_VENDOR_ID, ID_MODEL_ID, ID_VENDOR_FROM_DATABASE, ...
    std::map<std::string, std::string> properties;
    // Whether the tty sits on a USB device, and that device's attributes:
    // manufacturer, product, idVendor, idProduct.
    bool onUsb = false;
    std::map<std::string, std::string> usbAttributes;
};

// The system's tty devices, read anew at every call.
class TtyDevices {
public:
    virtual ~TtyDevices() = default;
    virtual std::vector<TtyDevice> Devices() = 0;
};

// The serial ports among the tty devices, described by what their makers
// and udev's database say. A tty with a device behind it is a port unless
// the serial core has no UART for it (the machine's ttyS ports that no chip
// answers); of those without one, only Bluetooth's rfcomm ports, the
// null-modem pairs of tty0tty (tnt) and a USB gadget's serial ports (ttyGS).
class UdevPortList : public PortList {
public:
    explicit UdevPortList(TtyDevices& devices) : m_devices(devices) {}

protected:
    std::vector<ListedPort> Find() override;

private:
    TtyDevices& m_devices;
};

// udev's tty devices, through libudev; nothing is opened.
TtyDevices& SystemTtyDevices();

}  // namespace device
