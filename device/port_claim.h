// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "device/port_failure.h"
#include "device/serial_handle.h"

namespace device {

// Where a claim looks on POSIX systems: the lock folder for the UUCP lock
// files, and the process folder whose descriptors show who else has a port
// open (/proc). Windows' claims use neither.
struct PortClaimPlaces {
    std::string lockFolder;
    std::string processFolder;
};

// The claim that keeps a port this program holds from every other program,
// taken right after the port opened and given up right before it closes.
//
// POSIX systems (port_claim_posix.cpp): a port is held as Linux serial
// programs hold theirs, and is not claimed while another program holds it
// in any of these ways:
// - an exclusive flock, which keeps out every other program that locks it
//   (root as well) and goes away when the holder ends by any means;
// - the UUCP lock file LCK..<device> in the lock folder, named after the
//   device that the path leads to (LCK..ttyUSB0 for a link /dev/COM1 to
//   /dev/ttyUSB0), which holds the owner's process id as ten right-aligned
//   characters and a newline. One whose owner no longer lives is taken over;
//   ours is removed at Release. A lock folder that we may not write is no
//   failure: the port is then held without a lock file, as other programs
//   do;
// - the port being open in any other process that we may inspect, locked or
//   not. A process that also holds the master side of the very pseudo
//   terminal is the line's far end (socat), not another user: the terminal
//   is known by its device number, whatever name the port was opened by (a
//   link, a bind mount over /dev/ttyS0), and by its instance of the pseudo
//   terminals' file system;
// - TIOCEXCL, which keeps out other programs of ordinary users that do not
//   lock.
//
// Windows (port_claim_win32.cpp): the port was opened with no sharing,
// which keeps out every other program where the system keeps share modes
// for ports; the claim adds a mutex named after the port's path in the
// session's namespace, for systems that keep none (wine), so that a second
// copy of the program does not open a port that the first one holds.
class PortClaim {
public:
    PortClaim() = default;
    ~PortClaim() { Release(); }
    PortClaim(PortClaim&& other) noexcept;
    PortClaim& operator=(PortClaim&& other) noexcept;
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // Claims the port open as `port`, which was opened by the name `path`.
    // False when another program holds it; `holder` then says who, where the
    // claim can tell.
    bool Take(SerialHandle port, const std::string& path, const PortClaimPlaces& places,
              PortHolder& holder);
    // Gives the claim up; nothing when there is none.
    void Release();

private:
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    int m_port = -1;
    // Empty when the port is held without a lock file.
    std::string m_lockFile;
#endif
};

}  // namespace device
