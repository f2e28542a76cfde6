// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace storage {

// Whether the two names lead to one and the same file, however they are
// spelt: through symbolic links, "sub/../dane.dat", a relative or an absolute
// path. The system's own identity of the file decides: its device and inode
// on POSIX systems, its volume and file id on Windows. False where either
// name leads to no file.
bool IsSameFile(const std::string& one, const std::string& other);

// Whether the name holds an ordinary file, itself and not a link to one, or
// nothing yet: what a program may read and replace as its own file without
// reading a pipe that never ends, a device, or writing through a link into
// another file.
bool IsPlainFileOrAbsent(const std::string& name);

}  // namespace storage
