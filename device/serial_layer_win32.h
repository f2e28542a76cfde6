// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include "device/port_claim.h"
#include "device/serial_layer.h"

namespace device {

// The serial layer over Windows' communication ports. A port is opened with
// no sharing and held with the claim of port_claim.h, and the line is set
// through the port's DCB, which PortSettings mirrors field by field
// (line_settings_win32.h).
//
// Writes are synchronous: they return when the port has taken every byte. A
// port that does not take them within writeTimeoutMs (a stalled USB adapter,
// a line held back by flow control) fails the write instead of holding the
// window up for good, and what it still holds for sending is dropped. Drain
// waits as long for the port's output queue to shrink before it fails.
class Win32SerialLayer : public SerialLayer {
public:
    explicit Win32SerialLayer(int writeTimeoutMs = WriteTimeoutMs)
        : m_writeTimeoutMs(writeTimeoutMs) {}

    using SerialLayer::Open;
    SerialHandle Open(const std::string& path, PortFailure& failure) override;
    bool ReadSettings(SerialHandle port, PortSettings& settings) override;
    bool ApplySettings(SerialHandle port, const PortSettings& settings) override;
    bool Write(SerialHandle port, const void* data, std::size_t size) override;
    bool Drain(SerialHandle port) override;
    void Close(SerialHandle port) override;

private:
    int m_writeTimeoutMs;
    // The claim on every port held, by the port's handle.
    std::map<SerialHandle, PortClaim> m_claims;
};

}  // namespace device
