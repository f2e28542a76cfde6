// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace device {

// The folder where the system keeps its devices: "/dev", or the device
// namespace "\\.\" on Windows.
std::string SystemDeviceFolder();

// The device that a port name of the window leads to.
//
// On Windows that is the name in the device folder, "\\.\COM1" for COM1 (and
// com1) and "\\.\COM12" for COM12 (COM10 and up open only so); a name that is already
// in the device namespace ("\\.\COM12") stands as it is.
//
// Elsewhere COM1, COM2 and COM3 (in any case: "com1" is COM1) are the
// machine's first three serial ports, ttyS0, ttyS1 and ttyS2, unless the
// system has a device link of the name as typed or of that very name (COM1,
// say, given to a USB serial adapter by a udev rule), which then wins; a path ("/dev/ttyUSB0", "/dev/serial/by-id/usb-...", a pseudo
// terminal's) stands as it is, and any other name ("ttyUSB0") is looked up
// in the folder as it stands.
std::string PortPath(const std::string& deviceFolder, const std::string& portName);

// Whether a name that the user typed can name a serial port: on Windows COM1
// to COM256 or a name in the device namespace; elsewhere a name whose path
// leads to a character device. Nothing is opened.
bool IsPortName(const std::string& deviceFolder, const std::string& portName);

// What a name that the user typed for a port leads to now.
enum class PortNameState {
    // A port is there.
    Present,
    // A name that a port takes, with nothing there now, as with an adapter
    // not plugged in: on Windows a COM name the system has no device for,
    // elsewhere a name in the device folder where nothing is.
    NotConnected,
    // Never a port: a plain file, a folder, something else that is no
    // character device (a pipe, a disk), or a name that no port takes.
    PlainFile,
    Folder,
    NotADevice,
    NotAPortName,
};

// Looks at the name without opening anything.
PortNameState CheckPortName(const std::string& deviceFolder, const std::string& portName);

// The short name of a port, as the window shows its choice: "COM7" for COM7
// and "\\.\COM7", "ttyUSB0" for "/dev/ttyUSB0".
std::string ShortPortName(const std::string& portName);

}  // namespace device
