// SPDX-License-Identifier: GPL-3.0-or-later
// The system's serial layer on Windows: what is no port, and, where the
// test's environment gives it test lines, the layer on COM1 and COM2: the line the run sets up, its
// records as they arrive, a held port, a line that takes nothing more.
//
// PROGRAMATOR_TEST_COM1_RECEIVED names a file that receives every byte
// written to COM1 (tests/windows/run_test_program.sh, in the wine sandbox,
// gives COM1 a pseudo terminal whose far end is copied there);
// PROGRAMATOR_TEST_COM2_STALLED says that COM2's far end reads nothing.
// Without them those tests are skipped: they never open a port that may be
// a real one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "device/device_record.h"
#include "device/port_failure.h"
#include "device/port_paths.h"
#include "device/programming_run.h"
#include "device/run_messages.h"
#include "device/serial_layer_win32.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_run_window.h"
#include "support/serial_layer_checks.h"
#include "support/temporary_directory.h"
#include "support/windows_for_line_settings.h"

namespace {

using namespace device;
using phonebook::PhoneBookTable;
using Clock = std::chrono::steady_clock;

TEST(Win32SerialLayerTest, WhatIsNoPortDoesNotOpenAndIsNotKeptOpen) {
    TemporaryDirectory folder;
    Win32SerialLayer serial;
    // (Not "COM1": in any folder, Windows takes that name for the port.)
    EXPECT_EQ(serial.Open(folder.File("no-port")), InvalidSerialHandle) << "missing";
    EXPECT_EQ(serial.Open(""), InvalidSerialHandle) << "no name";

    // A file opens, but takes no port time-outs.
    WriteFileBytes(folder.File("file"), "");
    EXPECT_EQ(serial.Open(folder.File("file")), InvalidSerialHandle);
    EXPECT_TRUE(::DeleteFileW(std::wstring(L"file").c_str())) << "the file is still held";
}

// Tests on COM1, whose every byte arrives in a file the test reads.
class Com1Test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* received = std::getenv("PROGRAMATOR_TEST_COM1_RECEIVED");
        if (received == nullptr || *received == '\0') {
            GTEST_SKIP() << "PROGRAMATOR_TEST_COM1_RECEIVED is not set: no test line on COM1";
        }
        m_received = received;
        m_start = ReadFileBytes(m_received).size();
    }
    void TearDown() override {
        if (port != InvalidSerialHandle) {
            serial.Close(port);
        }
    }

    // What has arrived at COM1's far end since the test began, once `count`
    // bytes have come (or 10 seconds have passed), and a moment later for
    // any bytes more.
    std::string Arrived(std::size_t count) const {
        const auto guard = Clock::now() + std::chrono::seconds(10);
        std::string bytes;
        for (;;) {
            bytes = ReadFileBytes(m_received).substr(m_start);
            if (bytes.size() >= count || Clock::now() > guard) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFileBytes(m_received).substr(m_start);
    }

    void OpenDeviceLine() {
        port = serial.Open(PortPath(SystemDeviceFolder(), "COM1"));
        ASSERT_NE(port, InvalidSerialHandle);
        PortSettings settings;
        ASSERT_TRUE(serial.ReadSettings(port, settings));
        ASSERT_TRUE(serial.ApplySettings(port, DeviceLine(settings)));
    }

    Win32SerialLayer serial;
    SerialHandle port = InvalidSerialHandle;

private:
    std::string m_received;
    std::size_t m_start = 0;
};

