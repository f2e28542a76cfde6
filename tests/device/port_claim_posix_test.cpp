// SPDX-License-Identifier: GPL-3.0-or-later
// Who holds a port: another program's terminal is the port's only where it
// is the same terminal, not merely one of the same number; and the line's
// far end is known by the terminal's number, whatever name the port has.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "device/port_claim.h"
#include "support/posix_children.h"
#include "support/temporary_directory.h"

namespace {

// A pseudo terminal of the instance mounted at `folder`: its master, and the
// path of its terminal side; an empty path where none could be made.
std::string NewTerminal(const std::string& folder, int& master) {
    master = ::open((folder + "/ptmx").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    unsigned int number = 0;
    int unlock = 0;
    if (master < 0 || ::ioctl(master, TIOCGPTN, &number) != 0 ||
        ::ioctl(master, TIOCSPTLCK, &unlock) != 0) {
        return "";
    }
    return folder + "/" + std::to_string(number);
}

// A child process that holds `path` open until `release` is closed; its
// id, or -1.
pid_t HoldOpen(const std::string& path, int& release) {
    int ready[2];
    int done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // An ordinary other program: none of the test's descriptors (a
        // terminal's master side among them) but its own pipes.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != ready[1] && fd != done[0]) {
                ::close(fd);
            }
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        const char answer = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char ignored;
        (void)!::read(done[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char answer = 'n';
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);
    release = done[1];
    return answer == 'y' ? child : -1;
}

TEST(PortClaimTest, ATerminalOfTheSameNumberInAnotherInstanceDoesNotHoldThePort) {
    TemporaryDirectory directory;
    std::filesystem::create_directory("locks");
    const std::optional<std::string> report = InPrivateMountNamespace([&]() -> std::string {
        // Two instances of the pseudo terminals' file system, as a sandbox
        // and the machine have; the first terminal of each is 136:0.
        for (const char* folder : {"outside", "inside"}) {
            std::filesystem::create_directory(folder);
            if (::mount("devpts", folder, "devpts", 0, "newinstance,ptmxmode=0666,mode=0620") !=
                0) {
                return std::string("cannot mount devpts: ") + std::strerror(errno);
            }
        }
        int outsideMaster = -1;
        int insideMaster = -1;
        const std::string outside = NewTerminal(directory.File("outside"), outsideMaster);
        const std::string inside = NewTerminal(directory.File("inside"), insideMaster);
        struct stat one {};
        struct stat other {};
        if (outside.empty() || inside.empty() || ::stat(outside.c_str(), &one) != 0 ||
            ::stat(inside.c_str(), &other) != 0 || one.st_rdev != other.st_rdev) {
            return "cannot make two terminals of the same number";
        }
        const device::PortClaimPlaces places{directory.File("locks"), "/proc"};
        for (const bool sameTerminal : {false, true}) {
            int release = -1;
            const pid_t holder = HoldOpen(sameTerminal ? inside : outside, release);
            if (holder < 0) {
                return "the other program cannot open its terminal";
            }
            const int port = ::open(inside.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            device::PortClaim claim;
            device::PortHolder heldBy;
            const bool taken = claim.Take(port, inside, places, heldBy);
            claim.Release();
            ::close(port);
            ::close(release);
            ::waitpid(holder, nullptr, 0);
            if (taken == sameTerminal) {
                return sameTerminal ? "claimed a terminal that another program holds"
                                    : "a terminal of the same number in another instance held "
                                      "the port";
            }
            if (sameTerminal && heldBy.pid != holder) {
                return "the holder is not named";
            }
        }
        return "";
    });
    if (!report) {
        GTEST_SKIP() << "cannot make a mount namespace of the test's own here (not root)";
    }
    EXPECT_EQ(*report, "");
}

// The line's far end, as socat is: a process that holds both sides of the
// pseudo terminal, `master` and `port`, until it is killed; its id, or -1.
pid_t HoldBothSides(int master, const std::string& port) {
    const int portSide = ::open(port.c_str(), O_RDWR | O_NOCTTY);
    if (portSide < 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        (void)master;
        for (;;) {
            ::pause();
        }
    }
    ::close(portSide);
    return child;
}

void EndChild(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(PortClaimTest, TheLinesFarEndIsKnownByTheTerminalsNumberWhateverNameThePortHas) {
    TemporaryDirectory directory;
    std::filesystem::create_directory("locks");
    const std::optional<std::string> report = InPrivateMountNamespace([&]() -> std::string {
        std::filesystem::create_directory("pts");
        if (::mount("devpts", "pts", "devpts", 0, "newinstance,ptmxmode=0666,mode=0620") != 0) {
            return std::string("cannot mount devpts: ") + std::strerror(errno);
        }
        int master = -1;
        const std::string terminal = NewTerminal(directory.File("pts"), master);
        if (terminal.empty()) {
            return "cannot make a terminal";
        }
        // The names a port is handed in by: the terminal's own, a link to
        // it, and the terminal bound over another device's name, as a
        // container is given a port.
        const std::string link = directory.File("COM1");
        const std::string bound = directory.File("ttyS0");
        std::filesystem::create_symlink(terminal, link);
        if (::close(::open(bound.c_str(), O_WRONLY | O_CREAT, 0600)) != 0 ||
            ::mount(terminal.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return std::string("cannot bind the terminal: ") + std::strerror(errno);
        }
        const pid_t farEnd = HoldBothSides(master, terminal);
        if (farEnd < 0) {
            return "the far end cannot open the terminal";
        }
        const device::PortClaimPlaces places{directory.File("locks"), "/proc"};
        std::string failures;
        for (const std::string& path : {terminal, link, bound}) {
            for (const bool secondOpener : {false, true}) {
                int release = -1;
                const pid_t second = secondOpener ? HoldOpen(path, release) : 0;
                if (second < 0) {
                    failures += path + ": the second program cannot open it\n";
                    continue;
                }
                const int port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
                device::PortClaim claim;
                device::PortHolder heldBy;
                const bool taken = port >= 0 && claim.Take(port, path, places, heldBy);
                claim.Release();
                ::close(port);
                if (secondOpener) {
                    ::close(release);
                    ::waitpid(second, nullptr, 0);
                }
                if (!secondOpener && !taken) {
                    failures += path + ": the far end was taken for another program (" +
                                std::to_string(heldBy.pid) + ")\n";
                }
                if (secondOpener && (taken || heldBy.pid != second)) {
                    failures += path + ": the second program is not named\n";
                }
            }
        }
        EndChild(farEnd);
        ::umount(bound.c_str());
        return failures;
    });
    if (!report) {
        GTEST_SKIP() << "cannot make a mount namespace of the test's own here (not root)";
    }
    EXPECT_EQ(*report, "");
}

}  // namespace
