// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "device/port_settings.h"
#include "device/run_messages.h"
#include "device/serial_layer.h"

namespace phonebook {
class PhoneBookTable;
}  // namespace phonebook

namespace device {

using phonebook::PhoneBookTable;

// The parts of the main window that a programming run drives. Texts are
// UTF-8.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // Label4: the position of the record that has just gone out.
    virtual void ShowRecordSent(int position) = 0;
    // Label4 empty again, as the run ends.
    virtual void ClearProgress() = 0;
    // Label5: the run's status (StatusText gives its text).
    virtual void SetStatus(RunStatus status) = 0;
    // The whole window takes no input while a run lasts, so that no control
    // can be used; its contents are still drawn as usual, so the labels show
    // the progress.
    virtual void SetInputBlocked(bool blocked) = 0;
    // Timer1, whose every tick sends one record; false when the system has
    // no timer to give.
    virtual bool StartTimer() = 0;
    virtual void StopTimer() = 0;
    // Tells the user what went wrong, in the error box: `text` as its text,
    // and `details`, where not empty, as more for those who ask for it.
    // Returns when the user has closed it.
    virtual void ReportError(const std::string& text, const std::string& details) = 0;
};

// What one tick of the run did.
enum class TickResult {
    NoRun,             // no run lasted: nothing was sent
    Sent,              // a record went out, and more are due
    Finished,          // the last record went out and the port sent it: the run's end
    WriteFailed,       // a write failed, or the port kept the last record: the run ended
    SlotBeyondLimits,  // the slot due was beyond the table's limits: the run ended
};

// The programming run: opens and sets up the chosen serial port, then sends
// the table to the device as one record per timer tick, positions 0 to 127,
// and ends after the last one. It holds the port and its settings from the
// start of a run to its end, and the position of the next record.
//
// States: idle (no port held, the window taking input) and running (the port
// held, the window taking none, the timer going). A run ends early, with an
// error reported and without the end text, when the system reports a write
// as failed, when the port does not send out the last record, or when the slot
// due to go out is beyond the table's limits; and without an error when Stop
// ends it.
class ProgrammingRun {
public:
    ProgrammingRun(SerialLayer& serial, std::string deviceFolder, RunWindow& window);
    ~ProgrammingRun();
    ProgrammingRun(const ProgrammingRun&) = delete;
    ProgrammingRun& operator=(const ProgrammingRun&) = delete;

    // Before the port is opened: a slot beyond the table's limits would go
    // out as a corrupt record. Reports the first such slot and gives false;
    // the run must not start then.
    bool CheckSlots(const PhoneBookTable& table);
    // Opens the port named portName exclusively ("COM1" to "COM3", any other
    // COM name, or on POSIX systems a device's name or path) and sets its
    // line to 4800 baud, 8 data bits, no parity, 2 stop bits, no flow
    // control, DTR off, RTS off, on and off again. A port that cannot be
    // opened or set up is reported, and PortError() is set.
    void OpenPort(const std::string& portName);
    // After a successful OpenPort: position 0 next, "Programowanie", the
    // window taking no input, the timer started. False, with the error box,
    // when the timer could not be started: the window is then as it was and
    // the port let go.
    bool Start();
    // One tick: sends the record of the slot at RecordIndex(), shows its
    // position, ends the run after position 127 once the port has sent it,
    // and moves on.
    TickResult SendRecord(const PhoneBookTable& table);
    // Ends a run that lasts at once, as the program does that ends during
    // it: no record more, the port let go, nothing that says the device was
    // programmed, and no box. Nothing when no run lasts.
    void Stop();

    void ClearPortError() { m_portError = false; }

    const std::string& PortName() const { return m_portName; }
    SerialHandle PortHandle() const { return m_portHandle; }
    const PortSettings& Settings() const { return m_portSettings; }
    bool PortError() const { return m_portError; }
    int RecordIndex() const { return m_recordIndex; }
    bool Running() const { return m_running; }
    // Where the port names lead (the system's "/dev").
    const std::string& DeviceFolder() const { return m_deviceFolder; }

private:
    bool SetUpLine();
    void ClosePort();
    // Ends a run that cannot go on, or that is stopped: no record more,
    // nothing that says the device was programmed.
    void End();

    SerialLayer& m_serial;
    std::string m_deviceFolder;
    RunWindow& m_window;

    std::string m_portName;
    SerialHandle m_portHandle = InvalidSerialHandle;
    PortSettings m_portSettings;
    bool m_portError = false;
    int m_recordIndex = 0;
    bool m_running = false;
    // What Label5 shows; the run is the only one that writes it.
    RunStatus m_status = RunStatus::None;
};

}  // namespace device
