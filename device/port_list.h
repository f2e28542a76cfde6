// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace device {

// A serial port that the system has now, as the port chooser lists it.
// Texts are UTF-8.
struct ListedPort {
    // The name to open: "/dev/ttyUSB0", "COM7".
    std::string name;
    // What it is, as its driver or its maker says: "FT232R USB UART (FTDI)",
    // "USB-SERIAL CH340"; empty where nothing says.
    std::string description;
    // Its stable name, where the system gives one (Linux's
    // /dev/serial/by-id/...), which stays the same whatever number the
    // adapter gets.
    std::string stableName;
    // A USB adapter.
    bool usb = false;
};

// The serial ports the system has now, read anew at every call, in the
// order of SortPorts: the port chooser and `programator-cli ports` list
// them so. The program reads the system's own list; tests hand in a list of
// their own.
class PortList {
public:
    virtual ~PortList() = default;
    std::vector<ListedPort> Ports();

protected:
    // The ports in any order.
    virtual std::vector<ListedPort> Find() = 0;
};

// USB adapters first, then by name, numbers within names in their order
// (COM2 before COM10, ttyUSB2 before ttyUSB10).
void SortPorts(std::vector<ListedPort>& ports);

// What a port is, from what its maker and the system say of it: the model,
// its maker in brackets where that says more, and a USB adapter's vendor and
// product ids: "FT232R USB UART (FTDI), USB 0403:6001". Each part is left
// out where it is empty, the ids unless both are there; their hex digits are
// written in small letters, as lsusb shows them.
std::string PortDescription(const std::string& model, const std::string& maker,
                            const std::string& vendorId, const std::string& productId);

// The text of a port's row in the chooser: "COM7 — USB-SERIAL CH340",
// "/dev/ttyUSB0 — FT232R USB UART (FTDI)", with the stable name on a line of
// its own below.
std::string PortRowText(const ListedPort& port);

// The serial ports of this system: on Linux the serial ports of udev's tty
// devices; on Windows the COM names of the serial ports' registry map and of
// the system's device names, described by the drivers of the ports' device
// class. Only listed: no port is opened.
PortList& SystemPortList();

}  // namespace device
