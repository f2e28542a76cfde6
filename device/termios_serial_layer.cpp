// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/termios_serial_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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

bool IsDirectory(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The device's own name, which names its lock file: ttyUSB0 for /dev/ttyUSB0
// and for a link /dev/COM1 that leads to it.
std::string DeviceName(const std::string& path) {
    std::string device = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        device = resolved;
        std::free(resolved);
    }
    const std::string::size_type slash = device.find_last_of('/');
    return slash == std::string::npos ? device : device.substr(slash + 1);
}

// A process id as a number of its own: digits only, no sign, within pid_t.
bool ParseProcessId(const std::string& text, pid_t& pid) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > INT_MAX) {
        return false;
    }
    pid = static_cast<pid_t>(value);
    return true;
}

enum class LockFileState { Missing, Unreadable, Owned };

// Reads the owner from a lock file: the pid in ASCII, blanks around it, as
// the UUCP convention writes it, or a binary int as the oldest programs did.
// A file without an owner (empty, or garbage) is Owned by pid 0.
LockFileState ReadLockOwner(const std::string& lockFile, pid_t& owner) {
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT ? LockFileState::Missing : LockFileState::Unreadable;
    }
    char buffer[64];
    ssize_t size = 0;
    do {
        size = ::read(fd, buffer, sizeof buffer);
    } while (size < 0 && errno == EINTR);
    ::close(fd);
    owner = 0;
    if (size < 0) {
        return LockFileState::Unreadable;
    }
    std::string text(buffer, static_cast<std::size_t>(size));
    const std::string::size_type first = text.find_first_not_of(" \t\n");
    const std::string::size_type last = text.find_last_not_of(" \t\n");
    if (first != std::string::npos && ParseProcessId(text.substr(first, last - first + 1), owner)) {
        return LockFileState::Owned;
    }
    if (size == static_cast<ssize_t>(sizeof(int))) {
        int binary = 0;
        std::memcpy(&binary, buffer, sizeof binary);
        owner = binary > 0 ? static_cast<pid_t>(binary) : 0;
    }
    return LockFileState::Owned;
}

bool ProcessLives(pid_t pid) {
    // EPERM: it lives, under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

enum class LockFileResult { Taken, Held, WithoutLockFile };

// Makes the lock file ours: a new one, or one whose owner has gone.
LockFileResult TakeLockFile(const std::string& lockFile) {
    const pid_t self = ::getpid();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd =
            ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            char text[16];
            const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(self));
            const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
            if (::close(fd) != 0 || !written) {
                ::unlink(lockFile.c_str());
                return LockFileResult::WithoutLockFile;
            }
            return LockFileResult::Taken;
        }
        if (errno != EEXIST) {
            // A lock folder that is missing, or not ours to write.
            return LockFileResult::WithoutLockFile;
        }
        pid_t owner = 0;
        LockFileState state = ReadLockOwner(lockFile, owner);
        if (state == LockFileState::Owned && owner == 0) {
            // Perhaps made a moment ago and not yet written: look once more.
            (void)::poll(nullptr, 0, 50);
            state = ReadLockOwner(lockFile, owner);
        }
        if (state == LockFileState::Missing) {
            continue;
        }
        if (state == LockFileState::Unreadable) {
            return LockFileResult::Held;
        }
        // Our own pid is stale too: this process got past the flock, so no
        // port of ours holds the device.
        if (owner > 0 && owner != self && ProcessLives(owner)) {
            return LockFileResult::Held;
        }
        if (::unlink(lockFile.c_str()) != 0 && errno != ENOENT) {
            return LockFileResult::WithoutLockFile;
        }
    }
    return LockFileResult::Held;
}

// Removes the lock file if it is still ours.
void ReleaseLockFile(const std::string& lockFile) {
    pid_t owner = 0;
    if (ReadLockOwner(lockFile, owner) == LockFileState::Owned && owner == ::getpid()) {
        ::unlink(lockFile.c_str());
    }
}

bool IsProcessId(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

// Whether a process other than this one has the device open, by the
// descriptors that the process folder shows of each. Processes we may not
// inspect are passed over.
bool OpenInAnotherProcess(const std::string& processFolder, dev_t device) {
    DIR* processes = ::opendir(processFolder.c_str());
    if (processes == nullptr) {
        return false;
    }
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(processes);
        if (process == nullptr) {
            break;
        }
        if (!IsProcessId(process->d_name) || self == process->d_name) {
            continue;
        }
        const std::string fdFolder = processFolder + "/" + process->d_name + "/fd";
        DIR* descriptors = ::opendir(fdFolder.c_str());
        if (descriptors == nullptr) {
            continue;
        }
        while (const dirent* descriptor = ::readdir(descriptors)) {
            if (descriptor->d_name[0] == '.') {
                continue;
            }
            const std::string link = fdFolder + "/" + descriptor->d_name;
            // Pipes, sockets and anonymous inodes have no path: no need to
            // look at them.
            char target[2];
            if (::readlink(link.c_str(), target, sizeof target) <= 0 || target[0] != '/') {
                continue;
            }
            struct stat info {};
            if (::stat(link.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
                info.st_rdev == device) {
                found = true;
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return found;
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
    : m_writeTimeoutMs(writeTimeoutMs),
      m_lockFolder(std::move(lockFolder)),
      m_processFolder(std::move(processFolder)) {}

SerialHandle TermiosSerialLayer::Open(const std::string& path) {
    // Never blocking: a line without carrier does not hold the open up, and
    // Write waits for the port itself, for a limited time.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return InvalidSerialHandle;
    }
    struct stat device {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &device) != 0 ||
        (S_ISCHR(device.st_mode) && OpenInAnotherProcess(m_processFolder, device.st_rdev))) {
        ::close(fd);
        return InvalidSerialHandle;
    }
    const std::string lockFile = m_lockFolder + "/LCK.." + DeviceName(path);
    switch (TakeLockFile(lockFile)) {
        case LockFileResult::Held:
            ::close(fd);
            return InvalidSerialHandle;
        case LockFileResult::Taken:
            m_lockFiles[fd] = lockFile;
            break;
        case LockFileResult::WithoutLockFile:
            break;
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
    const auto lock = m_lockFiles.find(Fd(port));
    if (lock != m_lockFiles.end()) {
        ReleaseLockFile(lock->second);
        m_lockFiles.erase(lock);
    }
    ::close(Fd(port));
}

SerialLayer& SystemSerialLayer() {
    static TermiosSerialLayer layer;
    return layer;
}

}  // namespace device
