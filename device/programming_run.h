// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "device/port_settings.h"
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

    // Label4: the position of the last record sent.
    virtual void SetProgress(const std::string& text) = 0;
    // Label5: the run's status.
    virtual void SetStatus(const std::string& text) = 0;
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

// The programming run: opens and sets up the chosen serial port, then sends
// the table to the device as one record per timer tick, positions 0 to 127,
// and ends after the last one. It holds the port and its settings from the
// start of a run to its end, and the position of the next record.
//
// States: idle (no port held, the window taking input) and running (the port
// held, the window taking none, the timer going). A run ends early, with an
// error reported and without the end text, when the system reports a write as failed, when
// the port does not send out the last record, or when the slot due to go out
// is beyond the table's limits.
class ProgrammingRun {
public:
    ProgrammingRun(SerialLayer& serial, std::string deviceFolder, RunWindow& window);
    ~ProgrammingRun();
    ProgrammingRun(const ProgrammingRun&) = delete;
    ProgrammingRun& operator=(const ProgrammingRun&) = delete;

    // Before the port is opened: a slot beyond the table's limits would go
    // out as a corrupt record. Reports the first such slot and gives false; the run must not start
    // then.
    bool CheckSlots(const PhoneBookTable& table);
    // Opens the port named portName ("COM1", "COM2" or "COM3") exclusively
    // and sets its line to 4800 baud, 8 data bits, no parity, 2 stop bits, no
    // flow control, DTR off, RTS off, on and off again. A port that cannot be
    // opened or set up is reported, and PortError() is set.
    void OpenPort(const std::string& portName);
    // After a successful OpenPort: position 0 next, "Programowanie", the
    // window taking no input, the timer started.
    void Start();
    // One tick: sends the record of the slot at RecordIndex(), shows its
    // position, ends the run after position 127 once the port has sent it,
    // and moves on.
    void SendRecord(const PhoneBookTable& table);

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
    // Ends a run that cannot go on: no record more, nothing that says the
    // device was programmed.
    void Abort(const std::string& message);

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
    std::string m_status;
};

}  // namespace device
