// SPDX-License-Identifier: GPL-3.0-or-later
// The system's serial layer, against pseudo terminals: the line settings as
// the other side reads them back, raw bytes, exclusive holding of a port,
// the reasons of a port that does not open, and lines made by socat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "device/port_failure.h"
#include "device/serial_layer_posix.h"
#include "support/pseudo_terminal_port.h"
#include "support/serial_layer_checks.h"
#include "support/temporary_directory.h"

namespace {

using namespace device;

// A folder of the test's own, removed afterwards.
class OwnFolder {
public:
    explicit OwnFolder(const std::string& prefix) : m_path(MakeEmptyFolder(prefix)) {}
    ~OwnFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Another program: `sleep 300`, its input from `input` where one is given
// (as `sleep 300 < /dev/pts/N`, which holds the port without any lock).
// It keeps none of the test's own descriptors. Killed when the object goes.
class SleepingProgram {
public:
    explicit SleepingProgram(const std::string& input = "") {
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!input.empty()) {
                const int fd = ::open(input.c_str(), O_RDWR | O_NOCTTY);
                if (fd < 0 || ::dup2(fd, 0) < 0) {
                    (void)!::write(started[1], "x", 1);
                    ::_exit(127);
                }
            }
            ::execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
            (void)!::write(started[1], "x", 1);
            ::_exit(127);
        }
        ::close(started[1]);
        // The pipe closes without a byte once sleep runs.
        char failed = 0;
        m_running = m_pid > 0 && ::read(started[0], &failed, 1) == 0;
        ::close(started[0]);
    }
    ~SleepingProgram() { End(); }
    SleepingProgram(const SleepingProgram&) = delete;
    SleepingProgram& operator=(const SleepingProgram&) = delete;

    bool Running() const { return m_running; }
    pid_t Pid() const { return m_pid; }
    void End() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        m_running = false;
    }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

// The pid of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string LockText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

class TermiosSerialLayerTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (port != InvalidSerialHandle) {
            serial.Close(port);
        }
    }

    // Opens the pseudo terminal's port side and gives it the device's line.
    void OpenDeviceLine() {
        port = serial.Open(line.Path());
        ASSERT_NE(port, InvalidSerialHandle);
        PortSettings settings;
        ASSERT_TRUE(serial.ReadSettings(port, settings));
        ASSERT_TRUE(serial.ApplySettings(port, DeviceLine(settings)));
    }

    // The lock file of the pseudo terminal in the test's lock folder.
    std::string LockFile() const { return locks.Path() + "/LCK.." + BaseName(line.Path()); }

    OwnFolder locks{"programator-locks"};
    TermiosSerialLayer serial{WriteTimeoutMs, locks.Path()};
    PseudoTerminalPort line;
    SerialHandle port = InvalidSerialHandle;
};

