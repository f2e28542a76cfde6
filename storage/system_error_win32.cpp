// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "storage/system_error.h"

namespace storage {

// Supplies the Windows side of the error lookup: a code goes to the shared table of reasons, or to
// the system's message table for a text turned from UTF-16 into UTF-8.
phonebook::SystemReason ReasonOfSystemError(int code) {
    return ReasonOfWindowsError(static_cast<unsigned long>(code));
}

std::string SystemErrorText(int code) {
    wchar_t* wide = nullptr;
    // The system allocates the buffer and stores its address in `wide`, hence the cast; LocalFree
    // must release it. Inserts such as %1 stay as they are, since no arguments are passed.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    // A code without a message gives an empty text.
    if (length == 0 || wide == nullptr) {
        return {};
    }
    // Measures only; with an explicit length no terminating null is counted.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0u, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), size, nullptr,
                          nullptr);
    ::LocalFree(wide);
    // Windows ends its texts with a full stop and a line break.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        // "Access is denied.\r\n" becomes "Access is denied".
        text.pop_back();
    }
    return text;
}

}  // namespace storage
