// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include "device/serial_layer.h"

namespace device {

// The serial layer over the system's terminal devices: termios for the line
// and the modem-control ioctls for DTR and RTS.
//
// A port is held as Linux serial programs hold theirs, and is not opened
// while another program holds it in any of these ways:
// - an exclusive flock, which keeps out every other program that locks it
//   (root as well) and goes away when the holder ends by any means;
// - the UUCP lock file LCK..<device> in the lock folder, which holds the
//   owner's process id as ten right-aligned characters and a newline. One
//   whose owner no longer lives is taken over; ours is removed at Close. A
//   lock folder that we may not write is no failure: the port is then held
//   without a lock file, as other programs do;
// - the port being open in any other process that we may inspect (the
//   process folder /proc), locked or not;
// - TIOCEXCL, which keeps out other programs of ordinary users that do not
//   lock.
//
// Writes are synchronous: they return when the system has taken every byte.
// A write that the port has not taken whole within writeTimeoutMs (a stalled
// USB adapter, a line whose other end reads nothing) fails instead of
// holding the window up for good, and what the port still holds for sending
// is dropped. Drain waits as long for the port's output queue to shrink
// before it fails.
class TermiosSerialLayer : public SerialLayer {
public:
    static constexpr int DefaultWriteTimeoutMs = 2000;

    // The system's lock folder: /run/lock, or /var/lock where there is none.
    static std::string SystemLockFolder();

    explicit TermiosSerialLayer(int writeTimeoutMs = DefaultWriteTimeoutMs,
                                std::string lockFolder = SystemLockFolder(),
                                std::string processFolder = "/proc");

    SerialHandle Open(const std::string& path) override;
    bool ReadSettings(SerialHandle port, PortSettings& settings) override;
    bool ApplySettings(SerialHandle port, const PortSettings& settings) override;
    bool Write(SerialHandle port, const void* data, std::size_t size) override;
    bool Drain(SerialHandle port) override;
    void Close(SerialHandle port) override;

private:
    int m_writeTimeoutMs;
    std::string m_lockFolder;
    std::string m_processFolder;
    // The lock file of every port held with one.
    std::map<int, std::string> m_lockFiles;
};

}  // namespace device
