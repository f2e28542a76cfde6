// SPDX-License-Identifier: GPL-3.0-or-later
// The programming run without a window: the port's set-up sequence, the
// record stream, the run's states and how a run ends, through a recording
// serial layer and a recording stand-in for the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/device_record.h"
#include "device/programming_run.h"
#include "device/run_messages.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_message_boxes.h"
#include "support/recording_serial_layer.h"
#ifdef _WIN32
#include <filesystem>

#include "support/temporary_directory.h"
#else
#include "support/pseudo_terminal_port.h"
#endif
#ifndef _WIN32
#include "device/termios_serial_layer.h"
#endif

namespace {

using namespace phonebook;
using namespace device;

using Kind = RecordingSerialLayer::Call::Kind;
using Box = RecordingMessageBoxes::Kind;

#ifdef _WIN32
// An empty folder for the run to look its ports up in, named as Windows'
// device folder is, with its separator.
class DeviceFolder {
public:
    DeviceFolder() : m_folder(MakeEmptyFolder("programator-devices")), m_path(m_folder + "/") {}
    ~DeviceFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};
#endif

// The device that the run opens for COM<number>: the port of that name in
// the device folder on Windows, the machine's serial port number - 1
// elsewhere.
std::string DeviceOf(const DeviceFolder& devices, int number) {
#ifdef _WIN32
    return devices.Path() + "COM" + std::to_string(number);
#else
    return devices.Path() + "/ttyS" + std::to_string(number - 1);
#endif
}

// Label4, Label5, the window's enabled state and Timer1, as the run leaves
// them; every change is logged with the serial calls, to see their order.
class RecordingRunWindow : public RunWindow {
public:
    explicit RecordingRunWindow(std::vector<std::string>& log) : m_log(log) {}

    void SetProgress(const std::string& text) override {
        progress = text;
        m_log.push_back("progress " + text);
    }
    void SetStatus(const std::string& text) override {
        status = text;
        m_log.push_back("status " + text);
    }
    void SetWindowEnabled(bool on) override {
        enabled = on;
        m_log.push_back(on ? "enable" : "disable");
    }
    bool StartTimer() override {
        m_log.push_back("start timer");
        timerRunning = timerWorks;
        return timerWorks;
    }
    void StopTimer() override {
        m_log.push_back("stop timer");
        timerRunning = false;
    }

    std::string progress;
    std::string status;
    bool enabled = true;
    bool timerRunning = false;
    bool timerWorks = true;

private:
    std::vector<std::string>& m_log;
};

// The settings a port has before the program sets it up: everything the
// device's line must not have, and special characters to be kept.
PortSettings PortAsFound() {
    PortSettings settings;
    settings.DCBlength = 99;
    settings.BaudRate = 9600;
    settings.Flags = 0x7FFFF;
    settings.wReserved = 1;
    settings.XonLim = 2048;
    settings.XoffLim = 512;
    settings.ByteSize = 7;
    settings.Parity = PortSettings::EVENPARITY;
    settings.StopBits = PortSettings::ONESTOPBIT;
    settings.XonChar = 0x11;
    settings.XoffChar = 0x13;
    settings.ErrorChar = '?';
    settings.EofChar = 0x1A;
    settings.EvtChar = 0x0D;
    settings.wReserved1 = 3;
    return settings;
}

class ProgrammingRunTest : public ::testing::Test {
protected:
    ProgrammingRunTest() { serial.current = PortAsFound(); }

    // Opens COM1, starts the run and sends `ticks` records.
    void StartAndTick(int ticks) {
        run.OpenPort("COM1");
        ASSERT_FALSE(run.PortError());
        run.Start();
        for (int i = 0; i < ticks; ++i) {
            run.SendRecord(table);
        }
    }

    std::string Stream() const { return RecordStream(table); }

