// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstring>

#include "storage/system_error.h"

namespace storage {

using phonebook::SystemReason;

SystemReason ReasonOfErrno(int error) {
    switch (error) {
        case ENOENT:
            return SystemReason::NoSuchFile;
        case EACCES:
        case EPERM:
            return SystemReason::AccessDenied;
        case EISDIR:
            return SystemReason::IsFolder;
        case ENOTDIR:
            return SystemReason::NotFolder;
        case ENOSPC:
            return SystemReason::DiskFull;
        case EDQUOT:
            return SystemReason::QuotaExceeded;
        case EROFS:
            return SystemReason::ReadOnlyFileSystem;
        case ELOOP:
            return SystemReason::LinkLoop;
        case EBUSY:
            return SystemReason::Busy;
        case ETXTBSY:
            return SystemReason::InUse;
        case ENODEV:
            return SystemReason::NoSuchDevice;
        case EIO:
            return SystemReason::InputOutput;
        case EFBIG:
            return SystemReason::FileTooBig;
        case ENAMETOOLONG:
            return SystemReason::NameTooLong;
        case EMFILE:
        case ENFILE:
            return SystemReason::TooManyOpenFiles;
        case EEXIST:
            return SystemReason::FileExists;
        // A pipe or device opened without waiting: a writer that has sent
        // nothing yet, or no reader for what is written.
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return SystemReason::NoDataYet;
        case ENXIO:
        case EPIPE:
            return SystemReason::NoReader;
        default:
            return SystemReason::Other;
    }
}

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
