// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_list_udev.h"

#include <algorithm>
#include <cstddef>

#include "phonebook/parse_integer.h"

namespace device {

namespace {

constexpr char kStableFolder[] = "/dev/serial/by-id/";

std::string ValueOf(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

// Makers pad their names with spaces.
std::string Trimmed(const std::string& text) {
    const std::string::size_type begin = text.find_first_not_of(" \t\n");
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\n") - begin + 1);
}

// udev's _ENC properties keep the maker's text with "\x20" for each byte that
// could not stand in a property; the plain ones have "_" there instead.
std::string Decoded(const std::string& encoded) {
    std::string text;
    for (std::string::size_type i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x' &&
            phonebook::HexDigitValue(encoded[i + 2]) >= 0 &&
            phonebook::HexDigitValue(encoded[i + 3]) >= 0) {
            text += static_cast<char>(phonebook::HexDigitValue(encoded[i + 2]) * 16 +
                                      phonebook::HexDigitValue(encoded[i + 3]));
            i += 3;
        } else {
            text += encoded[i];
        }
    }
    return text;
}

std::string Underscored(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// A name of the model or of its maker: the device's own first, then udev's
// database. udev writes the id where the device gives no name, which says
// nothing more than the id itself.
std::string NameOf(const TtyDevice& tty, const char* attribute, const std::string& property,
                   const std::string& id) {
    for (const std::string& name : {ValueOf(tty.usbAttributes, attribute),
                                    Decoded(ValueOf(tty.properties, property + "_ENC")),
                                    Underscored(ValueOf(tty.properties, property)),
                                    ValueOf(tty.properties, property + "_FROM_DATABASE")}) {
        const std::string trimmed = Trimmed(name);
        if (!trimmed.empty() && trimmed != id) {
            return trimmed;
        }
    }
    return {};
}

std::string IdOf(const TtyDevice& tty, const char* attribute, const char* property) {
    const std::string id = Trimmed(ValueOf(tty.usbAttributes, attribute));
    return id.empty() ? Trimmed(ValueOf(tty.properties, property)) : id;
}

// A name made of `prefix` and a number.
bool Numbered(const std::string& name, const std::string& prefix) {
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPort(const TtyDevice& tty) {
    if (tty.node.empty()) {
        return false;
    }
    if (tty.hasParent) {
        // The serial core keeps a ttyS for each UART the machine may have;
        // where no chip answered, it knows its kind as 0 (unknown).
        return ValueOf(tty.attributes, "type") != "0";
    }
    return Numbered(tty.name, "rfcomm") || Numbered(tty.name, "tnt") || Numbered(tty.name, "ttyGS");
}

ListedPort PortOf(const TtyDevice& tty) {
    ListedPort port;
    port.name = tty.node;
    port.usb = tty.onUsb || ValueOf(tty.properties, "ID_BUS") == "usb";
    const std::string vendorId = port.usb ? IdOf(tty, "idVendor", "ID_VENDOR_ID") : "";
    const std::string productId = port.usb ? IdOf(tty, "idProduct", "ID_MODEL_ID") : "";
    port.description =
        PortDescription(NameOf(tty, "product", "ID_MODEL", productId),
                        NameOf(tty, "manufacturer", "ID_VENDOR", vendorId), vendorId, productId);
    // Of several links the least, so that the row stays the same from one
    // look to the next.
    for (const std::string& link : tty.links) {
        if (link.compare(0, sizeof kStableFolder - 1, kStableFolder) == 0 &&
            (port.stableName.empty() || link < port.stableName)) {
            port.stableName = link;
        }
    }
    return port;
}

}  // namespace

std::vector<ListedPort> UdevPortList::Find() {
    std::vector<ListedPort> ports;
    for (const TtyDevice& tty : m_devices.Devices()) {
        if (IsPort(tty)) {
            ports.push_back(PortOf(tty));
        }
    }
    return ports;
}

PortList& SystemPortList() {
    static UdevPortList list(SystemTtyDevices());
    return list;
}

}  // namespace device
