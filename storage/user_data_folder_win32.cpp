// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <vector>

#include "storage/user_data_folder.h"

namespace storage {

// The first call gives the length with the closing null, the second the count without it. A count
// of `length` or more means the value grew between the calls, and the folder then counts as not
// named.
std::string UserDataFolder() {
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (length == 0) {
        return "";
    }
    std::vector<wchar_t> wide(length);
    const DWORD got = GetEnvironmentVariableW(L"LOCALAPPDATA", wide.data(), length);
    if (got == 0 || got >= length) {
        return "";
    }
    // Passing `got` rather than -1 keeps the null out of the result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(got), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) {
        return "";
    }
    std::string folder(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(got), folder.data(), size,
                        nullptr, nullptr);
    return folder;
}

std::string ProgramDataFolderName() {
    return "Programator";
}

std::tm LocalTime(std::time_t moment) {
    std::tm local{};
    // The Windows function takes the result first, the reverse of localtime_r.
    localtime_s(&local, &moment);
    return local;
}

}  // namespace storage
