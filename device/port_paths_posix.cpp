// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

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

// Whether `path`, read as it is written, lies inside `folder`.
bool InFolder(const std::string& folder, const std::string& path) {
    std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    if (!base.has_filename()) {
        base = base.parent_path();
    }
    const std::filesystem::path inside =
        std::filesystem::path(path).lexically_normal().lexically_relative(base);
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

// COM names in any case, as Windows takes them: "com1" is COM1.
bool SameComName(const std::string& typed, const char* name) {
    std::string::size_type i = 0;
    for (; i < typed.size() && name[i] != '\0'; ++i) {
        const char c = typed[i] >= 'a' && typed[i] <= 'z' ? char(typed[i] - 'a' + 'A') : typed[i];
        if (c != name[i]) {
            return false;
        }
    }
    return i == typed.size() && name[i] == '\0';
}

bool Exists(const std::string& path) {
    struct stat link;
    return ::lstat(path.c_str(), &link) == 0;
}

}  // namespace

std::string SystemDeviceFolder() {
    return "/dev";
}

std::string PortPath(const std::string& deviceFolder, const std::string& portName) {
    if (!portName.empty() && portName.front() == '/') {
        return portName;
    }
    const std::string named = deviceFolder + "/" + portName;
    // The link itself decides, even when what it points to has gone: opening
    // it then fails, rather than reaching a different port of the same name.
    if (Exists(named)) {
        return named;
    }
    for (const BuiltInPort& port : kBuiltInPorts) {
        if (SameComName(portName, port.name)) {
            const std::string link = deviceFolder + "/" + port.name;
            return Exists(link) ? link : deviceFolder + "/" + port.device;
        }
    }
    return named;
}

bool IsPortName(const std::string& deviceFolder, const std::string& portName) {
    return CheckPortName(deviceFolder, portName) == PortNameState::Present;
}

PortNameState CheckPortName(const std::string& deviceFolder, const std::string& portName) {
    if (portName.empty()) {
        return PortNameState::NotAPortName;
    }
    const std::string path = PortPath(deviceFolder, portName);
    struct stat device {};
    if (::stat(path.c_str(), &device) == 0) {
        if (S_ISCHR(device.st_mode)) {
            return PortNameState::Present;
        }
        if (S_ISDIR(device.st_mode)) {
            return PortNameState::Folder;
        }
        return S_ISREG(device.st_mode) ? PortNameState::PlainFile : PortNameState::NotADevice;
    }
    // Nothing there: a device may come there once it is plugged in, in the
    // device folder (a link that udev makes included), and nowhere else.
    return errno == ENOENT && InFolder(deviceFolder, path) ? PortNameState::NotConnected
                                                           : PortNameState::NotAPortName;
}

std::string ShortPortName(const std::string& portName) {
    const std::string::size_type slash = portName.find_last_of('/');
    return slash == std::string::npos ? portName : portName.substr(slash + 1);
}

}  // namespace device
