// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/wide_text_win32.h"

#include <windows.h>

#include <climits>

namespace device {

// Turns a UTF-8 path into UTF-16 in two calls, one that measures and one that fills; wide stays
// untouched when the path is refused before the fill.
bool WidePath(const std::string& path, std::wstring& wide) {
    if (path.empty() || path.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(path.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return false;
    }
    // The length passed covers no terminator, so wideLength counts none either.
    wide.assign(static_cast<std::size_t>(wideLength), L'\0');
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                                 wideLength) == wideLength;
}

}  // namespace device