TEST_F(TermiosSerialLayerTest, TheOtherSideReadsBack4800Baud8N2WithoutFlowControl) {
    // Start from a line that has everything the device's line must not have.
    termios before = line.LineSettings();
    before.c_cflag =
        (before.c_cflag & ~static_cast<tcflag_t>(CSIZE | CSTOPB)) | CS7 | PARENB | PARODD | CRTSCTS;
    before.c_iflag |= IXON | IXOFF | ICRNL | INPCK;
    before.c_oflag |= OPOST | ONLCR;
    before.c_lflag |= ICANON | ECHO | ISIG;
    cfsetospeed(&before, B9600);
    cfsetispeed(&before, B9600);
    ASSERT_EQ(tcsetattr(line.PortSide(), TCSANOW, &before), 0);

    OpenDeviceLine();

    const termios after = line.LineSettings();
    EXPECT_EQ(cfgetospeed(&after), B4800);
    EXPECT_EQ(cfgetispeed(&after), B4800);
    EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(after.c_cflag & CSTOPB, 0u) << "two stop bits";
    EXPECT_EQ(after.c_cflag & (PARENB | PARODD), 0u) << "no parity";
    EXPECT_EQ(after.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
    EXPECT_EQ(after.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no XON/XOFF";
    EXPECT_EQ(after.c_iflag & (ICRNL | INPCK), 0u);
    EXPECT_EQ(after.c_oflag & OPOST, 0u) << "raw output";
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw input";
    EXPECT_NE(after.c_cflag & CLOCAL, 0u) << "the line does not wait for carrier";
}

TEST_F(TermiosSerialLayerTest, SettingsTheRecordDoesNotCarryKeepTheirValues) {
    termios before = line.LineSettings();
    before.c_cc[VSTART] = 0x05;
    before.c_cc[VSTOP] = 0x06;
    before.c_cc[VINTR] = 0x07;
    before.c_cc[VMIN] = 3;
    before.c_cc[VTIME] = 9;
    ASSERT_EQ(tcsetattr(line.PortSide(), TCSANOW, &before), 0);

    port = serial.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);
    PortSettings settings;
    ASSERT_TRUE(serial.ReadSettings(port, settings));
    EXPECT_EQ(settings.XonChar, 0x05);
    EXPECT_EQ(settings.XoffChar, 0x06);
    ASSERT_TRUE(serial.ApplySettings(port, DeviceLine(settings)));

    const termios after = line.LineSettings();
    EXPECT_EQ(after.c_cc[VSTART], 0x05);
    EXPECT_EQ(after.c_cc[VSTOP], 0x06);
    EXPECT_EQ(after.c_cc[VINTR], 0x07);
    EXPECT_EQ(after.c_cc[VMIN], 3);
    EXPECT_EQ(after.c_cc[VTIME], 9);
}

TEST_F(TermiosSerialLayerTest, ReadingGivesBackWhatWasApplied) {
    OpenDeviceLine();
    PortSettings read;
    ASSERT_TRUE(serial.ReadSettings(port, read));
    EXPECT_EQ(read.BaudRate, 4800u);
    EXPECT_EQ(read.ByteSize, 8);
    EXPECT_EQ(read.Parity, PortSettings::NOPARITY);
    EXPECT_EQ(read.StopBits, PortSettings::TWOSTOPBITS);
    EXPECT_EQ(read.Get(PortSettings::fOutxCtsFlow), 0u);
    EXPECT_EQ(read.Get(PortSettings::fOutX), 0u);
    EXPECT_EQ(read.Get(PortSettings::fInX), 0u);
    // A pseudo terminal has no modem lines: they read as off.
    EXPECT_EQ(read.Get(PortSettings::fDtrControl), PortSettings::DTR_CONTROL_DISABLE);
    EXPECT_EQ(read.Get(PortSettings::fRtsControl), PortSettings::RTS_CONTROL_DISABLE);
}

TEST_F(TermiosSerialLayerTest, RtsOnIsNoFailureOnAPortWithoutModemLines) {
    port = serial.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);
    PortSettings settings;
    ASSERT_TRUE(serial.ReadSettings(port, settings));
    settings = DeviceLine(settings);
    settings.Set(PortSettings::fRtsControl, PortSettings::RTS_CONTROL_ENABLE);
    settings.Set(PortSettings::fDtrControl, PortSettings::DTR_CONTROL_ENABLE);
    EXPECT_TRUE(serial.ApplySettings(port, settings));
}

TEST_F(TermiosSerialLayerTest, ALineThatCannotTakeTheSettingsIsRefused) {
    port = serial.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);
    ExpectSpoiltLineSettingsRefused(serial, port);
}

TEST_F(TermiosSerialLayerTest, EveryByteValueGoesOutUnchanged) {
    OpenDeviceLine();
    const std::string all = AllByteValues();
    ASSERT_TRUE(serial.Write(port, all.data(), all.size()));
    EXPECT_EQ(line.ReceiveUntil([] { return true; }), all);
}

TEST_F(TermiosSerialLayerTest, AWriteAfterTheLineIsGoneFails) {
    OpenDeviceLine();
    ASSERT_TRUE(serial.Write(port, "x", 1));
    line.HangUp();
    EXPECT_FALSE(serial.Write(port, "x", 1));
}

