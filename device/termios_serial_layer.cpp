#include "device/termios_serial_layer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace device {

namespace {

struct Speed {
    std::uint32_t baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedCode(std::uint32_t baud, speed_t& code) {
    for (const Speed& speed : kSpeeds) {
        if (speed.baud == baud) {
            code = speed.code;
            return true;
        }
    }
    return false;
}

std::uint32_t BaudOf(speed_t code) {
    for (const Speed& speed : kSpeeds) {
        if (speed.code == code) {
            return speed.baud;
        }
    }
    return 0;
}

bool CharacterSize(std::uint8_t byteSize, tcflag_t& size) {
    switch (byteSize) {
        case 5:
            size = CS5;
            return true;
        case 6:
            size = CS6;
            return true;
        case 7:
            size = CS7;
            return true;
        case 8:
            size = CS8;
            return true;
        default:
            return false;
    }
}

bool ParityFlags(std::uint8_t parity, tcflag_t& flags) {
    switch (parity) {
        case PortSettings::NOPARITY:
            flags = 0;
            return true;
        case PortSettings::ODDPARITY:
            flags = PARENB | PARODD;
            return true;
        case PortSettings::EVENPARITY:
            flags = PARENB;
            return true;
        case PortSettings::MARKPARITY:
            flags = PARENB | CMSPAR | PARODD;
            return true;
        case PortSettings::SPACEPARITY:
            flags = PARENB | CMSPAR;
            return true;
        default:
            return false;
    }
}

// The control-mode bits that ApplySettings sets and then checks.
constexpr tcflag_t kLineBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

int Fd(SerialHandle port) {
    return static_cast<int>(port);
}

void SetModemLine(int fd, int line, bool on) {
    // Ports without modem lines (pseudo terminals) refuse these calls; the
    // line settings hold all the same.
    (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

SerialHandle TermiosSerialLayer::Open(const std::string& path) {
    // Never blocking: a line without carrier does not hold the open up, and
    // Write waits for the port itself, for a limited time.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return InvalidSerialHandle;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return InvalidSerialHandle;
    }
    (void)::ioctl(fd, TIOCEXCL);
    return fd;
}

bool TermiosSerialLayer::ReadSettings(SerialHandle port, PortSettings& settings) {
    termios line;
    if (::tcgetattr(Fd(port), &line) != 0) {
        return false;
    }
    settings.BaudRate = BaudOf(::cfgetospeed(&line));
    switch (line.c_cflag & CSIZE) {
        case CS5:
            settings.ByteSize = 5;
            break;
        case CS6:
            settings.ByteSize = 6;
            break;
        case CS7:
            settings.ByteSize = 7;
            break;
        default:
            settings.ByteSize = 8;
            break;
    }
    if ((line.c_cflag & PARENB) == 0) {
        settings.Parity = PortSettings::NOPARITY;
    } else if ((line.c_cflag & CMSPAR) != 0) {
        settings.Parity =
            (line.c_cflag & PARODD) != 0 ? PortSettings::MARKPARITY : PortSettings::SPACEPARITY;
    } else {
        settings.Parity =
            (line.c_cflag & PARODD) != 0 ? PortSettings::ODDPARITY : PortSettings::EVENPARITY;
    }
    settings.StopBits =
        (line.c_cflag & CSTOPB) != 0 ? PortSettings::TWOSTOPBITS : PortSettings::ONESTOPBIT;

    int modemLines = 0;
    const bool haveModemLines = ::ioctl(Fd(port), TIOCMGET, &modemLines) == 0;
    const bool hardwareFlow = (line.c_cflag & CRTSCTS) != 0;
    settings.Flags = 0;
    settings.Set(PortSettings::fBinary, 1);
    settings.Set(PortSettings::fParity, (line.c_iflag & INPCK) != 0);
    settings.Set(PortSettings::fOutxCtsFlow, hardwareFlow);
    settings.Set(PortSettings::fDtrControl, haveModemLines && (modemLines & TIOCM_DTR) != 0
                                                ? PortSettings::DTR_CONTROL_ENABLE
                                                : PortSettings::DTR_CONTROL_DISABLE);
    settings.Set(PortSettings::fOutX, (line.c_iflag & IXON) != 0);
    settings.Set(PortSettings::fInX, (line.c_iflag & IXOFF) != 0);
    settings.Set(PortSettings::fRtsControl, hardwareFlow ? PortSettings::RTS_CONTROL_HANDSHAKE
                                            : haveModemLines && (modemLines & TIOCM_RTS) != 0
                                                ? PortSettings::RTS_CONTROL_ENABLE
                                                : PortSettings::RTS_CONTROL_DISABLE);
    settings.XonChar = static_cast<char>(line.c_cc[VSTART]);
    settings.XoffChar = static_cast<char>(line.c_cc[VSTOP]);
    settings.EofChar = static_cast<char>(line.c_cc[VEOF]);
    return true;
}

bool TermiosSerialLayer::ApplySettings(SerialHandle port, const PortSettings& settings) {
    speed_t speed;
    tcflag_t size;
    tcflag_t parity;
    termios line;
    if (!SpeedCode(settings.BaudRate, speed) || !CharacterSize(settings.ByteSize, size) ||
        !ParityFlags(settings.Parity, parity) || ::tcgetattr(Fd(port), &line) != 0) {
        return false;
    }
    // A raw line: the bytes go out as they are, nothing is edited, echoed,
    // translated or turned into signals. What the record does not carry (the
    // other special characters, the read limits) keeps its value.
    line.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~kLineBits;
    line.c_cflag |= CREAD | CLOCAL | size | parity;
    if (settings.StopBits != PortSettings::ONESTOPBIT) {
        line.c_cflag |= CSTOPB;
    }
    if (settings.Get(PortSettings::fOutxCtsFlow) != 0 ||
        settings.Get(PortSettings::fRtsControl) == PortSettings::RTS_CONTROL_HANDSHAKE) {
        line.c_cflag |= CRTSCTS;
    }
    if (settings.Get(PortSettings::fParity) != 0) {
        line.c_iflag |= INPCK;
    }
    if (settings.Get(PortSettings::fOutX) != 0) {
        line.c_iflag |= IXON;
    }
    if (settings.Get(PortSettings::fInX) != 0) {
        line.c_iflag |= IXOFF;
    }
    line.c_cc[VSTART] = static_cast<cc_t>(settings.XonChar);
    line.c_cc[VSTOP] = static_cast<cc_t>(settings.XoffChar);
    line.c_cc[VEOF] = static_cast<cc_t>(settings.EofChar);
    if (::cfsetispeed(&line, speed) != 0 || ::cfsetospeed(&line, speed) != 0 ||
        ::tcsetattr(Fd(port), TCSANOW, &line) != 0) {
        return false;
    }
    // tcsetattr succeeds when any part of the change took; a line that did
    // not take the speed or the character format is not set up.
    termios applied;
    if (::tcgetattr(Fd(port), &applied) != 0 || ::cfgetospeed(&applied) != speed ||
        (applied.c_cflag & kLineBits) != (line.c_cflag & kLineBits)) {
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
    // On a pseudo terminal the exclusive flag would outlive the port's holder
    // for as long as the other side stays open.
    (void)::ioctl(Fd(port), TIOCNXCL);
    ::close(Fd(port));
}

SerialLayer& SystemSerialLayer() {
    static TermiosSerialLayer layer;
    return layer;
}

}  // namespace device
