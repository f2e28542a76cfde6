// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/serial_layer_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "device/line_settings_posix.h"
#include "device/port_failure_posix.h"

namespace device {

namespace {

int Fd(SerialHandle port) {
    return static_cast<int>(port);
}

bool IsDirectory(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void SetModemLine(int fd, int line, bool on) {
    // Ports without modem lines (pseudo terminals) refuse these calls; the
    // line settings hold all the same.
    (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

std::string TermiosSerialLayer::SystemLockFolder() {
    return IsDirectory("/run/lock") || !IsDirectory("/var/lock") ? "/run/lock" : "/var/lock";
}

TermiosSerialLayer::TermiosSerialLayer(int writeTimeoutMs, std::string lockFolder,
                                       std::string processFolder)
    : m_writeTimeoutMs(writeTimeoutMs), m_places{std::move(lockFolder), std::move(processFolder)} {}

SerialHandle TermiosSerialLayer::Open(const std::string& path, PortFailure& failure) {
    failure = PortFailure{};
    // Never blocking: a line without carrier does not hold the open up, and
    // Write waits for the port itself, for a limited time.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        failure.kind = KindOfErrno(error);
        failure.systemError = error;
        failure.systemMessage = std::strerror(error);
        if (failure.kind == PortFailure::Kind::NoPermission) {
            AddPermissionFacts(failure, path);
        }
        return InvalidSerialHandle;
    }
    PortClaim claim;
    if (!claim.Take(fd, path, m_places, failure.holder)) {
        ::close(fd);
        failure.kind = PortFailure::Kind::Held;
        return InvalidSerialHandle;
    }
    m_claims[fd] = std::move(claim);
    return fd;
}

bool TermiosSerialLayer::ReadSettings(SerialHandle port, PortSettings& settings) {
    termios line;
    if (::tcgetattr(Fd(port), &line) != 0) {
        return false;
    }
    int modemLines = 0;
    if (::ioctl(Fd(port), TIOCMGET, &modemLines) != 0) {
        modemLines = -1;
    }
    FromTermios(line, modemLines, settings);
    return true;
}

bool TermiosSerialLayer::ApplySettings(SerialHandle port, const PortSettings& settings) {
    termios line;
    if (::tcgetattr(Fd(port), &line) != 0 || !ToTermios(settings, line) ||
        ::tcsetattr(Fd(port), TCSANOW, &line) != 0) {
        return false;
    }
    // tcsetattr succeeds when any part of the change took; a line that did
    // not take the speed or the character format is not set up.
    termios applied;
    if (::tcgetattr(Fd(port), &applied) != 0 || ::cfgetospeed(&applied) != ::cfgetospeed(&line) ||
        (applied.c_cflag & TermiosLineBits) != (line.c_cflag & TermiosLineBits)) {
        return false;
    }

    const std::uint32_t dtr = settings.Get(PortSettings::fDtrControl);
    SetModemLine(Fd(port), TIOCM_DTR, dtr != PortSettings::DTR_CONTROL_DISABLE);
    const std::uint32_t rts = settings.Get(PortSettings::fRtsControl);
    if (rts != PortSettings::RTS_CONTROL_HANDSHAKE) {
        SetModemLine(Fd(port), TIOCM_RTS, rts == PortSettings::RTS_CONTROL_ENABLE);
    }
    return true;
}

bool TermiosSerialLayer::Write(SerialHandle port, const void* data, std::size_t size) {
    const char* next = static_cast<const char*>(data);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeTimeoutMs);
    while (size > 0) {
        const ssize_t written = ::write(Fd(port), next, size);
        if (written > 0) {
            next += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd room{Fd(port), POLLOUT, 0};
            const int ready =
                left.count() > 0 ? ::poll(&room, 1, static_cast<int>(left.count())) : 0;
            if (ready > 0 && (room.revents & POLLOUT) != 0) {
                continue;
            }
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // The port takes nothing more: what it holds would only keep the
            // close waiting for it to drain.
            (void)::tcflush(Fd(port), TCOFLUSH);
        }
        return false;
    }
    return true;
}

bool TermiosSerialLayer::Drain(SerialHandle port) {
    // tcdrain alone would wait for good on a port that stopped sending (a
    // stalled USB adapter, a line held up by flow control): the queue is
    // watched instead, and a queue that has not shrunk for as long as a
    // write may wait fails the drain.
    int queued = 0;
    if (::ioctl(Fd(port), TIOCOUTQ, &queued) != 0) {
        return ::tcdrain(Fd(port)) == 0;
    }
    constexpr auto kStep = std::chrono::milliseconds(5);
    const auto patience = std::chrono::milliseconds(m_writeTimeoutMs);
    auto lastProgress = std::chrono::steady_clock::now();
    int least = queued;
    while (queued > 0) {
        if (std::chrono::steady_clock::now() - lastProgress >= patience) {
            // What the port still holds would only keep the close waiting.
            (void)::tcflush(Fd(port), TCOFLUSH);
            return false;
        }
        (void)::poll(nullptr, 0, static_cast<int>(kStep.count()));
        if (::ioctl(Fd(port), TIOCOUTQ, &queued) != 0) {
            return false;
        }
        if (queued < least) {
            least = queued;
            lastProgress = std::chrono::steady_clock::now();
        }
    }
    // The queue is empty; what is left is the driver's wait for its
    // transmitter, which the drivers bound by the line's speed.
    return ::tcdrain(Fd(port)) == 0;
}

void TermiosSerialLayer::Close(SerialHandle port) {
    const auto claim = m_claims.find(port);
    if (claim != m_claims.end()) {
        claim->second.Release();
        m_claims.erase(claim);
    }
    ::close(Fd(port));
}

SerialLayer& SystemSerialLayer() {
    static TermiosSerialLayer layer;
    return layer;
}

}  // namespace device
