// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace device {

// The folder where the system keeps its devices: "/dev", or the device
// namespace "\\.\" on Windows.
std::string SystemDeviceFolder();

// The device that a port name of the window leads to. On Windows that is the
// name in the device folder as it stands, "\\.\COM1" for COM1. Elsewhere
// COM1, COM2 and COM3 are the machine's first three serial ports, ttyS0,
// ttyS1 and ttyS2, unless the system has a device link of that very name
// (COM1, say, given to a USB serial adapter by a udev rule), which then wins;
// any other name is looked up in the folder as it stands.
std::string PortPath(const std::string& deviceFolder, const std::string& portName);

}  // namespace device
