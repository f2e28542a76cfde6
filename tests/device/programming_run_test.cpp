// SPDX-License-Identifier: GPL-3.0-or-later
// The programming run without a window: the port's set-up sequence, the
// record stream, the run's states, how a run ends and what it reports,
// through a recording serial layer and a recording stand-in for the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/device_record.h"
#include "device/port_failure.h"
#include "device/programming_run.h"
#include "device/run_messages.h"
#include "phonebook/phone_book_table.h"
#include "support/recording_run_window.h"
#include "support/recording_serial_layer.h"
#ifdef _WIN32
#include <filesystem>

#include "support/temporary_directory.h"
#else
#include "support/pseudo_terminal_port.h"
#endif
#ifndef _WIN32
#include "device/serial_layer_posix.h"
#include "support/temporary_directory.h"
#endif

namespace {

using namespace phonebook;
using namespace device;

using Kind = RecordingSerialLayer::Call::Kind;

#ifdef _WIN32
// An empty folder for the run to look its ports up in, named as Windows'
// device folder is, with its separator.
class DeviceFolder {
public:
    // Path() carries the trailing separator, so a port name can be put straight after it. The
    // initialiser of m_path reads m_folder, so m_folder has to stay declared first: members are
    // built in the order of their declaration.
    DeviceFolder() : m_folder(MakeEmptyFolder("programator-devices")), m_path(m_folder + "/") {}
    ~DeviceFolder() {
        // The overload with an error code reports a failure instead of throwing, since an
        // exception leaving a destructor would end the test program. A folder that cannot be
        // removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The object owns the folder on disk: a copy would remove it while the other one still uses
    // it.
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
    // COM names count from 1 and the ttyS devices from 0, so COM3 is ttyS2. This holds while the
    // folder has no link named COM3, which would win over the built-in port.
    return devices.Path() + "/ttyS" + std::to_string(number - 1);
#endif
}

// The settings a port has before the program sets it up: everything the
// device's line must not have, and special characters to be kept.
PortSettings PortAsFound() {
    PortSettings settings;
    // This length is wrong on purpose, so that the set-up test can see the program write 28 over
    // it.
    settings.DCBlength = 99;
    settings.BaudRate = 9600;
    // The low 19 bits are all set. A flag that the set-up forgot to clear would then show against
    // the expected words 0 and 0x1000.
    settings.Flags = 0x7FFFF;
    settings.wReserved = 1;
    settings.XonLim = 2048;
    settings.XoffLim = 512;
    settings.ByteSize = 7;
    settings.Parity = PortSettings::EVENPARITY;
    settings.StopBits = PortSettings::ONESTOPBIT;
    // The special characters, like the two limits above, are no part of the device's line. The
    // set-up has to hand them back to the port unchanged.
    settings.XonChar = 0x11;
    settings.XoffChar = 0x13;
    settings.ErrorChar = '?';
    settings.EofChar = 0x1A;
    settings.EvtChar = 0x0D;
    settings.wReserved1 = 3;
    return settings;
}

// A run of its own on a recording port, for the cases where the port fails:
// the port fails as the case says, and the window logs into the port's log.
struct FailingRun {
    // The settings must be in place before OpenPort, which reads them from the port and builds its
    // own on top of them.
    explicit FailingRun(const DeviceFolder& devices) : run(serial, devices.Path(), window) {
        serial.current = PortAsFound();
    }
    FailingRun(const FailingRun&) = delete;
    FailingRun& operator=(const FailingRun&) = delete;

    // Opens COM1, starts the run and ticks until it ends (or 130 ticks).
    void RunToTheEnd(const PhoneBookTable& table) {
        // A failed run stops the timer, and that ends the loop early. A whole run takes 128 ticks,
        // so the bound of 130 only matters when a run does not stop by itself: the test then fails
        // on its checks instead of hanging.
        run.OpenPort("COM1");
        run.Start();
        for (int tick = 0; tick < 130 && window.timerRunning; ++tick) {
            run.SendRecord(table);
        }
    }

