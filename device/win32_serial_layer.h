// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include "device/serial_layer.h"

struct _DCB;

namespace device {

// The serial layer over Windows' communication ports. A port is opened with
// no sharing, so that a port another program holds does not open, and the
// line is set through the port's DCB, which PortSettings mirrors field by
// field. While it is held, the port is also claimed by a named mutex of the
// session, for systems that do not keep ports exclusive (wine): a second
// copy of the program does not open a port that the first one holds.
//
// Writes are synchronous: they return when the port has taken every byte. A
// port that does not take them within writeTimeoutMs (a stalled USB adapter,
// a line held back by flow control) fails the write instead of holding the
// window up for good, and what it still holds for sending is dropped. Drain
// waits as long for the port's output queue to shrink before it fails.
class Win32SerialLayer : public SerialLayer {
public:
    static constexpr int DefaultWriteTimeoutMs = 2000;

    explicit Win32SerialLayer(int writeTimeoutMs = DefaultWriteTimeoutMs)
        : m_writeTimeoutMs(writeTimeoutMs) {}

    SerialHandle Open(const std::string& path) override;
    bool ReadSettings(SerialHandle port, PortSettings& settings) override;
    bool ApplySettings(SerialHandle port, const PortSettings& settings) override;
    bool Write(SerialHandle port, const void* data, std::size_t size) override;
    bool Drain(SerialHandle port) override;
    void Close(SerialHandle port) override;

private:
    int m_writeTimeoutMs;
    // The claim on every port held, by the port's handle.
    std::map<SerialHandle, void*> m_claims;
};

// The record as the port's DCB: every field, and every bit field of the flag
// word, in the DCB's field of the same name. DCBlength is the DCB's own size.
void ToDcb(const PortSettings& settings, _DCB& dcb);
// The DCB as the record, all but DCBlength, which is left as it is.
void FromDcb(const _DCB& dcb, PortSettings& settings);

}  // namespace device
