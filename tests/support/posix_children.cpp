// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/posix_children.h"

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "storage/export_file.h"

// Runs test actions in forked children, so that a changed user, new mounts or a kill ends with the
// child and leaves the test process as it was. The parent waits for the child and learns the
// outcome from its exit code, a pipe or the signal that ended it. Children leave by _exit, which
// skips the exit handlers inherited from the test program.
int CodeAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
               const std::function<int()>& action) {
    if (::geteuid() != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The user comes last: once root is given up, groups can no longer be set. Code 255 is
        // reserved for a failure here.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0) {
            ::_exit(255);
        }
        ::_exit(action() & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::optional<std::string> InPrivateMountNamespace(const std::function<std::string()>& check) {
    int report[2];
    if (::pipe(report) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // A new namespace inherits shared mounts, so they are made private too, or changes would
        // spread back outside.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ::_exit(3);
        }
        const std::string text = check();
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    // Read to the end before waiting: a child with more text than the pipe holds would otherwise
    // block forever.
    std::string text;
    char buffer[512];
    ssize_t count;
    while ((count = ::read(report[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    ::close(report[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return "the child did not end normally";
    }
    if (WEXITSTATUS(status) == 3) {
        return std::nullopt;
    }
    return text;
}

bool KillExportWhileItWrites(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        storage::FileWriteCalls calls = storage::FileWriteCalls::System();
        calls.openNameless = [](const std::string&) {
            errno = EOPNOTSUPP;
            return -1;
        };
        calls.write = [](int, const void*, std::size_t) -> std::int64_t {
            ::raise(SIGKILL);
            return -1;
        };
        try {
            storage::WriteExportFile(path, "eksport", "", calls);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}
