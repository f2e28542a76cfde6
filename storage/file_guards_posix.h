// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace storage {

// What guards a file on POSIX systems: its owner, group and mode, its access
// list and its other extended attributes. A save that puts a new file in the
// place of an old one gives it these first.

// The mode that the system gives a file a program makes: 0666 less the
// process's umask.
mode_t NewFileMode();

// Gives the new file the old one's owner, group, mode, access list and other
// extended attributes, before anything is written into it, and tells whether
// it now carries every one of them that says who may use the file exactly as
// the old one does. Where it does not (the saver may not give the file to its
// owner or group, or may not set an access list or a security label), the
// new file must not take the old one's place: more users, or others, could
// read it. Attributes that guard nothing (user.*) are carried where the new
// file takes them. Raises InOutError where the old file's attributes cannot
// be listed.
bool GiveOldFilesGuards(int newFile, int oldFile, const struct stat& old);

// Makes the file readable by the saver alone: mode 0600 and no access list,
// for a copy of content whose own file keeps its guards.
void MakePrivate(int file);

}  // namespace storage
