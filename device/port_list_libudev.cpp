// SPDX-License-Identifier: GPL-3.0-or-later
#include <libudev.h>

#include <memory>

#include "device/port_list_udev.h"

namespace device {

namespace {

// Reads the system's tty devices through libudev into plain TtyDevice records. Devices() creates a
// context, scans the "tty" subsystem, opens each entry found by its path and hands it to Read,
// which copies names, links, properties and attributes into strings. UdevUnref lets unique_ptr
// drop the reference held on each libudev object, so early returns release them too. The records
// hold no libudev pointers and outlive the scan.
struct UdevUnref {
    void operator()(udev* context) const { ::udev_unref(context); }
    void operator()(udev_enumerate* enumerate) const { ::udev_enumerate_unref(enumerate); }
    void operator()(udev_device* device) const { ::udev_device_unref(device); }
};
template <typename T>
using UdevPointer = std::unique_ptr<T, UdevUnref>;

// libudev returns null for a value it does not have, and a std::string must not be built from
// null.
std::string Text(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// An attribute that cannot be read gets no entry in the map, so it stays distinct from one that is
// present but empty.
void AddAttribute(udev_device* device, const char* name, std::map<std::string, std::string>& to) {
    if (const char* value = ::udev_device_get_sysattr_value(device, name)) {
        to[name] = value;
    }
}

TtyDevice Read(udev_device* device) {
    TtyDevice tty;
    tty.name = Text(::udev_device_get_sysname(device));
    tty.node = Text(::udev_device_get_devnode(device));
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, ::udev_device_get_devlinks_list_entry(device)) {
        tty.links.push_back(Text(::udev_list_entry_get_name(entry)));
    }
    udev_list_entry_foreach(entry, ::udev_device_get_properties_list_entry(device)) {
        tty.properties[Text(::udev_list_entry_get_name(entry))] =
            Text(::udev_list_entry_get_value(entry));
    }
    // Attributes are files of /sys: reading them asks the driver, never the
    // port.
    AddAttribute(device, "type", tty.attributes);
    tty.hasParent = ::udev_device_get_parent(device) != nullptr;
    // Owned by the tty's device, as its parent is.
    if (udev_device* usb =
            ::udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
        // The ids and names come from the USB device above the tty, not from the tty itself, and
        // are filled only where such an ancestor exists.
        tty.onUsb = true;
        for (const char* name : {"manufacturer", "product", "idVendor", "idProduct"}) {
            AddAttribute(usb, name, tty.usbAttributes);
        }
    }
    return tty;
}

class LibudevTtyDevices : public TtyDevices {
public:
    std::vector<TtyDevice> Devices() override {
        std::vector<TtyDevice> devices;
        const UdevPointer<udev> context(::udev_new());
        if (!context) {
            return devices;
        }
        // Declared after the context, so it is released before it.
        const UdevPointer<udev_enumerate> enumerate(::udev_enumerate_new(context.get()));
        if (!enumerate || ::udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
            ::udev_enumerate_scan_devices(enumerate.get()) < 0) {
            // A failed scan gives an empty list, which the caller cannot tell from a system
            // without ttys.
            return devices;
        }
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, ::udev_enumerate_get_list_entry(enumerate.get())) {
            // A device that went away since the scan is left out.
            const UdevPointer<udev_device> device(
                ::udev_device_new_from_syspath(context.get(), ::udev_list_entry_get_name(entry)));
            if (device) {
                devices.push_back(Read(device.get()));
            }
        }
        return devices;
    }
};

}  // namespace

TtyDevices& SystemTtyDevices() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static LibudevTtyDevices devices;
    return devices;
}

}  // namespace device
