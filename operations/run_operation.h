// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "device/programming_run.h"
#include "storage/data_file.h"

namespace phonebook {
class PhoneBookTable;
}  // namespace phonebook

namespace storage {
class TableCopies;
}  // namespace storage

namespace operations {

// How a programming run ended, or why none started.
struct RunOutcome {
    enum class Kind {
        Completed,   // the device has the whole table
        Stopped,     // the run ended before its end; lastSent says how far it came
        NotStarted,  // nothing was sent, and no port is held
    };
    enum class Cause {
        None,              // Completed
        SlotBeyondLimits,  // a slot would have gone out as a corrupt record
        PortFailed,        // the port could not be opened or set up
        NoTimer,           // the system gave no timer to pace the records
        WriteFailed,       // a write failed, or the port kept the last record
        Interrupted,       // RunOperation::Interrupt: the program ends during the run
    };

    Kind kind = Kind::NotStarted;
    Cause cause = Cause::None;
    // The position of the last record that went out whole; -1 when none did.
    int lastSent = -1;

    bool operator==(const RunOutcome& other) const {
        return kind == other.kind && cause == other.cause && lastSent == other.lastSent;
    }
    bool operator!=(const RunOutcome& other) const { return !(*this == other); }
};

// The program's side of a run: the device's window (Label4 and Label5 from
// each record sent and each status, the input held off, the timer, the
// error boxes) and the run's outcome. The window shows these events in its
// labels and tells them to screen readers; the command line prints them.
class RunObserver : public device::RunWindow {
public:
    // Once for each Begin, after every other event of that run: how it
    // ended, or why it did not start. The copy that the end keeps has been
    // written by then; a copy that could not be written waits in the
    // copies' TakeFailureMessage.
    virtual void RunEnded(const RunOutcome& outcome) = 0;
};

// Where a run's end keeps its copy of the table: among the copies of the
// data file `dataFile`.
struct RunCopies {
    storage::TableCopies& copies;
    std::string dataFile = storage::DataFileName;
};

// A programming run from its start to its end, as the window and the command
// line both run it: the slots checked, the port opened and set up, the run
// started; a record per tick; and at its end the outcome and the copy of
// the table that it keeps. The device's run underneath holds the port, the
// records and the run's texts.
//
// The copies say what the device holds, as it cannot be read back: after a
// whole run the table it was sent, after a run that the program's end cut
// short the table and the last position that went out. A run that a fault
// ended (a failed write, a spoilt slot) keeps no copy: what the device holds
// then is not known, a record may have gone out in part, the device may
// have been unplugged.
class RunOperation {
public:
    RunOperation(device::SerialLayer& serial, std::string deviceFolder, RunObserver& observer);
    RunOperation(const RunOperation&) = delete;
    RunOperation& operator=(const RunOperation&) = delete;

    // Starts a run of `table` over the port named `portName`. A table with a
    // slot beyond its limits starts none and leaves the port shut; a port
    // that fails, or a timer the system does not give, starts none either.
    // True when the run goes on; false, after its box and RunEnded, when it
    // did not start. While a run lasts no other starts: false, and nothing
    // happens. The table and the copies are held until the run ends; the
    // table is read anew at every tick.
    bool Begin(const phonebook::PhoneBookTable& table, const std::string& portName,
               RunCopies copies);
    // Opens and sets up the port alone, as Begin does: PortError tells how it
    // went.
    void OpenPort(const std::string& portName);
    // One tick of the timer: the next record; at the run's end, the copy it
    // keeps and RunEnded. Nothing when no run lasts.
    void Tick();
    // Ends a run that lasts at once, as when the program ends during it: the
    // port let go, the copy of the table up to the last record sent, and
    // RunEnded. False, with nothing done, when no run lasts.
    bool Interrupt();

    bool Running() const { return m_run.Running(); }
    void ClearPortError() { m_run.ClearPortError(); }
    // The device's run: the port, its settings, PortError and RecordIndex.
    const device::ProgrammingRun& Device() const { return m_run; }

private:
    void Ended(const RunOutcome& outcome);

    device::ProgrammingRun m_run;
    RunObserver& m_observer;
    // The run's table and its copies, from Begin to the end.
    const phonebook::PhoneBookTable* m_table = nullptr;
    storage::TableCopies* m_copies = nullptr;
    std::string m_dataFile;
};

}  // namespace operations
