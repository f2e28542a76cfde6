// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace storage {

// The program's file names are UTF-8; Windows' own calls take UTF-16. Raises
// InOutError(ERROR_NO_UNICODE_TRANSLATION) for a name that is no UTF-8.
// Windows only.
std::wstring WideFileName(const std::string& name);

}  // namespace storage
