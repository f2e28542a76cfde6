// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's port names lead on Windows: COM1 to COM256, always
// through the device namespace, which COM10 and up need.
#include <gtest/gtest.h>

#include "device/port_paths.h"

namespace {

using namespace device;

TEST(WindowsPortPathTest, ComNamesOpenThroughTheDeviceNamespace) {
    EXPECT_EQ(SystemDeviceFolder(), "\\\\.\\");
    EXPECT_EQ(PortPath(SystemDeviceFolder(), "COM1"), "\\\\.\\COM1");
    EXPECT_EQ(PortPath(SystemDeviceFolder(), "COM12"), "\\\\.\\COM12");
    EXPECT_EQ(PortPath(SystemDeviceFolder(), "\\\\.\\COM12"), "\\\\.\\COM12");
    // In any case, named as the port.
    EXPECT_EQ(PortPath(SystemDeviceFolder(), "com1"), "\\\\.\\COM1");
    EXPECT_EQ(PortPath(SystemDeviceFolder(), "Com12"), "\\\\.\\COM12");
    EXPECT_EQ(PortPath(SystemDeviceFolder(), "comx"), "\\\\.\\comx");
    EXPECT_EQ(ShortPortName("\\\\.\\COM12"), "COM12");
    EXPECT_EQ(ShortPortName("COM7"), "COM7");
}

TEST(WindowsPortPathTest, ATypedNameIsAComNameOrInTheDeviceNamespace) {
    const struct {
        const char* name;
        bool port;
    } cases[] = {
        {"COM1", true},          {"com12", true},  {"COM256", true},  {"\\\\.\\COM12", true},
        {"\\\\.\\CNCA0", true},  {"COM0", false},  {"COM257", false}, {"COM01", false},
        {"COM", false},          {"COM1x", false}, {"LPT1", false},   {"\\\\.\\", false},
        {"C:\\dane.dat", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPortName(SystemDeviceFolder(), c.name), c.port);
    }
}

// The test's sandbox has COM1 and no COM12. Nothing is opened to tell.
TEST(WindowsPortPathTest, ACheckedNameIsAPortThereNowOneNotConnectedOrNoPortsName) {
    const struct {
        const char* name;
        PortNameState state;
    } cases[] = {
        {"COM1", PortNameState::Present},
        {"COM12", PortNameState::NotConnected},
        {"\\\\.\\COM12", PortNameState::NotConnected},
        {"LPT1", PortNameState::NotAPortName},
        {"C:\\dane.dat", PortNameState::NotAPortName},
        {"", PortNameState::NotAPortName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckPortName(SystemDeviceFolder(), c.name), c.state);
    }
}

}  // namespace
