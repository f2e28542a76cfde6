// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_failure_posix.h"

#include <grp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace device {

namespace {

// The name of the group, or its number where it has none.
std::string GroupName(gid_t id) {
    group entry{};
    group* found = nullptr;
    char buffer[4096];
    // A result of 0 with `found` null means there is no such group; both that and an error give
    // the number.
    if (::getgrgid_r(id, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return std::to_string(id);
    }
    // gr_name points into the local buffer, so it must be copied before returning.
    return found->gr_name;
}

// Only digits may follow "tty": "tty1" passes, "ttyS0" and a bare "tty" do not.
bool IsVirtualTerminal(const std::string& name) {
    if (name.size() <= 3 || name.compare(0, 3, "tty") != 0) {
        return false;
    }
    for (std::string::size_type i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

bool IsConsole(const std::string& path, const std::string& consoleList) {
    std::string device = path;
    // Links are followed first, so that a link to a console is recognised; a path that cannot be
    // resolved is compared as given.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        device = resolved;
        std::free(resolved);
    }
    if (device.compare(0, 5, "/dev/") != 0) {
        return false;
    }
    const std::string name = device.substr(5);
    if (name == "console" || name == "tty" || IsVirtualTerminal(name)) {
        return true;
    }
    // Names are split at white space. A list that cannot be opened yields none, so the answer is
    // false.
    std::ifstream list(consoleList);
    std::string listed;
    while (list >> listed) {
        if (listed == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

void AddPermissionFacts(PortFailure& failure, const std::string& path,
                        const std::string& consoleList) {
    struct stat info {};
    // If stat fails, the group fields keep their earlier values.
    if (::stat(path.c_str(), &info) == 0) {
        failure.group = GroupName(info.st_gid);
        failure.groupCanReadWrite = (info.st_mode & S_IRGRP) != 0 && (info.st_mode & S_IWGRP) != 0;
    }
    failure.systemConsole = IsConsole(path, consoleList);
}

}  // namespace device
