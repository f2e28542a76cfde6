// SPDX-License-Identifier: GPL-3.0-or-later
// The programming run as one operation: how a run ends or why it does not
// start, the events its observer gets, and the copy of the table that each
// end keeps, over a recording serial layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/device_record.h"
#include "device/run_messages.h"
#include "operations/run_operation.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/table_copies.h"
#include "support/recording_serial_layer.h"
#include "support/temporary_directory.h"

namespace operations {

// Lives in namespace operations because googletest finds a printer through the argument's own
// namespace; elsewhere a failed comparison would show raw bytes. The texts are picked by the
// enumerators' numeric values, so both arrays must keep the order of the enums. {Stopped,
// WriteFailed, 4} prints as "stopped (write failed), last sent 4".
std::ostream& operator<<(std::ostream& out, const RunOutcome& outcome) {
    const char* const kinds[] = {"completed", "stopped", "not started"};
    const char* const causes[] = {"-",        "slot beyond limits", "port failed",
                                  "no timer", "write failed",       "interrupted"};
    return out << kinds[static_cast<int>(outcome.kind)] << " ("
               << causes[static_cast<int>(outcome.cause)] << "), last sent " << outcome.lastSent;
}

}  // namespace operations

namespace {

using operations::RunOutcome;
using phonebook::PhoneBookTable;
using Kind = RunOutcome::Kind;
using Cause = RunOutcome::Cause;

// Has no default case, so a compiler can warn when a new status gets no name here. The return
// after the switch serves values outside the listed ones.
const char* StatusName(device::RunStatus status) {
    switch (status) {
        case device::RunStatus::None:
            return "none";
        case device::RunStatus::Programming:
            return "programming";
        case device::RunStatus::Finished:
            return "finished";
        case device::RunStatus::Stopped:
            return "stopped";
    }
    return "?";
}

// Every event of a run in order, the outcomes apart.
class RecordingObserver : public operations::RunObserver {
public:
    // Recorded twice: `sent` gives the bare positions for counting and comparing, `events` gives
    // their place among the other calls.
    void ShowRecordSent(int position) override {
        sent.push_back(position);
        events.push_back("sent " + std::to_string(position));
    }
    void ClearProgress() override { events.emplace_back("progress cleared"); }
    void SetStatus(device::RunStatus status) override {
        events.push_back(std::string("status ") + StatusName(status));
    }
    void SetInputBlocked(bool blocked) override {
        // Keeps the latest state apart from the event, so that a test can ask at the end whether
        // input was left blocked.
        inputBlocked = blocked;
        events.emplace_back(blocked ? "block input" : "take input");
    }
    bool StartTimer() override {
        events.emplace_back("start timer");
        // No real timer exists here: the tests call Tick themselves. A test that clears timerWorks
        // before Begin makes the run meet a timer that cannot start; the attempt is still
        // recorded.
        return timerWorks;
    }
    void StopTimer() override { events.emplace_back("stop timer"); }
    // The second text is dropped, so expectations on the events compare the first one alone.
    void ReportError(const std::string& text, const std::string&) override {
        events.push_back("error " + text);
    }
    void RunEnded(const RunOutcome& outcome) override {
        // A list and not a single value, so that an outcome told twice, or not at all, shows up as
        // a wrong length.
        outcomes.push_back(outcome);
        events.emplace_back("ended");
    }