TEST_F(Com1Test, TheRunSetsTheLineUpAndItsRecordsArriveAsSent) {
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    table.SetSlotDescription(10, "\xA3\xF3\x64\xBC");
    table.SetSlotNumber(13, "9999999999999999");
    table.SetSlotDescription(127, "Ostatni numer 16");
    RecordingRunWindow window;
    ProgrammingRun run(serial, SystemDeviceFolder(), window);

    run.OpenPort("COM1");
    ASSERT_FALSE(run.PortError());
    run.Start();
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        run.SendRecord(table);
    }
    EXPECT_FALSE(run.Running());
    EXPECT_TRUE(window.errors.empty());
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_EQ(Arrived(4224), RecordStream(table));

    // The line keeps the run's settings after the run has let the port go.
    port = serial.Open(PortPath(SystemDeviceFolder(), "COM1"));
    ASSERT_NE(port, InvalidSerialHandle) << "the run still holds the port";
    PortSettings line;
    ASSERT_TRUE(serial.ReadSettings(port, line));
    EXPECT_EQ(line.BaudRate, 4800u);
    EXPECT_EQ(line.ByteSize, 8);
    EXPECT_EQ(line.Parity, PortSettings::NOPARITY);
    EXPECT_EQ(line.StopBits, PortSettings::TWOSTOPBITS);
    EXPECT_EQ(line.Get(PortSettings::fOutxCtsFlow), 0u);
    EXPECT_EQ(line.Get(PortSettings::fOutX), 0u);
    EXPECT_EQ(line.Get(PortSettings::fInX), 0u);
    EXPECT_NE(line.Get(PortSettings::fRtsControl), PortSettings::RTS_CONTROL_HANDSHAKE);
}