TEST_F(TermiosSerialLayerTest, ALineThatTakesNothingMoreFailsTheWriteInsteadOfHanging) {
    // The device side reads nothing: the line's buffers fill up and stay full.
    TermiosSerialLayer impatient(50, locks.Path());
    port = impatient.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);
    PortSettings settings;
    ASSERT_TRUE(impatient.ReadSettings(port, settings));
    ASSERT_TRUE(impatient.ApplySettings(port, DeviceLine(settings)));
    const std::string block(4096, 'x');
    bool failed = false;
    for (int i = 0; i < 1000 && !failed; ++i) {
        failed = !impatient.Write(port, block.data(), block.size());
    }
    EXPECT_TRUE(failed) << "4 MB went into a line that nobody reads";

    // Once the device reads again, the port takes records as before.
    (void)line.Take();
    EXPECT_TRUE(impatient.Write(port, "abc", 3));
    impatient.Close(port);
    port = serial.Open(line.Path());
    EXPECT_NE(port, InvalidSerialHandle);
}

TEST_F(TermiosSerialLayerTest, AHeldPortCannotBeOpenedAgainUntilItIsClosed) {
    port = serial.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);

    EXPECT_EQ(serial.Open(line.Path()), InvalidSerialHandle);
    TermiosSerialLayer other(WriteTimeoutMs, locks.Path());
    EXPECT_EQ(other.Open(line.Path()), InvalidSerialHandle);

    serial.Close(port);
    port = serial.Open(line.Path());
    EXPECT_NE(port, InvalidSerialHandle);
}