    // The order of these three members matters. The window logs into serial.log and the run uses
    // both, so they are built before it. They also outlive it, because a run that still holds a
    // port closes it when it is destroyed.
    RecordingSerialLayer serial;
    RecordingRunWindow window{serial.log};
    ProgrammingRun run;
};

// Each test gets a new fixture, with an empty device folder, a port with the settings of
// PortAsFound and an empty table. Tests that need several failing ports build a FailingRun for
// each case instead, since calls and log entries add up within one recording layer.
class ProgrammingRunTest : public ::testing::Test {
protected:
    ProgrammingRunTest() { serial.current = PortAsFound(); }

    // Opens COM1, starts the run and sends `ticks` records.
    void StartAndTick(int ticks) {
        run.OpenPort("COM1");
        // A fatal assertion needs a function returning void, and it leaves only this helper: the
        // calling test goes on with its own checks.
        ASSERT_FALSE(run.PortError());
        run.Start();
        for (int i = 0; i < ticks; ++i) {
            run.SendRecord(table);
        }
    }

    // Worked out from the table at the moment of the call. A test that compares it with the bytes
    // sent must not change the table in between.
    std::string Stream() const { return RecordStream(table); }

    DeviceFolder devices;
    RecordingSerialLayer serial;
    RecordingRunWindow window{serial.log};
    ProgrammingRun run{serial, devices.Path(), window};
    PhoneBookTable table;
};

TEST_F(ProgrammingRunTest, OpenPortSetsTheLineUpInThreeSettingsWithOneRtsPulse) {
    run.OpenPort("COM2");

    // One open, one reading of the settings and three settings, with no close: after a good set-up
    // the port stays held for the run.
    EXPECT_EQ(serial.Kinds(),
              std::vector<Kind>({Kind::Open, Kind::ReadSettings, Kind::ApplySettings,
                                 Kind::ApplySettings, Kind::ApplySettings}));
    EXPECT_EQ(serial.calls.front().path, DeviceOf(devices, 2));
    EXPECT_FALSE(run.PortError());
    EXPECT_EQ(run.PortName(), "COM2");
    EXPECT_EQ(run.PortHandle(), serial.handle);
    EXPECT_EQ(serial.HeldPorts(), 1);
    EXPECT_FALSE(serial.wrongHandleSeen);
    EXPECT_TRUE(window.errors.empty());

    const std::vector<PortSettings> applied = serial.Applied();
    ASSERT_EQ(applied.size(), 3u);
    // The three settings differ only in RTS: off, on (0x1000) and off again, which makes the
    // single pulse. All other flag bits are 0, although the port was found with them set.
    const std::uint32_t flagWords[] = {0, 0x1000, 0};
    const std::uint32_t rts[] = {PortSettings::RTS_CONTROL_DISABLE,
                                 PortSettings::RTS_CONTROL_ENABLE,
                                 PortSettings::RTS_CONTROL_DISABLE};
    for (std::size_t i = 0; i < applied.size(); ++i) {
        SCOPED_TRACE("setting " + std::to_string(i + 1));
        // The port's own settings, but for the fields of the device's line.
        PortSettings expected = PortAsFound();
        // 28 is the size of the Win32 DCB structure, written in place of the 99 that the port
        // reported.
        expected.DCBlength = 28;
        expected.BaudRate = 4800;
        expected.ByteSize = 8;
        expected.Parity = PortSettings::NOPARITY;
        expected.StopBits = PortSettings::TWOSTOPBITS;
        expected.Flags = flagWords[i];
        // Comparing the whole structure also catches a change to a field that should be kept, such
        // as XonLim. The checks of single flags below repeat part of it, so that a failure names
        // the flag.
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
    // failApply is the number of the setting that fails, counted from 1, and 0 lets them all pass.
    // Close is expected wherever the open succeeded. A failed open gave no handle, so nothing is
    // closed there.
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
        FailingRun failing(devices);
        failing.serial.failOpen = c.failOpen;
        failing.serial.failRead = c.failRead;
        failing.serial.failApply = c.failApply;

        failing.run.OpenPort("COM3");

        EXPECT_EQ(failing.serial.Kinds(), c.calls);
        EXPECT_EQ(failing.serial.calls.front().path, DeviceOf(devices, 3));
        EXPECT_TRUE(failing.run.PortError());
        EXPECT_EQ(failing.run.PortHandle(), InvalidSerialHandle);
        EXPECT_EQ(failing.serial.HeldPorts(), 0);
        EXPECT_EQ(failing.window.ErrorTexts(), std::vector<std::string>({PortErrorMessage}));
        // The details say why: the layer's reason for a failed open, a port
        // that is no serial one for a line that takes no settings.
        PortFailure reason = failing.serial.openFailure;
        // A port that opened but failed later has no open failure to report. The run must then
        // give the kind NotSerial itself, whichever of the later steps failed.
        if (!c.failOpen) {
            reason = PortFailure{};
            reason.kind = PortFailure::Kind::NotSerial;
        }
        ASSERT_EQ(failing.window.errors.size(), 1u);
        // The details take both the name typed and the device it led to, so COM3 is explained
        // together with the path that was tried.
        EXPECT_EQ(failing.window.errors[0].details,
                  PortFailureDetails(reason, "COM3", DeviceOf(devices, 3)));
        EXPECT_NE(failing.window.errors[0].details, "");
        EXPECT_EQ(failing.window.progress, "") << "the window is not touched";
        EXPECT_EQ(failing.window.status, "");
        EXPECT_FALSE(failing.window.inputBlocked);
        EXPECT_FALSE(failing.window.timerRunning);
    }
}

TEST_F(ProgrammingRunTest, APortHeldByAnotherProgramNamesItInTheDetails) {
    serial.failOpen = true;
    serial.openFailure = PortFailure{};
    serial.openFailure.kind = PortFailure::Kind::Held;
    serial.openFailure.holder = {4321, "minicom"};

#ifdef _WIN32
    const std::string port = "\\\\.\\COM12";
#else
    const std::string port = "/dev/ttyUSB0";
#endif
    run.OpenPort(port);

    EXPECT_EQ(serial.calls.front().path, port) << "a path stands as it is";
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0].text, PortErrorMessage);
    // The typed name is itself the path here, so the text gives it once. A short name such as
    // ttyUSB7 is followed by its path in brackets, as the last test of the file shows.
    EXPECT_EQ(window.errors[0].details,
              "Port " + port +
                  " jest używany przez inny program (minicom, PID 4321).\n"
                  "Zamknij ten program i spróbuj ponownie.");
}

