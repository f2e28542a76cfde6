// SPDX-License-Identifier: GPL-3.0-or-later
// What a port that the user may not open says about its groups, read from
// the device's mode and the kernel's list of consoles; nothing is opened.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "device/port_failure_posix.h"
#include "support/temporary_directory.h"

namespace {

using device::AddPermissionFacts;
using device::PortFailure;

TEST(PortFailurePosixTest, TheGroupGivesAccessOnlyWithReadAndWrite) {
    TemporaryDirectory folder;
    const std::string path = folder.File("port");
    WriteFileBytes(path, "");
    const group* own = ::getgrgid(::getgid());
    ASSERT_NE(own, nullptr);
    const struct {
        mode_t mode;
        bool groupCanReadWrite;
    } cases[] = {
        {0660, true}, {0670, true}, {0620, false}, {0640, false}, {0600, false}, {0066, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        PortFailure failure;
        AddPermissionFacts(failure, path, folder.File("no-console-list"));
        EXPECT_EQ(failure.group, own->gr_name);
        EXPECT_EQ(failure.groupCanReadWrite, c.groupCanReadWrite);
        EXPECT_FALSE(failure.systemConsole);
    }
}

TEST(PortFailurePosixTest, TheConsoleIsToldByItsNameOrTheKernelsList) {
    TemporaryDirectory folder;
    const std::string list = folder.File("active");
    WriteFileBytes(list, "ttyS0 null\n");
    const struct {
        const char* path;
        bool console;
    } cases[] = {
        {"/dev/console", true}, {"/dev/tty0", true},     {"/dev/tty7", true},
        {"/dev/ttyS0", true},  // in the list: the kernel's serial console
        {"/dev/null", true},   // in the list
        {"/dev/ttyS1", false},  {"/dev/ttyUSB0", false}, {"/dev/ttyACM0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PortFailure failure;
        AddPermissionFacts(failure, c.path, list);
        EXPECT_EQ(failure.systemConsole, c.console);
    }
    PortFailure failure;
    AddPermissionFacts(failure, "/dev/ttyS0", folder.File("no-list"));
    EXPECT_FALSE(failure.systemConsole);
}

}  // namespace
