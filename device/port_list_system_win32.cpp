// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h, which setupapi.h needs.
#include <setupapi.h>

#include "device/port_list_win32.h"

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

// The texts of a list of texts each ended by a zero, the list by one more
// (REG_MULTI_SZ, QueryDosDevice's names), within `size` characters.
std::vector<std::string> Texts(const wchar_t* list, std::size_t size) {
    std::vector<std::string> texts;
    for (std::size_t start = 0; start < size && list[start] != L'\0';) {
        const std::wstring text = UpToZero(list + start, size - start);
        start += text.size() + 1;
        texts.push_back(Utf8(text));
    }
    return texts;
}

// A text property of a device (REG_SZ, or REG_MULTI_SZ for a list), each text
// of it; none where the driver gave none.
std::vector<std::string> DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    // Two zeros more than the buffer is said to hold end the list in any case.
    wchar_t text[1026] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                             reinterpret_cast<BYTE*>(text),
                                             sizeof text - 2 * sizeof text[0], nullptr) ||
        (type != REG_SZ && type != REG_MULTI_SZ)) {
        return {};
    }
    return Texts(text, sizeof text / sizeof text[0]);
}

std::string FirstOf(const std::vector<std::string>& texts) {
    return texts.empty() ? std::string() : texts.front();
}

class SystemSources : public WindowsPortSources {
public:
    std::vector<std::string> SerialCommMap() override {
        std::vector<std::string> ports;
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                            &key) != ERROR_SUCCESS) {
            return ports;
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
            if (result == ERROR_SUCCESS && type == REG_SZ) {
                ports.push_back(Utf8(UpToZero(data, dataSize / sizeof(wchar_t))));
            }
        }
        ::RegCloseKey(key);
        return ports;
    }

    std::vector<std::string> DeviceNames() override {
        // The list of every device name has no size to ask for beforehand:
        // the buffer grows until the list fits.
        std::wstring names(65536, L'\0');
        DWORD size = 0;
        while ((size = ::QueryDosDeviceW(nullptr, names.data(),
                                         static_cast<DWORD>(names.size()))) == 0 &&
               ::GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
               names.size() < (std::size_t{1} << 24)) {
            names.assign(names.size() * 2, L'\0');
        }
        return Texts(names.data(), size);
    }

    std::vector<PortsClassDevice> PortsClass() override {
        std::vector<PortsClassDevice> found;
        const HDEVINFO devices =
            ::SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
        if (devices == INVALID_HANDLE_VALUE) {
            return found;
        }
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
            PortsClassDevice port;
            const HKEY key =
                ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
            if (key != INVALID_HANDLE_VALUE) {
                wchar_t name[64] = {};
                DWORD size = sizeof name - 2;
                DWORD type = 0;
                if (::RegQueryValueExW(key, L"PortName", nullptr, &type,
                                       reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
                    type == REG_SZ) {
                    port.portName = Utf8(UpToZero(name, 64));
                }
                ::RegCloseKey(key);
            }
            port.description = FirstOf(DeviceProperty(devices, device, SPDRP_DEVICEDESC));
            port.enumerator = FirstOf(DeviceProperty(devices, device, SPDRP_ENUMERATOR_NAME));
            port.hardwareIds = DeviceProperty(devices, device, SPDRP_HARDWAREID);
            found.push_back(std::move(port));
        }
        ::SetupDiDestroyDeviceInfoList(devices);
        return found;
    }
};

}  // namespace

WindowsPortSources& SystemPortSources() {
    static SystemSources sources;
    return sources;
}

}  // namespace device
