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

// The serial ports the system has now, read anew at every call. The program
// reads the system's own list; tests hand in a list of their own.
class PortList {
public:
    virtual ~PortList() = default;
    virtual std::vector<ListedPort> Ports() = 0;
};

// USB adapters first, then by name, numbers within names in their order
// (COM2 before COM10, ttyUSB2 before ttyUSB10).
void SortPorts(std::vector<ListedPort>& ports);

// The text of a port's row in the chooser: "COM7 — USB-SERIAL CH340",
// "/dev/ttyUSB0 — FT232R USB UART (FTDI)", with the stable name on a line of
// its own below.
std::string PortRowText(const ListedPort& port);

// The stable name that leads to `device` among the links in `folder`
// (/dev/serial/by-id); empty where none does. POSIX systems only.
std::string StableNameOf(const std::string& folder, const std::string& device);

#ifdef _WIN32
// Windows' serial ports: the COM names of the serial ports' registry map
// and of the system's device names, described by the drivers of the ports'
// device class.
PortList& SystemPortList();
#endif

}  // namespace device
