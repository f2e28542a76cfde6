// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <climits>

#include "storage/in_out_error.h"
#include "storage/wide_file_name.h"

namespace storage {

std::wstring WideFileName(const std::string& name) {
    // MultiByteToWideChar fails on a length of 0, so the empty name is answered first.
    if (name.empty()) {
        return std::wstring();
    }
    // The Windows call takes its length as an int; a longer name must not reach the cast below.
    if (name.size() > static_cast<std::size_t>(INT_MAX)) {
        throw InOutError(ERROR_FILENAME_EXCED_RANGE);
    }
    const int length = static_cast<int>(name.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
    // MB_ERR_INVALID_CHARS makes bad UTF-8 fail here instead of turning into replacement
    // characters.
    if (wideLength <= 0) {
        throw InOutError(static_cast<int>(::GetLastError()));
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(),
                          wideLength);
    return wide;
}

}  // namespace storage