    bool timerWorks = true;
    bool inputBlocked = false;
    std::vector<int> sent;
    std::vector<std::string> events;
    std::vector<RunOutcome> outcomes;
};

// Fills the first and the last slot, so that both ends of the stream carry text. Each call builds
// an equal table, which lets a test compare against a fresh one after its own has been changed.
PhoneBookTable SomeTable() {
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    table.SetSlotDescription(127, "Ostatni");
    table.SetSlotNumber(127, "999");
    return table;
}

class RunOperationTest : public ::testing::Test {
protected:
    // Begins a run on COM1 and ticks until it ends, 130 ticks at most.
    bool RunIt() {
        // `started` says that Begin succeeded, not that the run completed; how it ended is in
        // observer.outcomes.
        const bool started = run.Begin(table, "COM1", {copies});
        // A tick sends one record, so 128 slots need 128 ticks. The bound of 130 lets a run that
        // fails to end leave the loop instead of hanging the test.
        for (int tick = 0; tick < 130 && run.Running(); ++tick) {
            run.Tick();
        }
        return started;
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before `run`
    // and `copies` take paths from it, and `run` goes away before the layer and the observer it
    // works with.
    TemporaryDirectory folder;
    RecordingSerialLayer serial;
    RecordingObserver observer;
    operations::RunOperation run{serial, folder.path(), observer};
    storage::TableCopies copies{folder.File("kopie")};
    PhoneBookTable table = SomeTable();
};

// What goes wrong in a run of the table of outcomes.
enum class Mishap {
    // The switch in the test below turns each of these into a setting of the layer or the
    // observer, a bad slot, or the tick at which something happens.
    None,
    WriteFailsAtFive,
    PortKeepsTheLastRecord,
    SlotSpoiltAtThree,
    InterruptedAfterThree,
    InterruptedAtOnce,
    SlotBeyondTheLimits,
    PortDoesNotOpen,
    PortTakesNoSettings,
    NoTimer,
};

TEST_F(RunOperationTest, EachEndHasItsOutcomeAndKeepsItsCopy) {
    const struct {
        const char* what;
        Mishap mishap;
        RunOutcome outcome;
        // The copy kept, if any; an interrupted one with the outcome's last
        // position sent.
        std::optional<storage::CopyKind> copy;
    } cases[] = {
        {"a whole run", Mishap::None, {Kind::Completed, Cause::None, 127}, storage::CopyKind::Sent},
        {"a write fails at position 5",
         Mishap::WriteFailsAtFive,
         {Kind::Stopped, Cause::WriteFailed, 4},
         std::nullopt},
        {"the port keeps the last record",
         Mishap::PortKeepsTheLastRecord,
         {Kind::Stopped, Cause::WriteFailed, 126},
         std::nullopt},
        {"a slot spoilt during the run",
         Mishap::SlotSpoiltAtThree,
         {Kind::Stopped, Cause::SlotBeyondLimits, 2},
         std::nullopt},
        {"interrupted after three records",
         Mishap::InterruptedAfterThree,
         {Kind::Stopped, Cause::Interrupted, 2},
         storage::CopyKind::Interrupted},
        {"interrupted before the first record",
         Mishap::InterruptedAtOnce,
         {Kind::Stopped, Cause::Interrupted, -1},
         storage::CopyKind::Interrupted},
        {"a slot beyond the limits",
         Mishap::SlotBeyondTheLimits,
         {Kind::NotStarted, Cause::SlotBeyondLimits, -1},
         std::nullopt},
        {"the port does not open",
         Mishap::PortDoesNotOpen,
         {Kind::NotStarted, Cause::PortFailed, -1},
         std::nullopt},
        {"the port takes no settings",
         Mishap::PortTakesNoSettings,
         {Kind::NotStarted, Cause::PortFailed, -1},
         std::nullopt},
        {"no timer", Mishap::NoTimer, {Kind::NotStarted, Cause::NoTimer, -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own folder, layer, observer and table, so no copy, event or failure
        // setting carries over from the case before. The fixture's own members stay unused here.
        TemporaryDirectory own;
        RecordingSerialLayer caseSerial;
        RecordingObserver caseObserver;
        PhoneBookTable caseTable = SomeTable();
        storage::TableCopies caseCopies(own.File("kopie"));
        // Ticks count from 0, so -1 matches none of them and means that it does not happen.
        int interruptAt = -1;
        int spoilAt = -1;
        switch (c.mishap) {
            case Mishap::None:
                break;
            case Mishap::WriteFailsAtFive:
                // Writes are counted from 1 and a record takes three of them, so record 5 has
                // writes 16 to 18. Failing from 17 breaks it in its middle, and the last position
                // sent stays 4.
                caseSerial.failWriteFrom = 3 * 5 + 2;
                break;
            case Mishap::PortKeepsTheLastRecord:
                // All writes succeed here and only the wait for the port to empty fails. Position
                // 127 then does not count as sent, hence the 126 expected.
                caseSerial.failDrain = true;
                break;
            case Mishap::SlotSpoiltAtThree:
                spoilAt = 3;
                break;
            case Mishap::InterruptedAfterThree:
                interruptAt = 3;
                break;
            case Mishap::InterruptedAtOnce:
                interruptAt = 0;
                break;
            case Mishap::SlotBeyondTheLimits:
                // Slot 77 lies far behind the first record, yet the run does not start: Begin
                // checks the whole table before anything is sent.
                caseTable.SetSlotNumber(77, "12-34");
                break;
            case Mishap::PortDoesNotOpen:
                caseSerial.failOpen = true;
                break;
            case Mishap::PortTakesNoSettings:
                caseSerial.failApply = 2;
                break;
            case Mishap::NoTimer:
                caseObserver.timerWorks = false;
                break;
        }
        operations::RunOperation caseRun(caseSerial, own.path(), caseObserver);

        const bool started = caseRun.Begin(caseTable, "COM1", {caseCopies});
        for (int tick = 0; tick < 130 && caseRun.Running(); ++tick) {
            // Tested before the tick, so interruptAt = 3 comes after ticks 0, 1 and 2, with 2 as
            // the last position sent; 0 comes before any record.
            if (tick == interruptAt) {
                EXPECT_TRUE(caseRun.Interrupt());
                break;
            }
            if (tick == spoilAt) {
                // Changes the caller's table while the run lasts. The run reads it at each tick,
                // not from a copy taken at Begin, so 17 characters in slot 3 stop it with position
                // 2 sent.
                caseTable.SetSlotDescription(tick, std::string(17, 'x'));
            }
            caseRun.Tick();
        }

        // A run that stops later was started all the same, so only the NotStarted cases expect
        // false.
        EXPECT_EQ(started, c.outcome.kind != Kind::NotStarted);
        // Exactly one outcome, also when Begin fails: the observer is then told from within Begin,
        // as no tick follows.
        EXPECT_EQ(caseObserver.outcomes, std::vector<RunOutcome>{c.outcome});
        EXPECT_EQ(caseObserver.events.back(), "ended") << "the outcome comes last";
        EXPECT_FALSE(caseRun.Running());
        EXPECT_FALSE(caseObserver.inputBlocked);
        EXPECT_EQ(caseSerial.HeldPorts(), 0);
        // Every position up to the last one sent went out, whole.
        const std::size_t sent = static_cast<std::size_t>(c.outcome.lastSent + 1);
        EXPECT_EQ(caseObserver.sent.size(), sent);
        // A record is 33 bytes. Both sides are cut to the whole records, as a failed write can
        // leave part of the next one behind: at position 5, 165 bytes are compared. The expected
        // side uses a fresh table because caseTable may have been spoilt.
        EXPECT_EQ(caseSerial.Written().substr(0, 33 * sent),
                  device::RecordStream(SomeTable()).substr(0, 33 * sent));

        const std::vector<storage::TableCopy> kept = caseCopies.List();
        // An assertion that ends the test, since kept[0] is read below.
        ASSERT_EQ(kept.size(), c.copy ? 1u : 0u);
        if (c.copy) {
            EXPECT_EQ(kept[0].kind, *c.copy);
            if (*c.copy == storage::CopyKind::Interrupted) {
                EXPECT_EQ(kept[0].lastPosition, c.outcome.lastSent);
            }
            // The copy holds the whole table in the data file's format, even when the run was
            // interrupted after a few records.
            EXPECT_EQ(ReadFileBytes(kept[0].path), storage::FormatTableFile(caseTable));
        }
    }
}

TEST_F(RunOperationTest, TheObserverGetsEachRecordAndTheStatusesInTheRunsOrder) {
    ASSERT_TRUE(RunIt());

    std::vector<int> positions(PhoneBookTable::SlotCount);
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        positions[static_cast<std::size_t>(p)] = p;
    }
    EXPECT_EQ(observer.sent, positions);
    // Taken from the very beginning, so an event before "status programming" would fail too. Input
    // is blocked before the timer starts, and so before the first record.
    const std::vector<std::string> start(observer.events.begin(), observer.events.begin() + 4);
    EXPECT_EQ(start, std::vector<std::string>(
                         {"status programming", "block input", "start timer", "sent 0"}));
    // The timer stops before anything else is told, and RunEnded comes when the status is set and
    // input is taken again.
    const std::vector<std::string> end(observer.events.end() - 6, observer.events.end());
    EXPECT_EQ(end, std::vector<std::string>({"sent 127", "stop timer", "progress cleared",
                                             "status finished", "take input", "ended"}));
    EXPECT_EQ(serial.Written(), device::RecordStream(table));
}

TEST_F(RunOperationTest, AStopIsToldBeforeItsBoxAndTheOutcomeAfterIt) {
    // Gives 7, the first write of record 2 (writes 7 to 9), so the message names position 2.
    serial.failWriteFrom = 3 * 2 + 1;
    RunIt();
    const std::vector<std::string> end(observer.events.end() - 6, observer.events.end());
    // By the time the error is reported the timer has stopped and input is free again, so nothing
    // of the run is still going on while the box is shown.
    EXPECT_EQ(end, std::vector<std::string>(
                       {"stop timer", "progress cleared", "status stopped", "take input",
                        "error " + device::AtPosition(device::WriteFailedMessage, 2), "ended"}));
}

TEST_F(RunOperationTest, AnInterruptedRunEndsWithoutABox) {
    ASSERT_TRUE(run.Begin(table, "COM1", {copies}));
    run.Tick();
    // Drops the events of the start and of the first record, so that what follows is the work of
    // Interrupt alone.
    observer.events.clear();
    EXPECT_TRUE(run.Interrupt());
    EXPECT_EQ(observer.events, std::vector<std::string>({"stop timer", "progress cleared",
                                                         "status stopped", "take input", "ended"}));
    EXPECT_EQ(serial.HeldPorts(), 0);
}

TEST_F(RunOperationTest, NoRunStartsOverOneThatLastsAndTicksWithoutARunDoNothing) {
    // Called before any Begin: neither a tick nor an interrupt may touch the port or tell the
    // observer anything.
    run.Tick();
    EXPECT_FALSE(run.Interrupt());
    EXPECT_TRUE(serial.calls.empty());
    EXPECT_TRUE(observer.events.empty());

    ASSERT_TRUE(run.Begin(table, "COM1", {copies}));
    run.Tick();
    // Counted while the first run lasts. A Begin refused for that reason leaves both counts as
    // they are; unlike a start that fails, it gives the observer no outcome, which would be taken
    // for the end of the running one.
    const std::size_t calls = serial.calls.size();
    const std::size_t events = observer.events.size();
    EXPECT_FALSE(run.Begin(table, "COM2", {copies}));
    EXPECT_EQ(serial.calls.size(), calls) << "no second port is opened";
    EXPECT_EQ(observer.events.size(), events);
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.Device().PortName(), "COM1");
}

TEST_F(RunOperationTest, TheCopyGoesWithTheDataFileTheRunWasGiven) {
    const std::string other = folder.File("inny") + "/tabela.dat";
    std::filesystem::create_directory(folder.File("inny"));
    // The second member names the data file that the copy belongs to. Where it is left out, as in
    // the other tests, the copy is listed under dane.dat.
    ASSERT_TRUE(run.Begin(table, "COM1", {copies, other}));
    while (run.Running()) {
        run.Tick();
    }
    EXPECT_TRUE(copies.List().empty()) << "nothing among the copies of dane.dat";
    const std::vector<storage::TableCopy> kept = copies.List(other);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, storage::CopyKind::Sent);
}

TEST_F(RunOperationTest, ASecondRunAfterAnEndedOneHasAnOutcomeOfItsOwn) {
    // Write 4 is the first of record 1, so the first run ends with position 0 sent.
    serial.failWriteFrom = 4;
    RunIt();
    // Zero switches the failure off. The recorded calls are cleared as well, or Written would
    // still begin with the bytes of the first run.
    serial.failWriteFrom = 0;
    serial.calls.clear();
    ASSERT_TRUE(RunIt());
    // The observer is the same for both runs, so its list shows that the second outcome takes over
    // neither the cause nor the position of the first.
    EXPECT_EQ(observer.outcomes, (std::vector<RunOutcome>{{Kind::Stopped, Cause::WriteFailed, 0},
                                                          {Kind::Completed, Cause::None, 127}}));
    EXPECT_EQ(serial.Written(), device::RecordStream(table));
}

}  // namespace
