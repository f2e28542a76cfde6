// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace device {

// Port paths are UTF-8, as all the program's names: the path as Windows'
// wide text. False for an empty path or one that is not UTF-8.
bool WidePath(const std::string& path, std::wstring& wide);

}  // namespace device
