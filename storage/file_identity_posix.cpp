// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <cerrno>

#include "storage/file_identity.h"

namespace storage {

// Compares two files by stat, which follows links, but judges a single name by lstat, which does
// not.
bool IsSameFile(const std::string& one, const std::string& other) {
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsPlainFileOrAbsent(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) {
        // Other errors, such as EACCES, leave the name unknown and give false.
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

}  // namespace storage
