// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's port names lead: the built-in serial ports, unless the
// system has given a device (a USB serial adapter) the COM name itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "device/port_paths.h"
#include "support/pseudo_terminal_port.h"
#include "support/temporary_directory.h"

namespace {

using namespace device;

TEST(PortPathTest, ComNamesAreTheBuiltInPortsWhereNoLinkHasTheirName) {
    DeviceFolder devices;
    const std::string folder = devices.Path();
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"COM1", folder + "/ttyS0"},
        {"COM2", folder + "/ttyS1"},
        {"COM3", folder + "/ttyS2"},
        // In any case, as Windows takes them.
        {"com1", folder + "/ttyS0"},
        {"Com2", folder + "/ttyS1"},
        {"cOM3", folder + "/ttyS2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortPath(folder, c.name), c.path);
    }
}

TEST(PortPathTest, ALinkWithTheComNameWinsOverTheBuiltInPort) {
    DeviceFolder devices;
    const std::string folder = devices.Path();
    devices.Link("COM2", "ttyUSB0");  // the adapter has gone: the link still decides
    devices.Link("COM3", "/dev/null");
    devices.Link("ttyS0", "/dev/null");  // a built-in port the folder does have

    EXPECT_EQ(PortPath(folder, "COM1"), folder + "/ttyS0");
    EXPECT_EQ(PortPath(folder, "COM2"), folder + "/COM2");
    EXPECT_EQ(PortPath(folder, "COM3"), folder + "/COM3");
    // The link of the COM name, whatever the case typed; a link of the very
    // name typed first.
    EXPECT_EQ(PortPath(folder, "com2"), folder + "/COM2");
    devices.Link("com3", "/dev/null");
    EXPECT_EQ(PortPath(folder, "com3"), folder + "/com3");
    EXPECT_EQ(PortPath(folder, "Com3"), folder + "/COM3");
}

TEST(PortPathTest, OtherNamesAreLookedUpAsTheyStand) {
    DeviceFolder devices;
    EXPECT_EQ(PortPath(devices.Path(), "COM4"), devices.Path() + "/COM4");
    EXPECT_EQ(PortPath(devices.Path(), "com10"), devices.Path() + "/com10");
    EXPECT_EQ(PortPath(devices.Path(), "xcom1"), devices.Path() + "/xcom1");
}

TEST(PortPathTest, APathStandsAsItIs) {
    DeviceFolder devices;
    // A name with a slash is not looked up, even if it ends in COM1.
    for (const char* path : {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                             "/dev/pts/7", "/tmp/COM1"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PortPath(devices.Path(), path), path);
    }
    EXPECT_EQ(PortPath(devices.Path(), "ttyUSB0"), devices.Path() + "/ttyUSB0");
}

TEST(PortPathTest, ATypedNameIsAPortWhereItLeadsToACharacterDevice) {
    DeviceFolder devices;
    PseudoTerminalPort line;
    devices.Link("COM9", line.Path());
    devices.Link("gone", devices.Path() + "/nothing");
    WriteFileBytes(devices.Path() + "/file", "");
    // A bare name is resolved in the folder, a path is not. The regular file, the folder itself
    // and the dangling link exist by name but are no character devices; an empty name must not
    // pass as the folder.
    const struct {
        std::string name;
        bool port;
    } cases[] = {
        {line.Path(), true}, {"COM9", true},  {devices.Path() + "/COM9", true},
        {"gone", false},     {"file", false}, {devices.Path(), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPortName(devices.Path(), c.name), c.port);
    }
}

// Looked at without opening: what is there now, a name in the device folder
// where an adapter may yet come, and what can never be a port.
TEST(PortPathTest, ATypedNameIsAPortThereNowOneNotConnectedOrNeverAPort) {
    DeviceFolder devices;
    const std::string folder = devices.Path();
    PseudoTerminalPort line;
    devices.Link("COM9", line.Path());
    devices.Link("gone", folder + "/nothing");
    WriteFileBytes(folder + "/file", "");
    ASSERT_EQ(::mkdir((folder + "/serial").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    using State = PortNameState;
    const struct {
        std::string name;
        State state;
    } cases[] = {
        {line.Path(), State::Present},
        {"COM9", State::Present},
        {folder + "/COM9", State::Present},
        {"ttyUSB0", State::NotConnected},
        {folder + "/ttyS7", State::NotConnected},
        {"COM12", State::NotConnected},
        {"COM1", State::NotConnected},  // ttyS0, which the folder lacks
        {"gone", State::NotConnected},
        {folder + "/serial/by-id/usb-FTDI_FT232R-if00-port0", State::NotConnected},
        {"file", State::PlainFile},
        {folder, State::Folder},
        {"serial", State::Folder},
        {"pipe", State::NotADevice},
        {"", State::NotAPortName},
        {"/nonexistent-programator/ttyUSB0", State::NotAPortName},
        {folder + "/../ttyUSB0", State::NotAPortName},
        {"file/ttyUSB0", State::NotAPortName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckPortName(folder, c.name), c.state);
        EXPECT_EQ(IsPortName(folder, c.name), c.state == State::Present);
    }
}

TEST(PortPathTest, TheShortNameIsTheDevicesOwn) {
    EXPECT_EQ(ShortPortName("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(ShortPortName("ttyACM1"), "ttyACM1");
    EXPECT_EQ(ShortPortName("COM7"), "COM7");
}

}  // namespace