TEST_F(ProgrammingRunTest, ALaterOpenTriesAgainAndClearsPortError) {
    serial.failOpen = true;
    run.OpenPort("COM1");
    EXPECT_TRUE(run.PortError());

    serial.failOpen = false;
    run.OpenPort("COM2");
    EXPECT_FALSE(run.PortError());
    // The last call being a setting shows that the second open went through to the end of the
    // set-up and was not closed again. The count of 1 below shows that the failed open left
    // nothing held.
    EXPECT_EQ(serial.calls.back().kind, Kind::ApplySettings);
    EXPECT_EQ(serial.HeldPorts(), 1);
}

TEST_F(ProgrammingRunTest, AWholeRunSendsTheTableAndEndsInTheRunsOrder) {
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    table.SetSlotDescription(10, "\xA3\xF3\x64\xBC");
    // Sixteen digits here and sixteen characters in slot 127 fill their 16-byte fields to the last
    // byte. One character more is refused, as ASlotSpoiltDuringARunEndsItBeforeItsRecordGoesOut
    // shows.
    table.SetSlotNumber(13, "9999999999999999");
    table.SetSlotDescription(127, "Ostatni numer 16");

    run.OpenPort("COM1");
    // Only the log is cleared, to leave out the entries of the opening. Written() is put together
    // from serial.calls and so still covers the whole run.
    serial.log.clear();
    run.Start();
    EXPECT_EQ(serial.log,
              std::vector<std::string>({"status Programowanie", "block input", "start timer"}));
    EXPECT_EQ(run.RecordIndex(), 0);
    EXPECT_TRUE(run.Running());

    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        SCOPED_TRACE("position " + std::to_string(p));
        serial.log.clear();
        run.SendRecord(table);
        // A record goes out in three writes: the 16 bytes of the description, the 16 of the digits
        // and the position byte, 33 bytes in all.
        std::vector<std::string> expected = {"write 16", "write 16", "write 1"};
        // Only the last record is followed by a drain, and it comes before the progress: position
        // 127 is shown once the port has sent everything.
        if (p == 127) {
            expected.push_back("drain");
        }
        expected.push_back("progress " + std::to_string(p));
        if (p == 127) {
            // The end has a fixed order. The timer stops first, so that no tick can arrive while
            // the run is being closed, and the window takes input again only after the port has
            // been let go.
            expected.insert(expected.end(),
                            {"stop timer", "progress ", "status Koniec zapisywania pamięci",
                             "close", "take input"});
        }
        ASSERT_EQ(serial.log, expected);
        EXPECT_EQ(run.RecordIndex(), p + 1);
    }
    EXPECT_EQ(serial.Written(), Stream());
    // 128 records of 33 bytes.
    EXPECT_EQ(serial.Written().size(), 4224u);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.PortHandle(), InvalidSerialHandle);
    EXPECT_EQ(serial.HeldPorts(), 0);
    EXPECT_FALSE(serial.wrongHandleSeen);
    EXPECT_TRUE(window.errors.empty());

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
    // Without this, Kinds() and Written() would go on covering the first run as well, and the
    // comparison below would see both streams.
    serial.calls.clear();

    StartAndTick(128);

    EXPECT_EQ(serial.Kinds().front(), Kind::Open);
    EXPECT_EQ(serial.Written(), first);
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_EQ(serial.HeldPorts(), 0);
}

