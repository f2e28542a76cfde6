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

// Whether writing to `name` would write `file`: the same file as IsSameFile
// finds it, or, where neither is there yet, the same name in the same
// folder, so that a file that is still to be made is known as well.
bool NamesTheFile(const std::string& name, const std::string& file);

// Whether the name holds an ordinary file, itself and not a link to one, or
// nothing yet: what a program may read and replace as its own file without
// reading a pipe that never ends, a device, or writing through a link into
// another file.
bool IsPlainFileOrAbsent(const std::string& name);

}  // namespace storage
