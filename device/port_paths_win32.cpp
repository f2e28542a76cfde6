// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_paths.h"

#include <windows.h>

#include "device/wide_text_win32.h"

namespace device {

namespace {

// Port names are judged here by their text alone, without asking the system: a name with this
// prefix passes through whole, any other gets the device folder put before it, and COM1 is
// accepted whether or not such a port exists.
constexpr char kDeviceNamespace[] = "\\\\.\\";
constexpr std::string::size_type kDeviceNamespaceLength = sizeof kDeviceNamespace - 1;

bool InDeviceNamespace(const std::string& name) {
    // compare cuts the length to what the name has, so an empty or shorter name is just unequal.
    return name.compare(0, kDeviceNamespaceLength, kDeviceNamespace) == 0;
}

// COM1 to COM256, in any case.
bool IsComName(const std::string& name) {
    if (name.size() < 4 || name.size() > 6) {
        return false;
    }
    for (std::string::size_type i = 0; i < 3; ++i) {
        const char c = name[i];
        if ((c | 0x20) != "com"[i]) {
            return false;
        }
    }
    // Refuses COM0 and also COM01, so a number has only one spelling.
    if (name[3] == '0') {
        return false;
    }
    int number = 0;
    for (std::string::size_type i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
        // The size check leaves at most three digits: COM999 gives 999, which cannot overflow and
        // fails the range below.
        number = number * 10 + (name[i] - '0');
    }
    return number >= 1 && number <= 256;
}

}  // namespace

std::string SystemDeviceFolder() {
    return kDeviceNamespace;
}

std::string PortPath(const std::string& deviceFolder, const std::string& portName) {
    if (InDeviceNamespace(portName)) {
        return portName;
    }
    // The system takes "com1" for COM1; the path says it as the port's name.
    std::string name = portName;
    if (IsComName(name)) {
        for (std::string::size_type i = 0; i < 3; ++i) {
            name[i] = static_cast<char>(name[i] & ~0x20);
        }
    }
    return deviceFolder + name;
}

bool IsPortName(const std::string&, const std::string& portName) {
    if (InDeviceNamespace(portName)) {
        return portName.size() > kDeviceNamespaceLength &&
               portName.find_first_of("\\/", kDeviceNamespaceLength) == std::string::npos;
    }
    return IsComName(portName);
}

PortNameState CheckPortName(const std::string& deviceFolder, const std::string& portName) {
    if (!IsPortName(deviceFolder, portName)) {
        return PortNameState::NotAPortName;
    }
    // The system's device names, which the ports' drivers make; asking for
    // one opens nothing.
    std::wstring name;
    if (!WidePath(ShortPortName(portName), name)) {
        return PortNameState::NotAPortName;
    }
    wchar_t target[1024];
    return ::QueryDosDeviceW(name.c_str(), target, sizeof target / sizeof target[0]) != 0 ||
                   ::GetLastError() == ERROR_INSUFFICIENT_BUFFER
               ? PortNameState::Present
               : PortNameState::NotConnected;
}

std::string ShortPortName(const std::string& portName) {
    return InDeviceNamespace(portName) ? portName.substr(kDeviceNamespaceLength) : portName;
}

}  // namespace device
