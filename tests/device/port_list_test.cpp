// SPDX-License-Identifier: GPL-3.0-or-later
// The port chooser's list: the order of the rows and their texts; the stable
// names on POSIX systems; Windows' own list where the test's environment
// gives it test lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "device/port_list.h"
#ifdef _WIN32
#include <algorithm>
#else
#include "support/pseudo_terminal_port.h"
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

#ifndef _WIN32
TEST(PortListTest, TheStableNameIsTheLinkThatLeadsToTheDevice) {
    PseudoTerminalPort adapter;
    PseudoTerminalPort other;
    DeviceFolder byId;
    byId.Link("usb-FTDI_FT232R-if00-port0", adapter.Path());
    byId.Link("usb-Prolific-if00-port0", other.Path());
    // A link whose target does not exist. It must neither match nor keep the search from finding
    // the others.
    byId.Link("usb-gone-if00-port0", byId.Path() + "/nothing");

    EXPECT_EQ(StableNameOf(byId.Path(), adapter.Path()),
              byId.Path() + "/usb-FTDI_FT232R-if00-port0");
    EXPECT_EQ(StableNameOf(byId.Path(), other.Path()), byId.Path() + "/usb-Prolific-if00-port0");
    // A device without a link and a folder that does not exist both give an empty name, not an
    // error.
    EXPECT_EQ(StableNameOf(byId.Path(), "/dev/null"), "");
    EXPECT_EQ(StableNameOf(byId.Path() + "/missing", adapter.Path()), "");
}
#else
TEST(PortListTest, WindowsListsTheTestLines) {
    if (std::getenv("PROGRAMATOR_TEST_COM1_RECEIVED") == nullptr) {
        GTEST_SKIP() << "PROGRAMATOR_TEST_COM1_RECEIVED is not set: no test line on COM1";
    }
    const std::vector<std::string> names = Names(SystemPortList().Ports());
    // Only presence is checked, since the machine may have further ports.
    for (const char* port : {"COM1", "COM2", "COM10"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), port), names.end()) << port;
    }
}
#endif

}  // namespace
