// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace storage {

// Creates the file `path` (UTF-8) with `content`, only where no file, link
// or folder has that name yet: the system's exclusive create (O_CREAT with
// O_EXCL, or CREATE_NEW on Windows), so that of two programs that create
// the same name at once one gets it and the other is told, and nothing that
// is there is ever replaced or followed. The content is flushed to the disk
// before the call returns. Gives false when the name is taken. Raises
// InOutError for any other failure, and then leaves nothing under the name.
bool CreateNewFile(const std::string& path, const std::string& content);

}  // namespace storage
