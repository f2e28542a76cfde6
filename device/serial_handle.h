// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace device {

// A port opened by the serial layer: a descriptor on POSIX systems, a handle
// on Windows; InvalidSerialHandle (INVALID_HANDLE_VALUE there) after a failed
// open.
using SerialHandle = std::intptr_t;
inline constexpr SerialHandle InvalidSerialHandle = -1;

}  // namespace device
