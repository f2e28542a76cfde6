// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace storage {

// A file as the system's own calls know it: a descriptor on POSIX systems, a
// handle on Windows. The system's error code of a failed call is errno there,
// GetLastError() here.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

}  // namespace storage
