#pragma once

#ifdef _WIN32
#include <string>
#endif

namespace storage {

// A file as the system's own calls know it: a descriptor on POSIX systems, a
// handle on Windows. The system's error code of a failed call is errno there,
// GetLastError() here.
#ifdef _WIN32
using NativeFile = void*;

// The program's file names are UTF-8; Windows' own calls take UTF-16. Raises
// InOutError(ERROR_NO_UNICODE_TRANSLATION) for a name that is no UTF-8.
std::wstring WideFileName(const std::string& name);
#else
using NativeFile = int;
#endif

}  // namespace storage
