// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include "device/port_claim.h"
#include "device/serial_layer.h"

namespace device {

// The serial layer over the system's terminal devices: termios for the line
// (line_settings_posix.h) and the modem-control ioctls for DTR and RTS. A
// port is held with the claim of port_claim.h, in the lock folder and with
// the process folder given.
//
// Writes are synchronous: they return when the system has taken every byte.
// A write that the port has not taken whole within writeTimeoutMs (a stalled
// USB adapter, a line whose other end reads nothing) fails instead of
// holding the window up for good, and what the port still holds for sending
// is dropped. Drain waits as long for the port's output queue to shrink
// before it fails.
class TermiosSerialLayer : public SerialLayer {
public:
    // The system's lock folder: /run/lock, or /var/lock where there is none.
    static std::string SystemLockFolder();

    explicit TermiosSerialLayer(int writeTimeoutMs = WriteTimeoutMs,
                                std::string lockFolder = SystemLockFolder(),
                                std::string processFolder = "/proc");

    using SerialLayer::Open;
    SerialHandle Open(const std::string& path, PortFailure& failure) override;
    bool ReadSettings(SerialHandle port, PortSettings& settings) override;
    bool ApplySettings(SerialHandle port, const PortSettings& settings) override;
    bool Write(SerialHandle port, const void* data, std::size_t size) override;
    bool Drain(SerialHandle port) override;
    void Close(SerialHandle port) override;

private:
    int m_writeTimeoutMs;
    PortClaimPlaces m_places;
    // The claim on every port held, by the port's descriptor.
    std::map<SerialHandle, PortClaim> m_claims;
};

}  // namespace device
