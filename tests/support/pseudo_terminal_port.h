// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <termios.h>

#include <functional>
#include <string>

// A pseudo terminal standing in for a serial port and the device behind it.
// The program opens the port side by its path; the test reads on the line
// side what arrived and the line settings the port was given. The test keeps
// a descriptor of the port side open as well, so that the line stays up
// whether or not the program holds the port.
class PseudoTerminalPort {
public:
    PseudoTerminalPort();
    ~PseudoTerminalPort();
    PseudoTerminalPort(const PseudoTerminalPort&) = delete;
    PseudoTerminalPort& operator=(const PseudoTerminalPort&) = delete;

    // The port side's device, /dev/pts/N.
    const std::string& Path() const { return m_path; }
    // The test's own descriptor of the port side.
    int PortSide() const { return m_portSide; }

    // The bytes that have arrived on the line since the last call.
    std::string Take();
    // What runs the program's pending events while a test waits for bytes:
    // nothing by default, Qt's event loop in the window tests.
    static std::function<void()>& EventRunner();
    // Runs the program's events and collects what arrives until `done` holds
    // (or, as a guard against a hang, 30 seconds have passed), then waits a
    // moment for bytes still on their way.
    std::string ReceiveUntil(const std::function<bool()>& done);
    // The port side's line settings, as the line side reads them.
    termios LineSettings() const;
    // Takes the line away: later writes into the port fail.
    void HangUp();

private:
    int m_lineSide = -1;
    int m_portSide = -1;
    std::string m_path;
};

// A fresh folder standing in for the system's device folder, removed with all
// it holds afterwards. Unlike TemporaryDirectory it leaves the current
// directory alone.
class DeviceFolder {
public:
    DeviceFolder();
    ~DeviceFolder();
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Makes the device link `name` (COM1, say) that points to `target`.
    void Link(const std::string& name, const std::string& target) const;

private:
    std::string m_path;
};
