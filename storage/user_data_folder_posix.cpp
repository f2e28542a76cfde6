// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include "storage/user_data_folder.h"

namespace storage {

std::string UserDataFolder() {
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules
    // say.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return data;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share";
    }
    return "";
}

std::string ProgramDataFolderName() {
    return "programator";
}

std::tm LocalTime(std::time_t moment) {
    std::tm local{};
    ::localtime_r(&moment, &local);
    return local;
}

}  // namespace storage
