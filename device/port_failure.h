// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace device {

// Another program that holds a port, where the claim can tell: its process
// id and its name (as the system lists its processes), 0 and empty where
// the claim cannot tell who.
struct PortHolder {
    int pid = 0;
    std::string program;
};

// Why a port did not open or could not be set up for the device's line, as
// the serial layer saw it.
struct PortFailure {
    enum class Kind {
        // The port opened.
        None,
        // The system has no port of that name (an adapter not plugged in).
        Missing,
        // The user may not use the port.
        NoPermission,
        // Another program holds the port.
        Held,
        // The name is no serial port, or its line takes no line settings.
        NotSerial,
        // Any other reason; the system's message says what.
        Other,
    };

    Kind kind = Kind::None;
    // The system's error code (errno, or GetLastError() on Windows); 0 where
    // the failure comes from no system call (another program's lock file).
    long systemError = 0;
    // The system's own message for it, UTF-8.
    std::string systemMessage;
    // Held: the other program, where the claim or the system shows it.
    PortHolder holder;
    // NoPermission: the group that owns the device, where it can be read
    // (usually dialout).
    std::string group;
    // NoPermission: whether the group's members may both read and write the
    // device, so that joining the group gives access.
    bool groupCanReadWrite = true;
    // NoPermission: the device is the system's console (a virtual terminal,
    // or the serial port the kernel writes its messages to), which no group
    // is meant to give.
    bool systemConsole = false;
};

// The platforms whose systems name the reasons differently.
enum class PortPlatform { Posix, Windows };
#ifdef _WIN32
inline constexpr PortPlatform ThisPortPlatform = PortPlatform::Windows;
#else
inline constexpr PortPlatform ThisPortPlatform = PortPlatform::Posix;
#endif

// The reason for an errno value that open() gave for a port on a POSIX
// system.
PortFailure::Kind KindOfErrno(int error);
// The reason for a Windows error code that CreateFile gave for a port.
PortFailure::Kind KindOfWindowsError(unsigned long error);

// The details of the port error box, in Polish: what went wrong with the
// port `port` (the name the user chose, "COM7" or "/dev/ttyUSB0"; with the
// path it leads to where that differs) and what to do about it, then the
// system's reason in Polish, or its own message for a code outside the
// table of reasons. Empty for Kind::None.
std::string PortFailureDetails(const PortFailure& failure, const std::string& port,
                               const std::string& path, PortPlatform platform = ThisPortPlatform);

}  // namespace device