TEST_F(TermiosSerialLayerTest, AnotherProgramHoldsThePortUntilItEndsByAnyMeans) {
    // Made before the fork: the holder is killed and removes nothing.
    const OwnFolder noProcesses("programator-no-processes");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Another program that holds the port and is then killed. It locks
        // the port but does not look for other processes that have it open:
        // this one, the test, has.
        TermiosSerialLayer holding(WriteTimeoutMs, locks.Path(), noProcesses.Path());
        const char held = holding.Open(line.Path()) != InvalidSerialHandle ? 1 : 0;
        (void)!write(ready[1], &held, 1);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = 0;
    const bool told = read(ready[0], &held, 1) == 1;
    close(ready[0]);
    const SerialHandle second = serial.Open(line.Path());
    const bool busy = second == InvalidSerialHandle;
    if (!busy) {
        serial.Close(second);
    }
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    ASSERT_TRUE(told && held == 1) << "the other program could not open the port";
    EXPECT_TRUE(busy) << "opened while another program held it";
    EXPECT_EQ(ReadFileBytes(LockFile()), LockText(holder)) << "its lock file stays behind";

    // The killed program's lock is gone with it, and its lock file is stale.
    // (Its exclusive flag would stay on a pseudo terminal, whose line side
    // the test keeps open, and turn away users other than root; a real port
    // drops it on last close.)
    ASSERT_EQ(flock(line.PortSide(), LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(flock(line.PortSide(), LOCK_UN), 0);
    if (geteuid() == 0) {
        port = serial.Open(line.Path());
        EXPECT_NE(port, InvalidSerialHandle);
        EXPECT_EQ(ReadFileBytes(LockFile()), LockText(getpid()));
    }
}

TEST_F(TermiosSerialLayerTest, AProgramThatMerelyHasThePortOpenKeepsItFromOpening) {
    // The test's own descriptor of the port side is no other program's.
    port = serial.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);
    serial.Close(port);
    port = InvalidSerialHandle;

    SleepingProgram holder(line.Path());  // sleep 300 < /dev/pts/N: no flock, no lock file
    ASSERT_TRUE(holder.Running());
    const SerialHandle held = serial.Open(line.Path());
    EXPECT_EQ(held, InvalidSerialHandle) << "opened while another program had it open";
    if (held != InvalidSerialHandle) {
        serial.Close(held);
    }
    EXPECT_FALSE(std::filesystem::exists(LockFile())) << "a port not held leaves no lock file";

    holder.End();
    port = serial.Open(line.Path());
    EXPECT_NE(port, InvalidSerialHandle);
}

TEST_F(TermiosSerialLayerTest, ALockFileOfALiveOwnerKeepsThePortAndAStaleOneIsTakenOver) {
    SleepingProgram owner;
    ASSERT_TRUE(owner.Running());
    const std::string ownerPid = std::to_string(owner.Pid());
    const int livePid = owner.Pid();
    const struct {
        const char* what;
        std::string content;
        bool opens;
    } cases[] = {
        {"a live owner", LockText(owner.Pid()), false},
        {"a live owner, written without blanks", ownerPid + "\n", false},
        {"a live owner as a binary int, as the oldest programs wrote it",
         std::string(reinterpret_cast<const char*>(&livePid), sizeof livePid), false},
        {"an owner that has ended", LockText(EndedProcess()), true},
        {"this process, from an earlier run with the same pid", LockText(getpid()), true},
        {"no owner at all", "garbage", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(LockFile(), c.content);

        const SerialHandle opened = serial.Open(line.Path());

        EXPECT_EQ(opened != InvalidSerialHandle, c.opens);
        if (opened == InvalidSerialHandle) {
            EXPECT_EQ(ReadFileBytes(LockFile()), c.content) << "another's lock file is left alone";
            continue;
        }
        EXPECT_EQ(ReadFileBytes(LockFile()), LockText(getpid())) << "the lock file is ours";
        serial.Close(opened);
        EXPECT_FALSE(std::filesystem::exists(LockFile())) << "ours goes with Close";
    }
}

TEST_F(TermiosSerialLayerTest, APortIsLockedUnderTheNameOfTheDeviceThatItsLinkLeadsTo) {
    DeviceFolder devices;
    devices.Link("COM1", line.Path());

    port = serial.Open(devices.Path() + "/COM1");
    ASSERT_NE(port, InvalidSerialHandle);

    EXPECT_EQ(ReadFileBytes(LockFile()), LockText(getpid()));
    EXPECT_FALSE(std::filesystem::exists(locks.Path() + "/LCK..COM1"));
    serial.Close(port);
    port = InvalidSerialHandle;
    EXPECT_TRUE(std::filesystem::is_empty(locks.Path()));
}

TEST_F(TermiosSerialLayerTest, ALockFolderThatTakesNoLockFileIsNoFailure) {
    WriteFileBytes(locks.Path() + "/file", "");
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {
        {"no such folder", locks.Path() + "/missing"},
        {"a file in place of the folder", locks.Path() + "/file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TermiosSerialLayer withoutLocks(WriteTimeoutMs, c.folder);
        const SerialHandle opened = withoutLocks.Open(line.Path());
        ASSERT_NE(opened, InvalidSerialHandle);
        EXPECT_EQ(serial.Open(line.Path()), InvalidSerialHandle) << "held all the same";
        withoutLocks.Close(opened);
    }
}

TEST_F(TermiosSerialLayerTest, WhatIsNoPortCannotBeSetUp) {
    TemporaryDirectory folder;
    EXPECT_EQ(serial.Open(folder.File("ttyS0")), InvalidSerialHandle) << "missing";

    WriteFileBytes(folder.File("file"), "");
    const SerialHandle file = serial.Open(folder.File("file"));
    ASSERT_NE(file, InvalidSerialHandle);
    PortSettings settings;
    EXPECT_FALSE(serial.ReadSettings(file, settings));
    EXPECT_FALSE(serial.ApplySettings(file, DeviceLine(settings)));
    serial.Close(file);
}

TEST_F(TermiosSerialLayerTest, APortThatDoesNotOpenSaysWhy) {
    TemporaryDirectory folder;
    PortFailure failure;
    EXPECT_EQ(serial.Open(folder.File("ttyUSB9"), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Missing);
    EXPECT_EQ(failure.systemError, ENOENT);
    EXPECT_EQ(failure.systemMessage, std::strerror(ENOENT));

    // Held by this program's own layer: the flock says so, and no other
    // process is named.
    port = serial.Open(line.Path());
    ASSERT_NE(port, InvalidSerialHandle);
    TermiosSerialLayer other(WriteTimeoutMs, locks.Path());
    EXPECT_EQ(other.Open(line.Path(), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Held);
    EXPECT_EQ(failure.holder.pid, 0);
    serial.Close(port);
    port = InvalidSerialHandle;

    // Held by another program's lock file: its owner is named.
    SleepingProgram owner;
    ASSERT_TRUE(owner.Running());
    WriteFileBytes(LockFile(), LockText(owner.Pid()));
    EXPECT_EQ(serial.Open(line.Path(), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Held);
    EXPECT_EQ(failure.holder.pid, owner.Pid());
    EXPECT_EQ(failure.holder.program, "sleep");
    std::filesystem::remove(LockFile());

    // A port that opens has no failure.
    port = serial.Open(line.Path(), failure);
    EXPECT_NE(port, InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::None);
}

TEST_F(TermiosSerialLayerTest, AProgramThatHasThePortOpenIsNamed) {
    SleepingProgram holder(line.Path());
    ASSERT_TRUE(holder.Running());
    PortFailure failure;
    EXPECT_EQ(serial.Open(line.Path(), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Held);
    EXPECT_EQ(failure.holder.pid, holder.Pid());
    EXPECT_EQ(failure.holder.program, "sleep");
}

// Another process that holds both sides of the test's pseudo terminal, as
// socat holds its own: the line's far end. Ended when the object goes.
class FarEnd {
public:
    FarEnd() {
        m_pid = ::fork();
        if (m_pid == 0) {
            // Keeps the descriptors it was forked with, the master side and
            // the port side.
            for (;;) {
                ::pause();
            }
        }
    }
    ~FarEnd() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

TEST_F(TermiosSerialLayerTest, TheLinesFarEndIsNoOtherProgramButASecondOpenerStillIs) {
    const FarEnd farEnd;
    ASSERT_TRUE(farEnd.Running());
    PortFailure failure;
    port = serial.Open(line.Path(), failure);
    ASSERT_NE(port, InvalidSerialHandle) << PortFailureDetails(failure, line.Path(), "");
    serial.Close(port);
    port = InvalidSerialHandle;

    SleepingProgram second(line.Path());
    ASSERT_TRUE(second.Running());
    EXPECT_EQ(serial.Open(line.Path(), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Held);
    EXPECT_EQ(failure.holder.pid, second.Pid());
}

// A linked pair of pseudo terminals made by socat, as users reach a network
// serial server or another program: COM1 is the program's end, "line" the
// device's. socat keeps the port side of its own pseudo terminals open.
class SocatPair {
public:
    SocatPair() : m_folder("programator-socat") {
        m_pid = ::fork();
        if (m_pid == 0) {
            const std::string port = "pty,raw,echo=0,link=" + Port();
            const std::string far = "pty,raw,echo=0,link=" + Line();
            ::execlp("socat", "socat", port.c_str(), far.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0;
             i < 100 && !(std::filesystem::exists(Port()) && std::filesystem::exists(Line()));
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~SocatPair() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    bool Up() const { return std::filesystem::exists(Port()) && std::filesystem::exists(Line()); }
    std::string Port() const { return m_folder.Path() + "/COM1"; }
    std::string Line() const { return m_folder.Path() + "/line"; }

private:
    OwnFolder m_folder;
    pid_t m_pid = -1;
};

TEST_F(TermiosSerialLayerTest, ASocatLineOpensWithTheSystemsProcessesAndTheBytesArrive) {
    if (::system("command -v socat >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no socat";
    }
    const SocatPair pair;
    ASSERT_TRUE(pair.Up());
    // The device's end, raw, read by the test.
    const int device = ::open(pair.Line().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(device, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(device, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(device, TCSANOW, &raw), 0);

    // The layer as the program has it, but for its lock folder.
    TermiosSerialLayer system(WriteTimeoutMs, locks.Path(), "/proc");
    PortFailure failure;
    const SerialHandle opened = system.Open(pair.Port(), failure);
    ASSERT_NE(opened, InvalidSerialHandle) << PortFailureDetails(failure, pair.Port(), "");
    PortSettings settings;
    ASSERT_TRUE(system.ReadSettings(opened, settings));
    ASSERT_TRUE(system.ApplySettings(opened, DeviceLine(settings)));
    const std::string all = AllByteValues();
    ASSERT_TRUE(system.Write(opened, all.data(), all.size()));
    EXPECT_TRUE(system.Drain(opened));
    std::string received;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.size() < all.size() && std::chrono::steady_clock::now() < guard) {
        char buffer[512];
        const ssize_t count = ::read(device, buffer, sizeof buffer);
        if (count > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(received, all);
    system.Close(opened);

    // A second opener of the program's end is another program all the same.
    SleepingProgram second(pair.Port());
    ASSERT_TRUE(second.Running());
    EXPECT_EQ(system.Open(pair.Port(), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Held);
    EXPECT_EQ(failure.holder.pid, second.Pid());
    ::close(device);
}

}  // namespace
