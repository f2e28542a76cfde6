// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/port_failure.h"
#include "device/port_settings.h"
#include "device/serial_handle.h"

namespace device {

// How long a write may wait for the port to take its bytes, and Drain for
// the port's output queue to shrink, before it fails: counted from the
// start of the write, and from the drain's last progress.
inline constexpr int WriteTimeoutMs = 2000;

// What the programming run needs of the system's serial ports. The program
// uses the system's own layer; tests hand in a recording fake.
class SerialLayer {
public:
    virtual ~SerialLayer() = default;

    // Opens the port at `path` for exclusive reading and writing: a port that
    // another program holds is not opened. Every later write is synchronous.
    // InvalidSerialHandle when the port does not exist, is held or cannot be
    // opened for another reason, with the reason in `failure`.
    virtual SerialHandle Open(const std::string& path, PortFailure& failure) = 0;
    // The same, for those who need no reason.
    SerialHandle Open(const std::string& path) {
        PortFailure ignored;
        return Open(path, ignored);
    }
    // Fills `settings` from the port's current settings, all but DCBlength;
    // a field that the system keeps no setting for keeps its value. False
    // when the port has no line settings to read.
    virtual bool ReadSettings(SerialHandle port, PortSettings& settings) = 0;
    // Applies the whole record at once: line speed, data bits, parity, stop
    // bits, flow control, and the DTR and RTS states that its control fields
    // call for. False when the line cannot be set so; the modem lines alone
    // failing (a port that has none) is no failure.
    virtual bool ApplySettings(SerialHandle port, const PortSettings& settings) = 0;
    // Writes all `size` bytes before it returns; false when the system
    // reports the write as failed.
    virtual bool Write(SerialHandle port, const void* data, std::size_t size) = 0;
    // Waits until the port has sent everything written to it, so that the
    // bytes are on the line. False when the port stops taking bytes out of
    // its queue for as long as a write may wait, or fails otherwise.
    virtual bool Drain(SerialHandle port) = 0;
    // Releases the port.
    virtual void Close(SerialHandle port) = 0;
};

// The system's serial ports.
SerialLayer& SystemSerialLayer();

}  // namespace device