TEST_F(Com1Test, SpeedsAndStopBitsReadBackAsApplied) {
    port = serial.Open(PortPath(SystemDeviceFolder(), "COM1"));
    ASSERT_NE(port, InvalidSerialHandle);
    PortSettings found;
    ASSERT_TRUE(serial.ReadSettings(port, found));
    const struct {
        std::uint32_t baud;
        std::uint8_t stopBits;
    } cases[] = {
        {9600, PortSettings::ONESTOPBIT},
        {4800, PortSettings::TWOSTOPBITS},
        {115200, PortSettings::ONESTOPBIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        PortSettings settings = DeviceLine(found);
        settings.BaudRate = c.baud;
        settings.StopBits = c.stopBits;
        ASSERT_TRUE(serial.ApplySettings(port, settings));
        PortSettings read;
        ASSERT_TRUE(serial.ReadSettings(port, read));
        EXPECT_EQ(read.BaudRate, c.baud);
        EXPECT_EQ(read.StopBits, c.stopBits);
        EXPECT_EQ(read.ByteSize, 8);
        EXPECT_EQ(read.Parity, PortSettings::NOPARITY);
    }
}

TEST_F(Com1Test, ALineThatCannotTakeTheSettingsIsRefused) {
    port = serial.Open(PortPath(SystemDeviceFolder(), "COM1"));
    ASSERT_NE(port, InvalidSerialHandle);
    ExpectSpoiltLineSettingsRefused(serial, port);
}

TEST_F(Com1Test, EveryByteValueGoesOutUnchanged) {
    OpenDeviceLine();
    const std::string all = AllByteValues();
    ASSERT_TRUE(serial.Write(port, all.data(), all.size()));
    EXPECT_TRUE(serial.Drain(port));
    EXPECT_EQ(Arrived(all.size()), all);
}

TEST_F(Com1Test, AHeldPortCannotBeOpenedAgainUntilItIsClosed) {
    port = serial.Open(PortPath(SystemDeviceFolder(), "COM1"));
    ASSERT_NE(port, InvalidSerialHandle);

    // Another program's layer: the port's share mode keeps it out, and where
    // the system keeps no share modes for ports (wine), the port's claim.
    Win32SerialLayer other;
    const SerialHandle second = other.Open(PortPath(SystemDeviceFolder(), "COM1"));
    if (second != InvalidSerialHandle) {
        other.Close(second);
    }
    EXPECT_EQ(second, InvalidSerialHandle) << "opened while held";

    serial.Close(port);
    port = serial.Open(PortPath(SystemDeviceFolder(), "COM1"));
    EXPECT_NE(port, InvalidSerialHandle) << "still held after the close";
}

// COM10, whose number of two digits Windows opens only through the device
// namespace: the whole run arrives at its far end.
TEST(Com10Test, TheRunOnComTenSendsTheStream) {
    const char* received = std::getenv("PROGRAMATOR_TEST_COM10_RECEIVED");
    if (received == nullptr || *received == '\0') {
        GTEST_SKIP() << "PROGRAMATOR_TEST_COM10_RECEIVED is not set: no test line on COM10";
    }
    const std::size_t start = ReadFileBytes(received).size();
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dziesiąty port");
    table.SetSlotNumber(0, "10");
    table.SetSlotDescription(127, "Ostatni");
    Win32SerialLayer serial;
    RecordingRunWindow window;
    ProgrammingRun run(serial, SystemDeviceFolder(), window);

    run.OpenPort("COM10");
    ASSERT_FALSE(run.PortError()) << (window.errors.empty() ? "" : window.errors[0].details);
    run.Start();
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        run.SendRecord(table);
    }
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_TRUE(window.errors.empty());
    const auto guard = Clock::now() + std::chrono::seconds(10);
    std::string bytes;
    while ((bytes = ReadFileBytes(received).substr(start)).size() < 4224 && Clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(bytes, RecordStream(table));
}

// A port that the machine does not have says so in the details.
TEST(Win32SerialLayerTest, APortThatDoesNotExistSaysWhy) {
    Win32SerialLayer serial;
    PortFailure failure;
    EXPECT_EQ(serial.Open(PortPath(SystemDeviceFolder(), "COM77"), failure), InvalidSerialHandle);
    EXPECT_EQ(failure.kind, PortFailure::Kind::Missing) << failure.systemError;
    EXPECT_NE(failure.systemError, 0);
    EXPECT_FALSE(failure.systemMessage.empty());
}

// Writes blocks into the port until a write fails, as it must once a line
// that nobody reads is full; gives how long the failing write took, or
// nothing when 4 MB went in without a failure.
std::optional<Clock::duration> TimeOfTheWriteThatFails(Win32SerialLayer& serial,
                                                       SerialHandle port) {
    const std::string block(4096, 'x');
    for (int i = 0; i < 1000; ++i) {
        const auto started = Clock::now();
        if (!serial.Write(port, block.data(), block.size())) {
            return Clock::now() - started;
        }
    }
    return std::nullopt;
}

TEST(StalledLineTest, ALineThatTakesNothingMoreFailsTheWriteInsteadOfHanging) {
    if (std::getenv("PROGRAMATOR_TEST_COM2_STALLED") == nullptr) {
        GTEST_SKIP() << "PROGRAMATOR_TEST_COM2_STALLED is not set: no stalled test line on COM2";
    }
    const std::string com2 = PortPath(SystemDeviceFolder(), "COM2");
    const struct {
        int timeoutMs;
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
    } cases[] = {
        {100, std::chrono::milliseconds(90), std::chrono::milliseconds(1500)},
        // The program's own layer.
        {WriteTimeoutMs, std::chrono::milliseconds(1900), std::chrono::milliseconds(4000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        Win32SerialLayer serial(c.timeoutMs);
        const SerialHandle port = serial.Open(com2);
        ASSERT_NE(port, InvalidSerialHandle) << "the port stays held after a failed write";
        PortSettings settings;
        ASSERT_TRUE(serial.ReadSettings(port, settings));
        ASSERT_TRUE(serial.ApplySettings(port, DeviceLine(settings)));
        const std::optional<Clock::duration> waited = TimeOfTheWriteThatFails(serial, port);
        serial.Close(port);
        ASSERT_TRUE(waited.has_value()) << "4 MB went into a line that nobody reads";
        EXPECT_GE(*waited, c.least);
        EXPECT_LT(*waited, c.most);
    }
}

}  // namespace
