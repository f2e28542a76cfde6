#pragma once

#include "device/serial_layer.h"

namespace device {

// The serial layer over the system's terminal devices: termios for the line
// and the modem-control ioctls for DTR and RTS. A port is held with an
// exclusive flock, which keeps out every other program that locks it (root
// as well) and goes away when the holder ends by any means, and with
// TIOCEXCL, which keeps out other programs of ordinary users that do not lock.
//
// Writes are synchronous: they return when the system has taken every byte.
// A port that takes none for writeTimeoutMs (a stalled USB adapter, a line
// whose other end reads nothing) fails the write instead of holding the
// window up for good, and what it still holds for sending is dropped. Drain
// waits as long for the port's output queue to shrink before it fails.
class TermiosSerialLayer : public SerialLayer {
public:
    static constexpr int DefaultWriteTimeoutMs = 2000;

    explicit TermiosSerialLayer(int writeTimeoutMs = DefaultWriteTimeoutMs)
        : m_writeTimeoutMs(writeTimeoutMs) {}

    SerialHandle Open(const std::string& path) override;
    bool ReadSettings(SerialHandle port, PortSettings& settings) override;
    bool ApplySettings(SerialHandle port, const PortSettings& settings) override;
    bool Write(SerialHandle port, const void* data, std::size_t size) override;
    bool Drain(SerialHandle port) override;
    void Close(SerialHandle port) override;

private:
    int m_writeTimeoutMs;
};

}  // namespace device
