// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>

#include "storage/in_out_error.h"

namespace storage {

// Turns an errno value into the text that an InOutError carries, with related codes sharing one
// message; a code without a case keeps its number, so 5 gives "I/O error 5".
std::string InOutErrorMessage(int errorCode) {
    switch (errorCode) {
        case ENOENT:
            return "File not found";
        case ENOTDIR:
        case ENAMETOOLONG:
            return "Invalid filename";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case EACCES:
        case EPERM:
        case EROFS:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(errorCode);
    }
}

}  // namespace storage
