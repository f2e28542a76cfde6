// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pseudo_terminal_port.h"

#include "support/temporary_directory.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

// Gives a test both ends of a pseudo terminal, and a removable folder for links to such devices.
// The constructor opens the line side, then the port side by the name the system gave it. Bytes
// written into the port side are read by Take(), which ReceiveUntil() calls in a loop while it
// runs the program's events. After HangUp() the line side is -1, which the receiving methods treat
// as a line with no bytes.
PseudoTerminalPort::PseudoTerminalPort() {
    m_lineSide = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_lineSide < 0 || ::grantpt(m_lineSide) != 0 || ::unlockpt(m_lineSide) != 0) {
        throw std::runtime_error("cannot make a pseudo terminal");
    }
    const char* name = ::ptsname(m_lineSide);
    if (name == nullptr) {
        throw std::runtime_error("pseudo terminal without a name");
    }
    m_path = name;
    m_portSide = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_portSide < 0) {
        throw std::runtime_error("cannot open the pseudo terminal's port side");
    }
}

PseudoTerminalPort::~PseudoTerminalPort() {
    if (m_portSide >= 0) {
        ::close(m_portSide);
    }
    if (m_lineSide >= 0) {
        ::close(m_lineSide);
    }
}

std::string PseudoTerminalPort::Take() {
    std::string received;
    if (m_lineSide < 0) {
        return received;
    }
    char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so an idle line gives -1 here and ends the loop instead
        // of stalling the test.
        const ssize_t count = ::read(m_lineSide, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
}

std::function<void()>& PseudoTerminalPort::EventRunner() {
    // One runner for the whole test program: setting it through the returned reference affects
    // every port object.
    static std::function<void()> runner;
    return runner;
}

std::string PseudoTerminalPort::ReceiveUntil(const std::function<bool()>& done) {
    std::string received;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < guard) {
        if (EventRunner()) {
            EventRunner()();
        }
        received += Take();
        // Sleeps up to 1 ms unless bytes arrive. After a hang-up it polls no descriptors and is a
        // plain pause, so the loop does not spin.
        pollfd line{m_lineSide, POLLIN, 0};
        (void)::poll(&line, m_lineSide >= 0 ? 1 : 0, 1);
    }
    // The kernel hands written bytes on to the line side a moment later.
    for (int quiet = 0; quiet < 20; ++quiet) {
        pollfd line{m_lineSide, POLLIN, 0};
        if (m_lineSide < 0 || ::poll(&line, 1, 5) <= 0) {
            continue;
        }
        received += Take();
        // Bytes restart the count, so on an open line the loop ends only after about 20 silent
        // polls of 5 ms, some 100 ms in a row.
        quiet = 0;
    }
    return received;
}

termios PseudoTerminalPort::LineSettings() const {
    termios settings{};
    if (::tcgetattr(m_lineSide, &settings) != 0) {
        throw std::runtime_error("cannot read the pseudo terminal's settings");
    }
    return settings;
}

void PseudoTerminalPort::HangUp() {
    if (m_lineSide >= 0) {
        ::close(m_lineSide);
        // Marks the descriptor as closed, so that the destructor does not close a number the
        // system may have given out again.
        m_lineSide = -1;
    }
}

DeviceFolder::DeviceFolder() : m_path(MakeEmptyFolder("programator-devices")) {}

DeviceFolder::~DeviceFolder() {
    // The overload with an error code does not throw for file system errors, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void DeviceFolder::Link(const std::string& name, const std::string& target) const {
    std::filesystem::create_symlink(target, m_path + "/" + name);
}
