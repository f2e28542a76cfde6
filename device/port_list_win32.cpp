// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_list.h"

#include <windows.h>
// After windows.h, which setupapi.h needs.
#include <setupapi.h>

#include <map>

#include "device/port_paths.h"

namespace device {

namespace {

// The device class of serial and parallel ports (GUID_DEVCLASS_PORTS).
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                              size, nullptr, nullptr);
    }
    return text;
}

// A wide text up to its first zero.
std::wstring UpToZero(const wchar_t* text, std::size_t size) {
    std::size_t length = 0;
    while (length < size && text[length] != L'\0') {
        ++length;
    }
    return std::wstring(text, length);
}

// The COM names of the serial ports' registry map, which every port driver
// writes its port into.
void AddRegistryPorts(std::map<std::string, ListedPort>& ports) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS) {
        return;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameSize = 256;
        wchar_t data[256];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key, index, name, &nameSize, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (result != ERROR_SUCCESS || type != REG_SZ) {
            continue;
        }
        const std::string port = Utf8(UpToZero(data, dataSize / sizeof(wchar_t)));
        if (IsPortName(SystemDeviceFolder(), port)) {
            ports[port].name = port;
        }
    }
    ::RegCloseKey(key);
}

// The COM names among the system's device names, where ports of drivers
// that keep no registry map (and wine's) are.
void AddDeviceNames(std::map<std::string, ListedPort>& ports) {
    // The list of every device name has no size to ask for beforehand: the
    // buffer grows until the list fits.
    std::wstring names(65536, L'\0');
    DWORD size = 0;
    while ((size = ::QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()))) ==
               0 &&
           ::GetLastError() == ERROR_INSUFFICIENT_BUFFER && names.size() < (std::size_t{1} << 24)) {
        names.assign(names.size() * 2, L'\0');
    }
    for (std::size_t start = 0; start < size && names[start] != L'\0';) {
        const std::wstring name = UpToZero(names.data() + start, size - start);
        start += name.size() + 1;
        const std::string port = Utf8(name);
        if (port.size() > 3 && (port[0] | 0x20) == 'c' && IsPortName(SystemDeviceFolder(), port)) {
            ports[port].name = port;
        }
    }
}

std::wstring DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                             reinterpret_cast<BYTE*>(text), sizeof text - 2,
                                             nullptr) ||
        type != REG_SZ) {
        return {};
    }
    return UpToZero(text, sizeof text / sizeof text[0]);
}

// What the drivers of the ports' device class say of their ports: the
// description, and whether it is a USB adapter.
void DescribePorts(std::map<std::string, ListedPort>& ports) {
    const HDEVINFO devices = ::SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) {
            continue;
        }
        wchar_t name[64] = {};
        DWORD size = sizeof name - 2;
        DWORD type = 0;
        const bool named =
            ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name),
                               &size) == ERROR_SUCCESS &&
            type == REG_SZ;
        ::RegCloseKey(key);
        const std::string port = named ? Utf8(UpToZero(name, 64)) : std::string();
        if (!IsPortName(SystemDeviceFolder(), port)) {
            continue;  // a printer port
        }
        ListedPort& listed = ports[port];
        listed.name = port;
        listed.description = Utf8(DeviceProperty(devices, device, SPDRP_DEVICEDESC));
        const std::string enumerator = Utf8(DeviceProperty(devices, device, SPDRP_ENUMERATOR_NAME));
        listed.usb = enumerator == "USB" || enumerator == "FTDIBUS" || enumerator == "USBSER";
    }
    ::SetupDiDestroyDeviceInfoList(devices);
}

class WindowsPortList : public PortList {
public:
    std::vector<ListedPort> Ports() override {
        std::map<std::string, ListedPort> byName;
        AddRegistryPorts(byName);
        AddDeviceNames(byName);
        DescribePorts(byName);
        std::vector<ListedPort> ports;
        for (auto& entry : byName) {
            ports.push_back(std::move(entry.second));
        }
        SortPorts(ports);
        return ports;
    }
};

}  // namespace

PortList& SystemPortList() {
    static WindowsPortList list;
    return list;
}

}  // namespace device
