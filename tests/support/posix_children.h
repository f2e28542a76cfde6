// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Child processes for the tests of the POSIX floors: as another user, with
// mounts of their own that nothing outside them sees, and an export killed
// while it writes.

// Runs `action` in a child process as user `uid` of group `gid`, a member of
// `groups` only (as setpriv --reuid --regid --groups does), and gives the
// code it returns (0 to 254); -1 where no child can run as another user (not
// root).
int CodeAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
               const std::function<int()>& action);

// Runs `check` in a child process with a mount namespace of its own, whose
// mounts are private to it (as unshare -m does), and gives what it reports
// (empty for nothing wrong); nullopt where the test may not make such a
// namespace.
std::optional<std::string> InPrivateMountNamespace(const std::function<std::string()>& check);

// Runs an export into `path` in a child process that is killed while it
// writes, on a file system that makes no nameless files, so that the new
// content stays under its temporary name; false where the child was not
// killed so.
bool KillExportWhileItWrites(const std::string& path);