TEST_F(ProgrammingRunTest, AFailedWriteEndsTheRunAtOnceWithoutTheSuccessText) {
    // failWriteFrom counts writes from 1, three to a record. The digits of position 5 are write
    // 17: fifteen writes for positions 0 to 4, then the description, then the digits.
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
        FailingRun failing(devices);
        failing.serial.failWriteFrom = c.failWriteFrom;
        failing.RunToTheEnd(table);

        const std::string message = AtPosition(WriteFailedMessage, c.position);
        EXPECT_EQ(failing.window.ErrorTexts(), std::vector<std::string>({message}));
        EXPECT_FALSE(failing.window.timerRunning);
        EXPECT_FALSE(failing.run.Running());
        EXPECT_FALSE(failing.window.inputBlocked);
        EXPECT_EQ(failing.window.progress, "");
        EXPECT_EQ(failing.window.status, "");
        EXPECT_EQ(failing.serial.HeldPorts(), 0);
        // The index stays on the record that failed, which is also the position named in the
        // message.
        EXPECT_EQ(failing.run.RecordIndex(), c.position);
        // The writes before the failed one went out; that record stays incomplete.
        const int before = c.failWriteFrom - 1;
        // Bytes already out of the unfinished record, by the number of its writes that passed. For
        // failWriteFrom 17, before is 16: five whole records make 165 bytes and one field adds 16,
        // so 181. In the last case, 127 records and 32 bytes make 4223, one short of a whole
        // stream.
        const std::size_t fieldBytes[] = {0, 16, 32};
        EXPECT_EQ(failing.serial.Written().size(),
                  33u * static_cast<std::size_t>(before / 3) + fieldBytes[before % 3]);
        // The error comes last, when the window can be used again.
        const std::vector<std::string>& log = failing.serial.log;
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "take input");
        EXPECT_EQ(log.back(), "error " + message);
        const auto ended = std::find(log.begin(), log.end(), "write failed");
        ASSERT_NE(ended, log.end());
        EXPECT_EQ(std::count(ended, log.end(), "write failed"), 1) << "nothing more is written";
    }
}

