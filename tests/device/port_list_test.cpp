// SPDX-License-Identifier: GPL-3.0-or-later
// The port chooser's list: the order of the rows and their texts; which of
// udev's tty devices are serial ports and what they are called, and the
// same of Windows' registry map, device names and ports class, both over
// fake data of the system; the system's own list where the machine has one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "device/port_list.h"
#ifdef _WIN32
#include <algorithm>

#include "device/port_list_win32.h"
#else
#include <sys/stat.h>

#include "device/port_list_udev.h"
#include "device/port_paths.h"
#endif

namespace {

using namespace device;

// Checks the list of ports from its order to the text of a row. SortPorts works in place, and
// Names reduces the sorted list to its names so that a whole order can be compared at once.
// PortRowText is tested on hand-made rows. The last part depends on the platform: elsewhere than
// on Windows, StableNameOf is run against a folder of links to pseudo terminals, and on Windows
// the system's own list is searched for the test lines.
std::vector<std::string> Names(const std::vector<ListedPort>& ports) {
    std::vector<std::string> names;
    for (const ListedPort& port : ports) {
        names.push_back(port.name);
    }
    return names;
}

// The USB flag decides first, then the name, with its digits compared as a number: COM3 comes
// before COM12 and COM2 before COM10, where plain string order would turn both pairs round. The
// letters before the number still count, so ttyACM0 precedes ttyUSB2.
TEST(PortListTest, UsbAdaptersComeFirstThenNamesInTheirNumbersOrder) {
    std::vector<ListedPort> ports = {
        {"COM10", "", "", false},
        {"COM2", "", "", false},
        {"COM12", "USB-SERIAL CH340", "", true},
        {"COM3", "Prolific", "", true},
        {"COM1", "Port komunikacyjny", "", false},
    };
    SortPorts(ports);
    EXPECT_EQ(Names(ports), std::vector<std::string>({"COM3", "COM12", "COM1", "COM2", "COM10"}));

    std::vector<ListedPort> posixPorts = {
        {"/dev/ttyUSB10", "", "", true}, {"/dev/ttyS1", "", "", false},
        {"/dev/ttyACM0", "", "", true},  {"/dev/ttyUSB2", "", "", true},
        {"/dev/ttyS0", "", "", false},
    };
    SortPorts(posixPorts);
    EXPECT_EQ(Names(posixPorts),
              std::vector<std::string>(
                  {"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS0", "/dev/ttyS1"}));
}

TEST(PortListTest, ARowSaysTheNameWhatItIsAndItsStableName) {
    EXPECT_EQ(PortRowText({"COM7", "USB-SERIAL CH340", "", true}), "COM7 — USB-SERIAL CH340");
    EXPECT_EQ(PortRowText({"COM1", "", "", false}), "COM1");
    EXPECT_EQ(PortRowText({"/dev/ttyUSB0", "FT232R USB UART (FTDI)",
                           "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", true}),
              "/dev/ttyUSB0 — FT232R USB UART (FTDI)\n"
              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
}

TEST(PortListTest, ADescriptionSaysTheModelItsMakerAndTheUsbIds) {
    struct Case {
        const char* model;
        const char* maker;
        const char* vendorId;
        const char* productId;
        const char* description;
    };
    static const Case kCases[] = {
        {"FT232R USB UART", "FTDI", "0403", "6001", "FT232R USB UART (FTDI), USB 0403:6001"},
        {"USB-SERIAL CH340", "", "", "", "USB-SERIAL CH340"},
        // A maker who names the model after itself is said once.
        {"Prolific", "Prolific", "067B", "2303", "Prolific, USB 067b:2303"},
        {"", "FTDI", "", "", "FTDI"},
        {"", "", "1a86", "7523", "USB 1a86:7523"},
        // Half an id says nothing.
        {"Arduino Uno", "", "2341", "", "Arduino Uno"},
        {"", "", "", "7523", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(PortDescription(c.model, c.maker, c.vendorId, c.productId), c.description);
    }
}

// What the rows of the chooser hold, in one text each, to compare lists.
std::vector<std::string> Rows(const std::vector<ListedPort>& ports) {
    std::vector<std::string> rows;
    for (const ListedPort& port : ports) {
        rows.push_back((port.usb ? "usb " : "") + PortRowText(port));
    }
    return rows;
}

#ifndef _WIN32
class FakeTtyDevices : public TtyDevices {
public:
    std::vector<TtyDevice> Devices() override { return devices; }
    std::vector<TtyDevice> devices;
};

TtyDevice Tty(const std::string& name, bool hasParent) {
    TtyDevice tty;
    tty.name = name;
    tty.node = "/dev/" + name;
    tty.hasParent = hasParent;
    return tty;
}

// A machine's tty devices as udev gives them, with and without its database
// (where no udev daemon runs, only the kernel's attributes are there).
std::vector<TtyDevice> MachineTtys() {
    std::vector<TtyDevice> ttys;
    // The virtual terminals, the console and the pseudo terminals' master:
    // no device behind them.
    for (const char* name : {"tty0", "tty1", "console", "ptmx", "tty"}) {
        ttys.push_back(Tty(name, false));
    }
    // Built-in UARTs: one that a chip answers, three the serial core keeps
    // with no chip behind them.
    TtyDevice builtIn = Tty("ttyS0", true);
    builtIn.attributes = {{"type", "4"}, {"port", "0x3F8"}};
    ttys.push_back(builtIn);
    for (const char* name : {"ttyS1", "ttyS2", "ttyS3"}) {
        TtyDevice none = Tty(name, true);
        none.attributes = {{"type", "0"}};
        ttys.push_back(none);
    }
    // A PCI card's port: a UART of the serial core, named by the database.
    TtyDevice card = Tty("ttyS4", true);
    card.attributes = {{"type", "4"}};
    card.properties = {{"ID_MODEL_FROM_DATABASE", "MCS9865 PCI to Dual Serial"},
                       {"ID_VENDOR_FROM_DATABASE", "MosChip Semiconductor"},
                       {"ID_VENDOR_ID", "0x9710"}};
    ttys.push_back(card);
    // An FTDI adapter, its names and links from the device and udev, the
    // maker's name padded.
    TtyDevice ftdi = Tty("ttyUSB10", true);
    ftdi.onUsb = true;
    ftdi.usbAttributes = {{"manufacturer", "FTDI  "},
                          {"product", "FT232R USB UART"},
                          {"idVendor", "0403"},
                          {"idProduct", "6001"}};
    ftdi.properties = {{"ID_BUS", "usb"}, {"ID_MODEL", "FT232R_USB_UART"}, {"ID_VENDOR", "FTDI"}};
    ftdi.links = {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
                  "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-alias",
                  "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/COM1"};
    ttys.push_back(ftdi);
    // A CH340, which gives no names of its own: udev writes the ids in
    // their place and its database has the names.
    TtyDevice ch340 = Tty("ttyUSB2", true);
    ch340.onUsb = true;
    ch340.usbAttributes = {{"idVendor", "1a86"}, {"idProduct", "7523"}};
    ch340.properties = {{"ID_BUS", "usb"},
                        {"ID_MODEL", "7523"},
                        {"ID_MODEL_ENC", "7523"},
                        {"ID_VENDOR", "1a86"},
                        {"ID_MODEL_FROM_DATABASE", "CH340 serial converter"},
                        {"ID_VENDOR_FROM_DATABASE", "QinHeng Electronics"}};
    ch340.links = {"/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0"};
    ttys.push_back(ch340);
    // The same kind with no udev database: the ids alone.
    TtyDevice bare = Tty("ttyUSB3", true);
    bare.onUsb = true;
    bare.usbAttributes = {{"idVendor", "1a86"}, {"idProduct", "7523"}};
    ttys.push_back(bare);
    // A cable whose names have what udev's plain properties cannot hold.
    TtyDevice cable = Tty("ttyUSB4", true);
    cable.onUsb = true;
    cable.usbAttributes = {{"manufacturer", "Prolific Technology, Inc."},
                           {"product", "USB-Serial Controller D"},
                           {"idVendor", "067b"},
                           {"idProduct", "2303"}};
    cable.properties = {{"ID_BUS", "usb"},
                        {"ID_MODEL", "USB-Serial_Controller_D"},
                        {"ID_VENDOR", "Prolific_Technology__Inc."},
                        {"ID_MODEL_FROM_DATABASE", "PL2303 Serial Port / Mobile Action MA-8910P"}};
    ttys.push_back(cable);
    // An Arduino as udev's database tells of it, with no USB device found
    // above it: the encoded names keep what the plain ones lost.
    TtyDevice arduino = Tty("ttyACM0", true);
    arduino.properties = {{"ID_BUS", "usb"},
                          {"ID_MODEL", "Arduino_Uno"},
                          {"ID_MODEL_ENC", "Arduino\\x20Uno"},
                          {"ID_VENDOR", "Arduino__www.arduino.cc_"},
                          {"ID_VENDOR_ENC", "Arduino\\x20(www.arduino.cc)"},
                          {"ID_VENDOR_ID", "2341"},
                          {"ID_MODEL_ID", "0043"}};
    ttys.push_back(arduino);
    // Ports with no device behind them that are ports all the same.
    for (const char* name : {"rfcomm0", "tnt1", "ttyGS0"}) {
        ttys.push_back(Tty(name, false));
    }
    // Names like those that are none of them, and a tty udev has no node for.
    for (const char* name : {"rfcomm", "tntx", "ttyGSa"}) {
        ttys.push_back(Tty(name, false));
    }
    TtyDevice noNode = Tty("ttyUSB9", true);
    noNode.node.clear();
    noNode.onUsb = true;
    ttys.push_back(noNode);
    return ttys;
}

TEST(PortListTest, UdevsSerialPortsAreTheTtysWithAPortBehindThem) {
    FakeTtyDevices devices;
    devices.devices = MachineTtys();
    UdevPortList list(devices);
    EXPECT_EQ(Rows(list.Ports()),
              std::vector<std::string>({
                  "usb /dev/ttyACM0 — Arduino Uno (Arduino (www.arduino.cc)), USB 2341:0043",
                  "usb /dev/ttyUSB2 — CH340 serial converter (QinHeng Electronics), USB "
                  "1a86:7523\n/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0",
                  "usb /dev/ttyUSB3 — USB 1a86:7523",
                  "usb /dev/ttyUSB4 — USB-Serial Controller D (Prolific Technology, Inc.), USB "
                  "067b:2303",
                  "usb /dev/ttyUSB10 — FT232R USB UART (FTDI), USB 0403:6001\n"
                  "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                  "/dev/rfcomm0",
                  "/dev/tnt1",
                  "/dev/ttyGS0",
                  "/dev/ttyS0",
                  "/dev/ttyS4 — MCS9865 PCI to Dual Serial (MosChip Semiconductor)",
              }));

    // Read anew: an adapter pulled out is gone from the next list.
    devices.devices.erase(devices.devices.begin() + 10, devices.devices.end());
    EXPECT_EQ(Rows(list.Ports()),
              std::vector<std::string>({"/dev/ttyS0",
                                        "/dev/ttyS4 — MCS9865 PCI to Dual Serial "
                                        "(MosChip Semiconductor)"}));
}

// This machine's list, which reads udev and the kernel's attributes only: each
// port it gives is a tty of the kernel's and a device of /dev, and reading it
// again gives the same.
TEST(PortListTest, TheSystemsListNamesTtysOfTheMachine) {
    const std::vector<ListedPort> ports = SystemPortList().Ports();
    if (ports.empty()) {
        GTEST_SKIP() << "udev lists no serial port here";
    }
    for (const ListedPort& port : ports) {
        SCOPED_TRACE(port.name);
        EXPECT_EQ(port.name.rfind("/dev/", 0), 0u);
        struct stat tty {};
        EXPECT_EQ(::stat(("/sys/class/tty/" + ShortPortName(port.name)).c_str(), &tty), 0);
    }
    EXPECT_EQ(Rows(SystemPortList().Ports()), Rows(ports));
}
#else
class FakeWindowsSources : public WindowsPortSources {
public:
    std::vector<std::string> SerialCommMap() override { return serialComm; }
    std::vector<std::string> DeviceNames() override { return deviceNames; }
    std::vector<PortsClassDevice> PortsClass() override { return portsClass; }
    std::vector<std::string> serialComm;
    std::vector<std::string> deviceNames;
    std::vector<PortsClassDevice> portsClass;
};

TEST(PortListTest, WindowsPortsAreTheComNamesDescribedByThePortsClass) {
    FakeWindowsSources sources;
    sources.serialComm = {"COM1", "COM7", "COM5", "LPT1", ""};
    sources.deviceNames = {"C:",   "CON",    "CONIN$",         "COM1", "COM10",
                           "COM0", "COM257", "PhysicalDrive0", "COM4"};
    sources.portsClass = {
        {"COM7",
         "USB-SERIAL CH340",
         "USB",
         {"USB\\VID_1A86&PID_7523&REV_0264", "USB\\VID_1A86&PID_7523"}},
        {"COM5", "USB Serial Port", "FTDIBUS", {"FTDIBUS\\COMPORT&VID_0403&PID_6001"}},
        {"COM1", "Port komunikacyjny", "ACPI", {"ACPI\\PNP0501", "*PNP0501"}},
        {"LPT1", "Port drukarki", "ACPI", {"ACPI\\PNP0400"}},
        // Bluetooth's ids are no USB ids; a USB port with a wrong id has none.
        {"COM4",
         "Standard Serial over Bluetooth link",
         "BTHENUM",
         {"BTHENUM\\{00001101-0000-1000-8000-00805f9b34fb}_VID&0001005d_PID&223b"}},
        {"COM12",
         "USB Serial Device",
         "USB",
         {"USB\\VID_2341&PID_43&REV_0001", "USB\\VID_12345&PID_0043"}},
        // A device that keeps no port name.
        {"", "Nieznane urządzenie", "USB", {"USB\\VID_0403&PID_6001"}},
    };
    WindowsPortList list(sources);
    EXPECT_EQ(Rows(list.Ports()), std::vector<std::string>({
                                      "usb COM5 — USB Serial Port, USB 0403:6001",
                                      "usb COM7 — USB-SERIAL CH340, USB 1a86:7523",
                                      "usb COM12 — USB Serial Device",
                                      "COM1 — Port komunikacyjny",
                                      "COM4 — Standard Serial over Bluetooth link",
                                      "COM10",
                                  }));
}

TEST(PortListTest, WindowsListsTheTestLines) {
    if (std::getenv("PROGRAMATOR_TEST_COM1_RECEIVED") == nullptr) {
        GTEST_SKIP() << "PROGRAMATOR_TEST_COM1_RECEIVED is not set: no test line on COM1";
    }
    const std::vector<std::string> names = Names(SystemPortList().Ports());
    for (const char* port : {"COM1", "COM2", "COM10"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), port), names.end()) << port;
    }
}
#endif

}  // namespace
