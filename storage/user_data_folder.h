// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>
#include <string>

namespace storage {

// The user's own data folder, where a program keeps what it writes for the
// user by itself: $XDG_DATA_HOME, by default ~/.local/share; on Windows
// %LOCALAPPDATA%. UTF-8; empty when the environment names none.
std::string UserDataFolder();

// The name of the program's folder in it: "programator", on Windows
// "Programator".
std::string ProgramDataFolderName();

// The local time of a moment, as the system's calendar gives it.
std::tm LocalTime(std::time_t moment);

}  // namespace storage
