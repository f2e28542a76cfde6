// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/run_operation.h"

#include <utility>

#include "phonebook/phone_book_table.h"
#include "storage/table_copies.h"

namespace operations {

RunOperation::RunOperation(device::SerialLayer& serial, std::string deviceFolder,
                           RunObserver& observer)
    : m_run(serial, std::move(deviceFolder), observer), m_observer(observer) {}

// Each step runs only if the one before it passed, so a spoilt slot is found before the port is
// touched. Both `table` and `copies.copies` are kept as pointers, so they must outlive the run;
// only the file name is taken over.
bool RunOperation::Begin(const phonebook::PhoneBookTable& table, const std::string& portName,
                         RunCopies copies) {
    using Cause = RunOutcome::Cause;
    if (m_run.Running()) {
        // No RunEnded here: the observer would take it for the end of the run that still lasts.
        return false;
    }
    Cause cause = Cause::None;
    if (!m_run.CheckSlots(table)) {
        cause = Cause::SlotBeyondLimits;
    } else {
        m_run.OpenPort(portName);
        if (m_run.PortError()) {
            cause = Cause::PortFailed;
        } else if (!m_run.Start()) {
            cause = Cause::NoTimer;
        }
    }
    if (cause != Cause::None) {
        m_observer.RunEnded({RunOutcome::Kind::NotStarted, cause, -1});
        return false;
    }
    // Set only once the run has started. Tick and Interrupt use these pointers without a null
    // check, relying on Running() instead.
    m_table = &table;
    m_copies = &copies.copies;
    m_dataFile = std::move(copies.dataFile);
    return true;
}

void RunOperation::OpenPort(const std::string& portName) {
    m_run.OpenPort(portName);
}

void RunOperation::Tick() {
    if (!m_run.Running()) {
        return;
    }
    using Cause = RunOutcome::Cause;
    // If RecordIndex() is 5 after this call, lastSent is 4; if it is 0, lastSent is -1.
    const device::TickResult result = m_run.SendRecord(*m_table);
    // The record at RecordIndex() is the one that did not go out.
    const int lastSent = m_run.RecordIndex() - 1;
    switch (result) {
        case device::TickResult::NoRun:
        case device::TickResult::Sent:
            return;
        case device::TickResult::Finished:
            // The copy must come before Ended, which clears both pointers used here.
            m_copies->KeepSent(*m_table, m_dataFile);
            Ended({RunOutcome::Kind::Completed, Cause::None, lastSent});
            return;
        case device::TickResult::WriteFailed:
            Ended({RunOutcome::Kind::Stopped, Cause::WriteFailed, lastSent});
            return;
        case device::TickResult::SlotBeyondLimits:
            Ended({RunOutcome::Kind::Stopped, Cause::SlotBeyondLimits, lastSent});
            return;
    }
}

bool RunOperation::Interrupt() {
    if (!m_run.Running()) {
        return false;
    }
    m_run.Stop();
    const int lastSent = m_run.RecordIndex() - 1;
    m_copies->KeepInterrupted(*m_table, lastSent, m_dataFile);
    Ended({RunOutcome::Kind::Stopped, RunOutcome::Cause::Interrupted, lastSent});
    return true;
}

void RunOperation::Ended(const RunOutcome& outcome) {
    // Cleared before the observer is told: a Begin made from within RunEnded sets new pointers,
    // which clearing afterwards would wipe.
    m_table = nullptr;
    m_copies = nullptr;
    m_observer.RunEnded(outcome);
}

}  // namespace operations
