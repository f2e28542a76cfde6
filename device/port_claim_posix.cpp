// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_claim.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace device {

namespace {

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

// Makes the lock file ours: a new one, or one whose owner has gone. `owner`
// is the live owner of one that is Held, 0 where it cannot be read.
LockFileResult TakeLockFile(const std::string& lockFile, pid_t& owner) {
    const pid_t self = ::getpid();
    owner = 0;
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
            owner = 0;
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
    owner = 0;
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

// The number K of the pseudo terminal whose port side `device` is, -1 for any
// other device. The number is the device's own, whatever name the port was
// opened by: /dev/pts/K, a link to it, or a bind mount of it over another
// name (/dev/ttyS0 in a container, say). Linux gives the port sides the
// majors 136 to 143, 256 terminals to a major.
int PseudoTerminalIndex(const struct stat& device) {
    const unsigned int major = ::major(device.st_rdev);
    if (!S_ISCHR(device.st_mode) || major < 136 || major > 143) {
        return -1;
    }
    return static_cast<int>((major - 136) * 256 + ::minor(device.st_rdev));
}

// Whether the descriptor `descriptor` of a process, a pseudo terminal's
// master side, is that of the pseudo terminal number `index`: its fdinfo
// then says "tty-index: K".
bool IsMasterOf(const std::string& processFolder, const char* process, const char* descriptor,
                int index) {
    const std::string info = processFolder + "/" + process + "/fdinfo/" + descriptor;
    const int fd = ::open(info.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[512];
    const ssize_t size = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (size <= 0) {
        return false;
    }
    buffer[size] = '\0';
    const char* field = std::strstr(buffer, "tty-index:");
    if (field == nullptr) {
        return false;
    }
    field += sizeof "tty-index:" - 1;
    while (*field == ' ' || *field == '\t') {
        ++field;
    }
    std::string number;
    while (*field >= '0' && *field <= '9') {
        number += *field++;
    }
    return !number.empty() && number == std::to_string(index);
}

// Whether two device files are the same device. A pseudo terminal's number
// is its place in one instance of the pseudo terminals' file system (a
// container, a sandbox has one of its own, where 136:0 is another terminal
// than outside): those are the same only in the same file system. Any other
// device is the same hardware whichever device file names it.
bool SameDevice(const struct stat& one, const struct stat& other) {
    if (one.st_rdev != other.st_rdev) {
        return false;
    }
    return PseudoTerminalIndex(one) < 0 || one.st_dev == other.st_dev;
}

// A process other than this one that has the device open, by the
// descriptors that the process folder shows of each; 0 for none. Processes
// we may not inspect are passed over. A process that also holds the master
// side of the very pseudo terminal (number `ptsIndex`) is the line's far end
// (socat, say, which keeps its own port side open), not another user of the
// port.
pid_t OtherProcessWithDevice(const std::string& processFolder, const struct stat& device,
                             int ptsIndex) {
    DIR* processes = ::opendir(processFolder.c_str());
    if (processes == nullptr) {
        return 0;
    }
    const std::string self = std::to_string(::getpid());
    const dev_t master = makedev(5, 2);  // /dev/ptmx
    pid_t found = 0;
    while (found == 0) {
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
        bool hasDevice = false;
        bool farEnd = false;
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
            if (::stat(link.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
                continue;
            }
            if (SameDevice(info, device)) {
                hasDevice = true;
            } else if (ptsIndex >= 0 && info.st_rdev == master &&
                       IsMasterOf(processFolder, process->d_name, descriptor->d_name, ptsIndex)) {
                farEnd = true;
            }
        }
        ::closedir(descriptors);
        if (hasDevice && !farEnd) {
            (void)ParseProcessId(process->d_name, found);
        }
    }
    ::closedir(processes);
    return found;
}

// The name under which the process folder lists a process; empty where it
// cannot be read.
std::string ProgramName(const std::string& processFolder, pid_t pid) {
    const std::string comm = processFolder + "/" + std::to_string(pid) + "/comm";
    const int fd = ::open(comm.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char buffer[64];
    const ssize_t size = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (size <= 0) {
        return {};
    }
    std::string name(buffer, static_cast<std::size_t>(size));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) {
        name.pop_back();
    }
    return name;
}

void Holding(const std::string& processFolder, pid_t pid, PortHolder& holder) {
    holder.pid = static_cast<int>(pid);
    holder.program = pid > 0 ? ProgramName(processFolder, pid) : std::string();
}

}  // namespace

PortClaim::PortClaim(PortClaim&& other) noexcept
    : m_port(std::exchange(other.m_port, -1)), m_lockFile(std::move(other.m_lockFile)) {
    other.m_lockFile.clear();
}

PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_port = std::exchange(other.m_port, -1);
        m_lockFile = std::move(other.m_lockFile);
        other.m_lockFile.clear();
    }
    return *this;
}

bool PortClaim::Take(SerialHandle port, const std::string& path, const PortClaimPlaces& places,
                     PortHolder& holder) {
    Release();
    holder = PortHolder{};
    const int fd = static_cast<int>(port);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another program's flock names no one; the process folder may.
        struct stat device {};
        if (::fstat(fd, &device) == 0 && S_ISCHR(device.st_mode)) {
            const pid_t other =
                OtherProcessWithDevice(places.processFolder, device, PseudoTerminalIndex(device));
            Holding(places.processFolder, other, holder);
        }
        return false;
    }
    struct stat device {};
    if (::fstat(fd, &device) != 0) {
        return false;
    }
    if (S_ISCHR(device.st_mode)) {
        const pid_t other =
            OtherProcessWithDevice(places.processFolder, device, PseudoTerminalIndex(device));
        if (other != 0) {
            Holding(places.processFolder, other, holder);
            return false;
        }
    }
    const std::string lockFile = places.lockFolder + "/LCK.." + DeviceName(path);
    pid_t owner = 0;
    switch (TakeLockFile(lockFile, owner)) {
        case LockFileResult::Held:
            Holding(places.processFolder, owner, holder);
            return false;
        case LockFileResult::Taken:
            m_lockFile = lockFile;
            break;
        case LockFileResult::WithoutLockFile:
            break;
    }
    (void)::ioctl(fd, TIOCEXCL);
    m_port = fd;
    return true;
}

void PortClaim::Release() {
    if (m_port < 0) {
        return;
    }
    // On a pseudo terminal the exclusive flag would outlive the port's holder
    // for as long as the other side stays open.
    (void)::ioctl(m_port, TIOCNXCL);
    if (!m_lockFile.empty()) {
        ReleaseLockFile(m_lockFile);
        m_lockFile.clear();
    }
    // The flock goes with the port's descriptor.
    m_port = -1;
}

}  // namespace device
