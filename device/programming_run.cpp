// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/programming_run.h"

#include <utility>

#include "device/device_record.h"
#include "device/port_paths.h"
#include "device/run_messages.h"
#include "phonebook/phone_book_table.h"

namespace device {

ProgrammingRun::ProgrammingRun(SerialLayer& serial, std::string deviceFolder, RunWindow& window)
    : m_serial(serial), m_deviceFolder(std::move(deviceFolder)), m_window(window) {}

ProgrammingRun::~ProgrammingRun() {
    if (m_portHandle != InvalidSerialHandle) {
        ClosePort();
    }
}

bool ProgrammingRun::CheckSlots(const PhoneBookTable& table) {
    const auto beyond = phonebook::FindSlotBeyondLimits(table);
    if (beyond) {
        m_window.ReportError(SlotBeyondLimitsMessage(*beyond), "");
        return false;
    }
    return true;
}

void ProgrammingRun::OpenPort(const std::string& portName) {
    m_portName = portName;
    const std::string path = PortPath(m_deviceFolder, m_portName);
    PortFailure failure;
    m_portHandle = m_serial.Open(path, failure);
    // A line that cannot be set to the device's settings is no more use than
    // a port that would not open: it gets the same box, and is let go.
    if (m_portHandle != InvalidSerialHandle && !SetUpLine()) {
        ClosePort();
        failure = PortFailure{};
        failure.kind = PortFailure::Kind::NotSerial;
    }
    if (m_portHandle == InvalidSerialHandle) {
        m_portError = true;
        if (failure.kind == PortFailure::Kind::None) {
            failure.kind = PortFailure::Kind::Other;
        }
        m_window.ReportError(PortErrorMessage, PortFailureDetails(failure, m_portName, path));
        return;
    }
    m_portError = false;
}

bool ProgrammingRun::SetUpLine() {
    m_portSettings.DCBlength = PortSettings::Size;
    if (!m_serial.ReadSettings(m_portHandle, m_portSettings)) {
        return false;
    }
    m_portSettings.BaudRate = 4800;
    m_portSettings.DCBlength = PortSettings::Size;
    m_portSettings.Parity = PortSettings::NOPARITY;
    m_portSettings.StopBits = PortSettings::TWOSTOPBITS;
    m_portSettings.ByteSize = 8;
    m_portSettings.Flags = 0;
    // DTR and RTS off; then RTS on and off again at once: one short pulse.
    if (!m_serial.ApplySettings(m_portHandle, m_portSettings)) {
        return false;
    }
    m_portSettings.Set(PortSettings::fRtsControl, PortSettings::RTS_CONTROL_ENABLE);
    if (!m_serial.ApplySettings(m_portHandle, m_portSettings)) {
        return false;
    }
    m_portSettings.Set(PortSettings::fRtsControl, PortSettings::RTS_CONTROL_DISABLE);
    return m_serial.ApplySettings(m_portHandle, m_portSettings);
}

bool ProgrammingRun::Start() {
    const RunStatus before = m_status;
    m_recordIndex = 0;
    m_status = RunStatus::Programming;
    m_window.SetStatus(m_status);
    m_window.SetInputBlocked(true);
    m_running = true;
    if (!m_window.StartTimer()) {
        // No run: the window is as it was, the port let go. Label5 says
        // again what it said; with nothing said before, the run that it
        // showed as programming stopped before it sent anything.
        m_running = false;
        ClosePort();
        m_status = before == RunStatus::None ? RunStatus::Stopped : before;
        m_window.SetStatus(m_status);
        m_window.SetInputBlocked(false);
        m_window.ReportError(TimerFailedMessage, "");
        return false;
    }
    return true;
}

TickResult ProgrammingRun::SendRecord(const PhoneBookTable& table) {
    if (!m_running) {
        return TickResult::NoRun;
    }
    const int position = m_recordIndex;
    const std::string description = table.GetSlotDescription(position);
    const std::string number = table.GetSlotNumber(position);
    // The slots were checked at the start; the window keeps the table from
    // changing since, but a corrupt record must never go out.
    const phonebook::SlotFault fault = phonebook::CheckSlot(description, number);
    if (fault != phonebook::SlotFault::None) {
        End();
        m_window.ReportError(SlotBeyondLimitsMessage({position, fault}), "");
        return TickResult::SlotBeyondLimits;
    }
    const DeviceRecord record = BuildDeviceRecord(position, description, number);
    // The end text says that the device has the table: after the last record
    // the run waits until the port has sent it, and a port that keeps it in
    // its queue fails the run as a failed write does.
    const bool last = position == phonebook::LastPosition;
    if (!m_serial.Write(m_portHandle, record.Description.data(), record.Description.size()) ||
        !m_serial.Write(m_portHandle, record.Digits.data(), record.Digits.size()) ||
        !m_serial.Write(m_portHandle, &record.SlotIndex, 1) ||
        (last && !m_serial.Drain(m_portHandle))) {
        End();
        m_window.ReportError(AtPosition(WriteFailedMessage, position), "");
        return TickResult::WriteFailed;
    }
    m_window.ShowRecordSent(position);
    ++m_recordIndex;
    if (!last) {
        return TickResult::Sent;
    }
    m_window.StopTimer();
    m_running = false;
    m_window.ClearProgress();
    m_status = RunStatus::Finished;
    m_window.SetStatus(m_status);
    ClosePort();
    m_window.SetInputBlocked(false);
    return TickResult::Finished;
}

void ProgrammingRun::Stop() {
    if (m_running) {
        End();
    }
}

void ProgrammingRun::End() {
    m_window.StopTimer();
    m_running = false;
    m_window.ClearProgress();
    m_status = RunStatus::Stopped;
    m_window.SetStatus(m_status);
    ClosePort();
    m_window.SetInputBlocked(false);
}

void ProgrammingRun::ClosePort() {
    m_serial.Close(m_portHandle);
    m_portHandle = InvalidSerialHandle;
}

}  // namespace device
