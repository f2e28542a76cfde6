// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/file_guards_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "storage/in_out_error.h"

namespace storage {
namespace {

constexpr char kAccessList[] = "system.posix_acl_access";

// The names of the file's extended attributes; none where the file system
// has none.
std::vector<std::string> AttributeNames(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
            return {};
        }
        if (size < 0) {
            throw InOutError(errno);
        }
        std::vector<char> list(static_cast<size_t>(size) + 1);
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) {
            continue;  // grown in between
        }
        if (got < 0) {
            throw InOutError(errno);
        }
        std::vector<std::string> names;
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            names.emplace_back(list.data() + at);
            at += names.back().size() + 1;
        }
        return names;
    }
}

// The attribute's value, or false where it has none or may not be read.
bool AttributeValue(int fd, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        value.resize(static_cast<size_t>(got));
        return true;
    }
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// All but the integrity records, which describe the old content, not who may
// read it; the system makes its own for the new content where it keeps them.
bool CarriedOver(const std::string& name) {
    return name != "security.ima" && name != "security.evm";
}

// The attributes that say who may use the file: access lists (system.*) and
// security labels (security.*).
bool GuardsAccess(const std::string& name) {
    return (StartsWith(name, "system.") || StartsWith(name, "security.")) && CarriedOver(name);
}

// The attributes of the file that say who may use it, with their values; an
// attribute that may not be read has none, and then matches nothing.
std::vector<std::pair<std::string, std::string>> AccessGuards(int fd) {
    std::vector<std::pair<std::string, std::string>> guards;
    for (const std::string& name : AttributeNames(fd)) {
        if (GuardsAccess(name)) {
            std::string value;
            if (!AttributeValue(fd, name, value)) {
                value = std::string("\0unreadable", 11);
            }
            guards.emplace_back(name, value);
        }
    }
    std::sort(guards.begin(), guards.end());
    return guards;
}

}  // namespace

mode_t NewFileMode() {
    // The umask is read from the process's status, since setting it to read
    // it back would touch files that other threads make meanwhile; only
    // where the status does not tell is that done.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool GiveOldFilesGuards(int newFile, int oldFile, const struct stat& old) {
    struct stat made {};
    if (::fstat(newFile, &made) != 0) {
        throw InOutError(errno);
    }
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(newFile, old.st_uid, old.st_gid) != 0) {
        // Only root may give the file away; a member of the old file's group
        // may still give it the group.
        (void)::fchown(newFile, static_cast<uid_t>(-1), old.st_gid);
    }

    const std::vector<std::string> names = AttributeNames(oldFile);
    bool oldHasAccessList = false;
    for (const std::string& name : names) {
        oldHasAccessList = oldHasAccessList || name == kAccessList;
    }
    // An access list that the new file took from its folder's defaults is
    // not the old file's.
    if (!oldHasAccessList) {
        (void)::fremovexattr(newFile, kAccessList);
    }
    // The mode before the access list: setting the list sets the mode's
    // group bits to the list's mask.
    (void)::fchmod(newFile, old.st_mode & 07777);
    for (const std::string& name : names) {
        if (!CarriedOver(name)) {
            continue;
        }
        std::string value;
        if (!AttributeValue(oldFile, name, value)) {
            continue;
        }
        std::string already;
        if (AttributeValue(newFile, name, already) && already == value) {
            continue;
        }
        (void)::fsetxattr(newFile, name.c_str(), value.data(), value.size(), 0);
    }

    if (::fstat(newFile, &made) != 0) {
        throw InOutError(errno);
    }
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
           (made.st_mode & 07777) == (old.st_mode & 07777) &&
           AccessGuards(newFile) == AccessGuards(oldFile);
}

bool IsSharedStickyFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

bool MayOpenAsOwnFile(const struct stat& file, const struct stat& folder) {
    return !IsSharedStickyFolder(folder) || file.st_uid == ::geteuid() ||
           file.st_uid == folder.st_uid;
}

std::optional<ExportRefusal> ExportRefusalFor(const struct stat& file, const struct stat& folder) {
    if (S_ISDIR(file.st_mode)) {
        return ExportRefusal::Folder;
    }
    if (S_ISFIFO(file.st_mode)) {
        return ExportRefusal::Pipe;
    }
    if (S_ISSOCK(file.st_mode)) {
        return ExportRefusal::Socket;
    }
    if (!S_ISREG(file.st_mode)) {
        return ExportRefusal::Device;
    }
    if (!MayOpenAsOwnFile(file, folder)) {
        return ExportRefusal::OthersFile;
    }
    return std::nullopt;
}

void MakePrivate(int file) {
    (void)::fremovexattr(file, kAccessList);
    (void)::fchmod(file, 0600);
}

}  // namespace storage
