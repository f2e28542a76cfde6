// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstring>

#include "storage/system_error.h"

namespace storage {

using phonebook::SystemReason;

SystemReason ReasonOfSystemError(int code) {
    return ReasonOfErrno(code);
}

std::string SystemErrorText(int code) {
    char buffer[256];
    // The GNU strerror_r gives its text, the XSI one fills the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return ::strerror_r(code, buffer, sizeof buffer);
#else
    return ::strerror_r(code, buffer, sizeof buffer) == 0 ? buffer : std::string();
#endif
}

}  // namespace storage
