// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/in_out_error.h"

#include <windows.h>

namespace storage {

// Turns a GetLastError() code, not an errno value, into the text that an InOutError carries; a
// code without a case keeps its number, so 32 gives "I/O error 32".
std::string InOutErrorMessage(int errorCode) {
    switch (errorCode) {
        case ERROR_FILE_NOT_FOUND:
            return "File not found";
        case ERROR_PATH_NOT_FOUND:
            return "Invalid filename";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Too many open files";
        case ERROR_ACCESS_DENIED:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(errorCode);
    }
}

}  // namespace storage
