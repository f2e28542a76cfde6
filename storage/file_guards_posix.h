// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>

#include "storage/export_file.h"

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

// Whether the folder lets others put files in it that only their owners may
// remove (/tmp, a shared folder of mode 1777 or 1770): there the system may
// refuse to open another user's file or to follow another user's link for
// a program that creates the file (protected_regular, protected_fifos,
// protected_symlinks), and the replace refuses them whatever the system
// does.
bool IsSharedStickyFolder(const struct stat& folder);

// Whether the program's user owns the file, or the folder's owner does,
// where the folder is shared so; elsewhere, any file.
bool MayOpenAsOwnFile(const struct stat& file, const struct stat& folder);

// Why an export may not be written into the file `file` in the folder
// `folder`: no regular file, or another user's in a shared folder; nothing
// where it may.
std::optional<ExportRefusal> ExportRefusalFor(const struct stat& file, const struct stat& folder);

// Makes the file readable by the saver alone: mode 0600 and no access list,
// for a copy of content whose own file keeps its guards.
void MakePrivate(int file);

}  // namespace storage