TEST_F(ProgrammingRunTest, TheEndTextComesOnlyOnceThePortHasSentTheLastRecord) {
    // Every write passes in both cases, so the drain alone decides how the run ends. When it
    // fails, position 127 is never shown as progress, the status is cleared and the error comes
    // after the window takes input again.
    const struct {
        const char* what;
        bool failDrain;
        std::vector<std::string> end;
        std::string status;
        std::vector<std::string> errors;
    } cases[] = {
        {"the queue empties",
         false,
         {"write 1", "drain", "progress 127", "stop timer", "progress ",
          "status Koniec zapisywania pamięci", "close", "take input"},
         ProgrammingEndStatus,
         {}},
        {"the queue never empties",
         true,
         {"write 1", "drain failed", "stop timer", "progress ", "status ", "close", "take input",
          "error Błąd przesyłania danych do urządzenia\nna pozycji 127"},
         "",
         {"Błąd przesyłania danych do urządzenia\nna pozycji 127"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailingRun ending(devices);
        ending.serial.failDrain = c.failDrain;
        ending.RunToTheEnd(table);

        const std::vector<std::string>& log = ending.serial.log;
        ASSERT_GE(log.size(), c.end.size());
        // Only the tail of the log is compared, and the assertion above makes sure that it is long
        // enough. The cast is there because iterators are moved by a signed distance.
        EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(c.end.size()), log.end()),
                  c.end);
        // The second entry of either list is its drain, "drain" or "drain failed".
        EXPECT_EQ(std::count(log.begin(), log.end(), c.end[1]), 1)
            << "one drain, after the last record";
        EXPECT_EQ(ending.window.status, c.status);
        EXPECT_EQ(ending.window.ErrorTexts(), c.errors);
        EXPECT_EQ(ending.serial.Written(), Stream()) << "every record went to the port";
        EXPECT_FALSE(ending.window.timerRunning);
        EXPECT_FALSE(ending.run.Running());
        EXPECT_FALSE(ending.window.inputBlocked);
        EXPECT_EQ(ending.serial.HeldPorts(), 0);
    }
}

TEST_F(ProgrammingRunTest, ATimerThatCannotStartLeavesNoRun) {
    StartAndTick(128);  // Label5 then reads "Koniec zapisywania pamięci"
    window.timerWorks = false;

    run.OpenPort("COM1");
    run.Start();

    EXPECT_EQ(window.ErrorTexts(), std::vector<std::string>({TimerFailedMessage}));
    EXPECT_FALSE(run.Running());
    EXPECT_FALSE(window.inputBlocked);
    // A start that works writes its own status before it starts the timer. After a failed one the
    // text of the earlier run must still be there.
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_EQ(serial.HeldPorts(), 0);
    // The first run already sent its 128 records, so the test compares with that count and not
    // with 0.
    const std::size_t sent = serial.Written().size();
    run.SendRecord(table);
    EXPECT_EQ(serial.Written().size(), sent);
}

TEST_F(ProgrammingRunTest, ATableBeyondTheLimitsIsRefusedBeforeAnyPortIsOpened) {
    EXPECT_TRUE(run.CheckSlots(table));
    EXPECT_TRUE(window.errors.empty());

    // The table itself takes the dash without complaint. It is CheckSlots that refuses it, before
    // the run has made any call on the port.
    table.SetSlotNumber(77, "12-34");
    EXPECT_FALSE(run.CheckSlots(table));
    EXPECT_EQ(window.ErrorTexts(),
              std::vector<std::string>({"Nr telefonu na pozycji 77\nmusi być liczbą"}));
    EXPECT_TRUE(serial.calls.empty());
}

TEST_F(ProgrammingRunTest, ASlotSpoiltDuringARunEndsItBeforeItsRecordGoesOut) {
    StartAndTick(3);
    // Three ticks sent positions 0 to 2, so position 3 is next. The 17 characters are one more
    // than its field holds. The slot is checked before the first write of its record, so exactly
    // 99 bytes have gone out and no part of a fourth record.
    table.SetSlotDescription(3, std::string(17, 'x'));
    run.SendRecord(table);

    EXPECT_EQ(serial.Written().size(), 3u * 33);
    EXPECT_EQ(window.ErrorTexts(),
              std::vector<std::string>({AtPosition(SlotDescriptionTooLongMessage, 3)}));
    EXPECT_FALSE(window.timerRunning);
    EXPECT_FALSE(window.inputBlocked);
    EXPECT_EQ(serial.HeldPorts(), 0);
}