    DeviceFolder devices;
    RecordingSerialLayer serial;
    RecordingMessageBoxes boxes;
    RecordingRunWindow window{serial.log};
    ProgrammingRun run{serial, devices.Path(), boxes, window};
    PhoneBookTable table;
};

TEST_F(ProgrammingRunTest, OpenPortSetsTheLineUpInThreeSettingsWithOneRtsPulse) {
    run.OpenPort("COM2");

    EXPECT_EQ(serial.Kinds(),
              std::vector<Kind>({Kind::Open, Kind::ReadSettings, Kind::ApplySettings,
                                 Kind::ApplySettings, Kind::ApplySettings}));
    EXPECT_EQ(serial.calls.front().path, DeviceOf(devices, 2));
    EXPECT_FALSE(run.PortError());
    EXPECT_EQ(run.PortName(), "COM2");
    EXPECT_EQ(run.PortHandle(), serial.handle);
    EXPECT_EQ(serial.HeldPorts(), 1);
    EXPECT_FALSE(serial.wrongHandleSeen);
    EXPECT_TRUE(boxes.shown.empty());

    const std::vector<PortSettings> applied = serial.Applied();
    ASSERT_EQ(applied.size(), 3u);
    const std::uint32_t flagWords[] = {0, 0x1000, 0};
    const std::uint32_t rts[] = {PortSettings::RTS_CONTROL_DISABLE,
                                 PortSettings::RTS_CONTROL_ENABLE,
                                 PortSettings::RTS_CONTROL_DISABLE};
    for (std::size_t i = 0; i < applied.size(); ++i) {
        SCOPED_TRACE("setting " + std::to_string(i + 1));
        // The port's own settings, but for the fields of the device's line.
        PortSettings expected = PortAsFound();
        expected.DCBlength = 28;
        expected.BaudRate = 4800;
        expected.ByteSize = 8;
        expected.Parity = PortSettings::NOPARITY;
        expected.StopBits = PortSettings::TWOSTOPBITS;
        expected.Flags = flagWords[i];
        EXPECT_EQ(applied[i], expected);
        EXPECT_EQ(applied[i].Get(PortSettings::fDtrControl), PortSettings::DTR_CONTROL_DISABLE);
        EXPECT_EQ(applied[i].Get(PortSettings::fRtsControl), rts[i]);
        EXPECT_EQ(applied[i].Get(PortSettings::fOutxCtsFlow), 0u);
        EXPECT_EQ(applied[i].Get(PortSettings::fOutX), 0u);
        EXPECT_EQ(applied[i].Get(PortSettings::fInX), 0u);
    }
    EXPECT_EQ(run.Settings(), applied.back());
}

TEST_F(ProgrammingRunTest, APortThatCannotBeOpenedOrSetUpGetsTheBoxAndIsLetGo) {
    const struct {
        const char* what;
        bool failOpen;
        bool failRead;
        int failApply;
        std::vector<Kind> calls;
    } cases[] = {
        {"open", true, false, 0, {Kind::Open}},
        {"reading the settings", false, true, 0, {Kind::Open, Kind::ReadSettings, Kind::Close}},
        {"first setting",
         false,
         false,
         1,
         {Kind::Open, Kind::ReadSettings, Kind::ApplySettings, Kind::Close}},
        {"third setting",
         false,
         false,
         3,
         {Kind::Open, Kind::ReadSettings, Kind::ApplySettings, Kind::ApplySettings,
          Kind::ApplySettings, Kind::Close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSerialLayer failing;
        failing.failOpen = c.failOpen;
        failing.failRead = c.failRead;
        failing.failApply = c.failApply;
        RecordingMessageBoxes shown;
        std::vector<std::string> log;
        RecordingRunWindow untouched(log);
        ProgrammingRun failed(failing, devices.Path(), shown, untouched);

        failed.OpenPort("COM3");

        EXPECT_EQ(failing.Kinds(), c.calls);
        EXPECT_EQ(failing.calls.front().path, DeviceOf(devices, 3));
        EXPECT_TRUE(failed.PortError());
        EXPECT_EQ(failed.PortHandle(), InvalidSerialHandle);
        EXPECT_EQ(failing.HeldPorts(), 0);
        EXPECT_EQ(shown.shown,
                  std::vector<RecordingMessageBoxes::Shown>({{Box::Error, PortErrorMessage}}));
        EXPECT_TRUE(log.empty()) << "the window is not touched";
    }
}

TEST_F(ProgrammingRunTest, ALaterOpenTriesAgainAndClearsPortError) {
    serial.failOpen = true;
    run.OpenPort("COM1");
    EXPECT_TRUE(run.PortError());

    serial.failOpen = false;
    run.OpenPort("COM2");
    EXPECT_FALSE(run.PortError());
    EXPECT_EQ(serial.calls.back().kind, Kind::ApplySettings);
    EXPECT_EQ(serial.HeldPorts(), 1);
}

TEST_F(ProgrammingRunTest, AWholeRunSendsTheTableAndEndsInTheRunsOrder) {
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    table.SetSlotDescription(10, "\xA3\xF3\x64\xBC");
    table.SetSlotNumber(13, "9999999999999999");
    table.SetSlotDescription(127, "Ostatni numer 16");

    run.OpenPort("COM1");
    serial.log.clear();
    run.Start();
    EXPECT_EQ(serial.log,
              std::vector<std::string>({"status Programowanie", "disable", "start timer"}));
    EXPECT_EQ(run.RecordIndex(), 0);
    EXPECT_TRUE(run.Running());

    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        SCOPED_TRACE("position " + std::to_string(p));
        serial.log.clear();
        run.SendRecord(table);
        std::vector<std::string> expected = {"write 16", "write 16", "write 1"};
        if (p == 127) {
            expected.push_back("drain");
        }
        expected.push_back("progress " + std::to_string(p));
        if (p == 127) {
            expected.insert(expected.end(),
                            {"stop timer", "progress ", "status Koniec zapisywania pamięci",
                             "close", "enable"});
        }
        ASSERT_EQ(serial.log, expected);
        EXPECT_EQ(run.RecordIndex(), p + 1);
    }
    EXPECT_EQ(serial.Written(), Stream());
    EXPECT_EQ(serial.Written().size(), 4224u);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.PortHandle(), InvalidSerialHandle);
    EXPECT_EQ(serial.HeldPorts(), 0);
    EXPECT_FALSE(serial.wrongHandleSeen);
    EXPECT_TRUE(boxes.shown.empty());

    // A stray tick after the end sends nothing.
    run.SendRecord(table);
    EXPECT_EQ(serial.Written().size(), 4224u);
    EXPECT_EQ(run.RecordIndex(), 128);
}

TEST_F(ProgrammingRunTest, ASecondRunOpensThePortAgainAndSendsTheSameRecords) {
    table.SetSlotDescription(64, "Praca");
    table.SetSlotNumber(64, "4822");
    StartAndTick(128);
    const std::string first = serial.Written();
    serial.calls.clear();

    StartAndTick(128);

    EXPECT_EQ(serial.Kinds().front(), Kind::Open);
    EXPECT_EQ(serial.Written(), first);
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_EQ(serial.HeldPorts(), 0);
}

TEST_F(ProgrammingRunTest, AFailedWriteEndsTheRunAtOnceWithoutTheSuccessText) {
    const struct {
        const char* what;
        int failWriteFrom;
        int position;
    } cases[] = {
        {"description of the first record", 1, 0},
        {"digits of position 5", 3 * 5 + 2, 5},
        {"position byte of the last record", 3 * 127 + 3, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSerialLayer failing;
        failing.failWriteFrom = c.failWriteFrom;
        RecordingMessageBoxes shown;
        RecordingRunWindow form(failing.log);
        ProgrammingRun failed(failing, devices.Path(), shown, form);
        failed.OpenPort("COM1");
        failed.Start();
        for (int tick = 0; tick < 130 && form.timerRunning; ++tick) {
            failed.SendRecord(table);
        }

        EXPECT_EQ(shown.shown, std::vector<RecordingMessageBoxes::Shown>(
                                   {{Box::Error, AtPosition(WriteFailedMessage, c.position)}}));
        EXPECT_FALSE(form.timerRunning);
        EXPECT_FALSE(failed.Running());
        EXPECT_TRUE(form.enabled);
        EXPECT_EQ(form.progress, "");
        EXPECT_EQ(form.status, "");
        EXPECT_EQ(failing.HeldPorts(), 0);
        EXPECT_EQ(failed.RecordIndex(), c.position);
        // The writes before the failed one went out; that record stays incomplete.
        const int before = c.failWriteFrom - 1;
        const std::size_t fieldBytes[] = {0, 16, 32};
        EXPECT_EQ(failing.Written().size(), 33u * (before / 3) + fieldBytes[before % 3]);
        // The box comes last, when the window can be used again.
        EXPECT_EQ(failing.log.back(), "enable");
        const auto ended = std::find(failing.log.begin(), failing.log.end(), "write failed");
        ASSERT_NE(ended, failing.log.end());
        EXPECT_EQ(std::count(ended, failing.log.end(), "write failed"), 1)
            << "nothing more is written";
    }
}

TEST_F(ProgrammingRunTest, TheEndTextComesOnlyOnceThePortHasSentTheLastRecord) {
    const struct {
        const char* what;
        bool failDrain;
        std::vector<std::string> end;
        std::string status;
        std::vector<RecordingMessageBoxes::Shown> shown;
    } cases[] = {
        {"the queue empties",
         false,
         {"write 1", "drain", "progress 127", "stop timer", "progress ",
          "status Koniec zapisywania pamięci", "close", "enable"},
         ProgrammingEndStatus,
         {}},
        {"the queue never empties",
         true,
         {"write 1", "drain failed", "stop timer", "progress ", "status ", "close", "enable"},
         "",
         {{Box::Error, "Błąd przesyłania danych do urządzenia\nna pozycji 127"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSerialLayer port;
        port.failDrain = c.failDrain;
        RecordingMessageBoxes shown;
        RecordingRunWindow form(port.log);
        ProgrammingRun ending(port, devices.Path(), shown, form);
        ending.OpenPort("COM1");
        ending.Start();
        for (int tick = 0; tick < 128; ++tick) {
            ending.SendRecord(table);
        }

        ASSERT_GE(port.log.size(), c.end.size());
        EXPECT_EQ(std::vector<std::string>(port.log.end() - static_cast<long>(c.end.size()),
                                           port.log.end()),
                  c.end);
        EXPECT_EQ(std::count(port.log.begin(), port.log.end(), c.end[1]), 1)
            << "one drain, after the last record";
        EXPECT_EQ(form.status, c.status);
        EXPECT_EQ(shown.shown, c.shown);
        EXPECT_EQ(port.Written(), Stream()) << "every record went to the port";
        EXPECT_FALSE(form.timerRunning);
        EXPECT_FALSE(ending.Running());
        EXPECT_TRUE(form.enabled);
        EXPECT_EQ(port.HeldPorts(), 0);
    }
}

TEST_F(ProgrammingRunTest, ATimerThatCannotStartLeavesNoRun) {
    StartAndTick(128);  // Label5 then reads "Koniec zapisywania pamięci"
    boxes.shown.clear();
    window.timerWorks = false;

    run.OpenPort("COM1");
    run.Start();

    EXPECT_EQ(boxes.shown,
              std::vector<RecordingMessageBoxes::Shown>({{Box::Error, TimerFailedMessage}}));
    EXPECT_FALSE(run.Running());
    EXPECT_TRUE(window.enabled);
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_EQ(serial.HeldPorts(), 0);
    const std::size_t sent = serial.Written().size();
    run.SendRecord(table);
    EXPECT_EQ(serial.Written().size(), sent);
}

TEST_F(ProgrammingRunTest, ATableBeyondTheLimitsIsRefusedBeforeAnyPortIsOpened) {
    EXPECT_TRUE(run.CheckSlots(table));
    EXPECT_TRUE(boxes.shown.empty());

    table.SetSlotNumber(77, "12-34");
    EXPECT_FALSE(run.CheckSlots(table));
    EXPECT_EQ(boxes.shown, std::vector<RecordingMessageBoxes::Shown>(
                               {{Box::Error, "Nr telefonu na pozycji 77\nmusi być liczbą"}}));
    EXPECT_TRUE(serial.calls.empty());
}

TEST_F(ProgrammingRunTest, ASlotSpoiltDuringARunEndsItBeforeItsRecordGoesOut) {
    StartAndTick(3);
    table.SetSlotDescription(3, std::string(17, 'x'));
    run.SendRecord(table);

    EXPECT_EQ(serial.Written().size(), 3u * 33);
    EXPECT_EQ(boxes.shown, std::vector<RecordingMessageBoxes::Shown>(
                               {{Box::Error, AtPosition(SlotDescriptionTooLongMessage, 3)}}));
    EXPECT_FALSE(window.timerRunning);
    EXPECT_TRUE(window.enabled);
    EXPECT_EQ(serial.HeldPorts(), 0);
}

TEST_F(ProgrammingRunTest, APortStillHeldIsLetGoWithTheRun) {
    {
        RecordingRunWindow form(serial.log);
        ProgrammingRun held(serial, devices.Path(), boxes, form);
        held.OpenPort("COM1");
        held.Start();
        held.SendRecord(table);
        EXPECT_EQ(serial.HeldPorts(), 1);
    }
    EXPECT_EQ(serial.HeldPorts(), 0);
}

#ifndef _WIN32
TEST(ProgrammingRunOnALineTest, AHealthyLineEndsTheRunWithTheEndText) {
    // A pseudo terminal's queue is empty as soon as the bytes are written:
    // the drain after the last record passes at once.
    PseudoTerminalPort line;
    DeviceFolder devices;
    devices.Link("COM1", line.Path());
    // The device folder serves as the lock folder too.
    TermiosSerialLayer serial(TermiosSerialLayer::DefaultWriteTimeoutMs, devices.Path());
    RecordingMessageBoxes boxes;
    std::vector<std::string> log;
    RecordingRunWindow window(log);
    ProgrammingRun run(serial, devices.Path(), boxes, window);
    PhoneBookTable table;
    table.SetSlotDescription(127, "Ostatni");
    table.SetSlotNumber(127, "0123456789");

    run.OpenPort("COM1");
    ASSERT_FALSE(run.PortError());
    run.Start();
    std::string received;
    for (int tick = 0; tick < 128; ++tick) {
        run.SendRecord(table);
        received += line.Take();
    }
    received += line.ReceiveUntil([] { return true; });

    EXPECT_EQ(received, RecordStream(table));
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.PortHandle(), InvalidSerialHandle);
}
#endif

}  // namespace