TEST_F(ProgrammingRunTest, AStoppedRunEndsAtOnceWithoutABoxOrTheEndText) {
    StartAndTick(3);
    serial.log.clear();
    run.Stop();

    // The same closing steps as after a failed write, but with no error entry at the end, because
    // the stop was asked for.
    EXPECT_EQ(serial.log, std::vector<std::string>(
                              {"stop timer", "progress ", "status ", "close", "take input"}));
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.RecordIndex(), 3) << "the next record is the one that did not go out";
    EXPECT_TRUE(window.errors.empty());
    EXPECT_EQ(serial.HeldPorts(), 0);

    // Nothing more: no record, and a second stop does nothing.
    serial.log.clear();
    EXPECT_EQ(run.SendRecord(table), TickResult::NoRun);
    run.Stop();
    EXPECT_TRUE(serial.log.empty());
    EXPECT_EQ(serial.Written(), Stream().substr(0, 3 * 33));
}

TEST_F(ProgrammingRunTest, APortStillHeldIsLetGoWithTheRun) {
    {
        // The window is declared before the run, so the run is destroyed first and can still use
        // it. The block ends in the middle of a run, with neither Stop nor a last record, which
        // leaves the closing to the run's destructor.
        RecordingRunWindow form(serial.log);
        ProgrammingRun held(serial, devices.Path(), form);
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
    // The link makes COM1 lead to the pseudo terminal. Without it the name would mean ttyS0 in
    // this folder, which does not exist.
    devices.Link("COM1", line.Path());
    // The device folder serves as the lock folder too.
    TermiosSerialLayer serial(WriteTimeoutMs, devices.Path());
    RecordingRunWindow window;
    ProgrammingRun run(serial, devices.Path(), window);
    PhoneBookTable table;
    table.SetSlotDescription(127, "Ostatni");
    table.SetSlotNumber(127, "0123456789");

    run.OpenPort("COM1");
    ASSERT_FALSE(run.PortError());
    run.Start();
    std::string received;
    for (int tick = 0; tick < 128; ++tick) {
        run.SendRecord(table);
        // The other end is read after each record, so that the 4224 bytes of the stream do not
        // pile up in the terminal's limited queue and hold up the writes.
        received += line.Take();
    }
    received += line.ReceiveUntil([] { return true; });

    EXPECT_EQ(received, RecordStream(table));
    EXPECT_EQ(window.status, ProgrammingEndStatus);
    EXPECT_TRUE(window.errors.empty());
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.PortHandle(), InvalidSerialHandle);
}

TEST(ProgrammingRunOnALineTest, WhatIsNoPortOrIsMissingIsReportedWithItsReason) {
    DeviceFolder devices;
    const std::string file = devices.Path() + "/notes.txt";
    WriteFileBytes(file, "");
    TermiosSerialLayer serial(WriteTimeoutMs, devices.Path());
    RecordingRunWindow window;
    ProgrammingRun run(serial, devices.Path(), window);

    // Neither open is followed by a start. The file exists but is no serial port, and ttyUSB7 is
    // missing from the folder: the box has the same text for both, and only the details tell them
    // apart.
    run.OpenPort(file);
    run.OpenPort("ttyUSB7");

    EXPECT_EQ(window.ErrorTexts(), std::vector<std::string>({PortErrorMessage, PortErrorMessage}));
    ASSERT_EQ(window.errors.size(), 2u);
    EXPECT_EQ(window.errors[0].details, file + " nie jest portem szeregowym.\nWybierz inny port.");
    // Searching back from position 0 can only match at the start, so this checks how the details
    // begin and leaves the rest open.
    EXPECT_EQ(window.errors[1].details.rfind(
                  "Port ttyUSB7 (" + devices.Path() + "/ttyUSB7) nie istnieje.\n", 0),
              0u)
        << window.errors[1].details;
    // Error 2 is ENOENT, no such file or directory. The wording after the colon is not compared.
    EXPECT_NE(window.errors[1].details.find("(błąd 2): "), std::string::npos);
    EXPECT_TRUE(run.PortError());
}
#endif

}  // namespace
