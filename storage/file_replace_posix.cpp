// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "storage/file_replace.h"
#include "storage/in_out_error.h"

namespace storage {
namespace {

constexpr int kMaxLinkDepth = 40;
// A file that is no regular file (a pipe, a device) and takes no byte for
// this long fails the write, as the serial port's writes do.
constexpr int kStallTimeoutMs = 2000;
constexpr char kAccessList[] = "system.posix_acl_access";

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    void Reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    // Closes now and reports the result of the close.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

// Removes the file on scope exit unless released.
class FileRemover {
public:
    FileRemover() = default;
    explicit FileRemover(std::string path) : m_path(std::move(path)) {}
    ~FileRemover() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;
    void Hold(std::string path) { m_path = std::move(path); }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
};

// Keeps SIGPIPE from ending the program while a pipe is written: a reader
// that goes away fails the write with EPIPE instead.
class PipeSignalBlock {
public:
    PipeSignalBlock() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        m_blocked = ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous) == 0;
    }
    ~PipeSignalBlock() {
        if (!m_blocked) {
            return;
        }
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            // The signal our own write raised goes with it.
            const timespec now{0, 0};
            while (::sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
    bool m_blocked = false;
};

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links, so that a save replaces the file that the name
// points to and leaves the link in place.
std::string ResolveLinks(std::string path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            throw InOutError(errno);
        }
        const std::string link(target.data(), static_cast<size_t>(length));
        if (!link.empty() && link[0] == '/') {
            path = link;
        } else {
            const size_t slash = path.find_last_of('/');
            path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    throw InOutError(ELOOP);
}

// Writes all of `content`. A descriptor that is not blocking (a pipe, a
// device) is waited for while it takes bytes; kStallTimeoutMs without one
// fails the write with ETIMEDOUT.
void WriteAll(int fd, const std::string& content, const FileWriteCalls& calls) {
    size_t written = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (written < content.size()) {
        const std::int64_t count =
            calls.write(fd, content.data() + written, content.size() - written);
        if (count > 0) {
            written += static_cast<size_t>(count);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (count == 0) {
            throw InOutError(EIO);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            throw InOutError(errno);
        }
        const auto left = std::chrono::milliseconds(kStallTimeoutMs) -
                          std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - lastProgress);
        if (left.count() <= 0) {
            throw InOutError(ETIMEDOUT);
        }
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            throw InOutError(errno);
        }
        // Room, an error or the time up: the next write tells which.
    }
}

// The mode that the system gives a file a program makes: 0666 less the
// process's umask. The umask is read from the process's status, since
// setting it to read it back would touch files that other threads make
// meanwhile; only where the status does not tell is that done.
mode_t NewFileMode() {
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

// A file whose mode has no write bit is read-only, whoever saves: root,
// whom the system would let write it, too.
bool IsReadOnly(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Writes over what stands under the name and is no regular file (a device,
// a pipe), which cannot be replaced. A pipe that nobody reads refuses the
// open at once, and one whose reader stops reading fails the write after a
// while, instead of holding the window up.
void WriteInPlace(const std::string& path, const std::string& content,
                  const FileWriteCalls& calls) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        throw InOutError(errno);
    }
    {
        const PipeSignalBlock noSignal;
        WriteAll(file.get(), content, calls);
    }
    if (file.Close() != 0) {
        throw InOutError(errno);
    }
}

// Writes the whole content into the file itself, for a file that cannot be
// replaced (a file mounted in its place, on a file system of its own).
void WriteOver(const std::string& path, const std::string& content, const FileWriteCalls& calls) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        throw InOutError(errno);
    }
    WriteAll(file.get(), content, calls);
    // Cut off after the writing: where the new content is no longer than the
    // old, it takes no new room that a full disk could refuse.
    if (::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0 ||
        calls.flush(file.get()) != 0 || file.Close() != 0) {
        throw InOutError(errno);
    }
}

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

// The attributes that say who may use the file: access lists (system.*) and
// security labels (security.*).
bool GuardsAccess(const std::string& name) {
    return StartsWith(name, "system.") || StartsWith(name, "security.");
}

// All but the integrity records, which describe the old content, not who may
// read it; the system makes its own for the new content where it keeps them.
bool CarriedOver(const std::string& name) {
    return name != "security.ima" && name != "security.evm";
}

// Gives the new file the old one's owner, mode, access list and other
// extended attributes, before anything is written into it. An attribute that
// guards access and cannot be carried over refuses the save (EACCES) rather
// than let the new file be read by more than the old; the others (user.*)
// are dropped where the new file takes them not.
void GiveOldFilesGuards(int newFile, int oldFile, const struct stat& old) {
    struct stat made {};
    if (::fstat(newFile, &made) == 0 && made.st_dev != old.st_dev) {
        // The old file is mounted from another file system: the new one can
        // never take its place, and is only the content, complete on the
        // disk, before the old file is written over.
        return;
    }
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(newFile, old.st_uid, old.st_gid) != 0) {
        // Only root may give the file away; a member of its group keeps at
        // least the group, so that the others who share it may still write
        // it. Otherwise the saving user owns the new file, which is no
        // failure of the save.
        const int groupKept = ::fchown(newFile, static_cast<uid_t>(-1), old.st_gid);
        (void)groupKept;
    }

    const std::vector<std::string> names = AttributeNames(oldFile);
    bool oldHasAccessList = false;
    for (const std::string& name : names) {
        oldHasAccessList = oldHasAccessList || name == kAccessList;
    }
    // An access list that the new file took from its folder's defaults is
    // not the old file's.
    if (!oldHasAccessList && ::fremovexattr(newFile, kAccessList) != 0 && errno != ENODATA &&
        errno != ENOTSUP && errno != EOPNOTSUPP) {
        throw InOutError(EACCES);
    }
    ::fchmod(newFile, old.st_mode & 07777);

    for (const std::string& name : names) {
        if (!CarriedOver(name)) {
            continue;
        }
        std::string value;
        if (!AttributeValue(oldFile, name, value)) {
            if (GuardsAccess(name)) {
                throw InOutError(EACCES);
            }
            continue;
        }
        std::string already;
        if (AttributeValue(newFile, name, already) && already == value) {
            continue;
        }
        if (::fsetxattr(newFile, name.c_str(), value.data(), value.size(), 0) != 0 &&
            GuardsAccess(name)) {
            throw InOutError(EACCES);
        }
    }
}

// The new content is named ".dane.dat." and six letters or digits, as
// mkstemp names its files, until it takes the file's place.
constexpr char kTemporaryPrefix[] = ".dane.dat.";
constexpr char kTemporaryLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTemporaryLetterCount = 6;

std::string TemporaryName(const std::string& folder) {
    // Drawn afresh each time: processes forked from one another share no
    // sequence of names.
    std::random_device random;
    std::string name = folder + "/" + kTemporaryPrefix;
    for (size_t i = 0; i < kTemporaryLetterCount; ++i) {
        name += kTemporaryLetters[random() % (sizeof kTemporaryLetters - 1)];
    }
    return name;
}

bool IsTemporaryName(const char* name) {
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0 ||
        std::strlen(name) != prefix + kTemporaryLetterCount) {
        return false;
    }
    return std::strspn(name + prefix, kTemporaryLetters) == kTemporaryLetterCount;
}

// A save holds an exclusive flock on its new file from its creation until
// it has taken the file's place or is removed. A file of the temporary's
// name that nobody holds so was left by a save that was cut off (killed in
// the moment between naming its content and putting it in place, or by a
// version of the program that wrote into a named file): it is removed, so
// that nothing stays behind for good.
void RemoveLeftovers(const std::string& folder) {
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryName(entry->d_name)) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        FileDescriptor file(
            ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
        struct stat opened {};
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            ::unlink(path.c_str());
        }
    }
    ::closedir(entries);
}

// Gives the nameless file a fresh name in the folder, the name or an empty
// one where the system lets no nameless file be named.
std::string NameNamelessFile(int fd, const std::string& folder) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return name;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != ENOENT && errno != EPERM && errno != EACCES) {
            throw InOutError(errno);
        }
        // No /proc: linking by the descriptor itself, where permitted.
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            return name;
        }
        if (errno == EEXIST) {
            continue;
        }
        return "";
    }
    throw InOutError(EEXIST);
}

struct OldFile {
    int fd;  // open for writing
    const struct stat& info;
};

// Prepares, writes and flushes the new content in a file of its own.
void WriteNewFile(int fd, const OldFile* old, const std::string& content,
                  const FileWriteCalls& calls) {
    if (old != nullptr) {
        GiveOldFilesGuards(fd, old->fd, old->info);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    WriteAll(fd, content, calls);
    if (calls.flush(fd) != 0) {
        throw InOutError(errno);
    }
}

// Closes the new file, checking the close, while `keeper` keeps its flock.
void CloseKeepingTheLock(FileDescriptor& file, FileDescriptor& keeper) {
    keeper.Reset(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (keeper.get() < 0 || file.Close() != 0) {
        throw InOutError(errno);
    }
}

// Writes the new content beside the old file in the folder, complete and on
// the disk, and gives the name it has there, which `remover` holds; `keeper`
// holds the file's flock. The content has no name until it is complete,
// where the system allows it: a save cut off by any means leaves no part of
// a file behind.
std::string WriteBeside(const std::string& folder, const OldFile* old, const std::string& content,
                        const FileWriteCalls& calls, FileRemover& remover, FileDescriptor& keeper) {
    {
        FileDescriptor nameless(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (nameless.get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            // A folder that takes no new file refuses the save, even where
            // the file itself could be written: writing over it in place
            // would lose the phone book to a save that fails half way.
            throw InOutError(errno);
        }
        if (nameless.get() >= 0) {
            (void)::flock(nameless.get(), LOCK_EX | LOCK_NB);
            WriteNewFile(nameless.get(), old, content, calls);
            const std::string name = NameNamelessFile(nameless.get(), folder);
            if (!name.empty()) {
                remover.Hold(name);
                CloseKeepingTheLock(nameless, keeper);
                return name;
            }
        }
    }
    // A file system without nameless files: a named one, removed after a
    // failure.
    std::string name = folder + "/" + kTemporaryPrefix + "XXXXXX";
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.get() < 0) {
        throw InOutError(errno);
    }
    (void)::flock(file.get(), LOCK_EX | LOCK_NB);
    remover.Hold(name);
    WriteNewFile(file.get(), old, content, calls);
    CloseKeepingTheLock(file, keeper);
    return name;
}

}  // namespace

FileWriteCalls FileWriteCalls::System() {
    return {[](int fd, const void* data, size_t size) -> std::int64_t {
                return ::write(fd, data, size);
            },
            [](int fd) { return ::fsync(fd); }};
}

void ReplaceFileContent(const std::string& fileName, const std::string& content,
                        const FileWriteCalls& calls) {
    const std::string target = ResolveLinks(fileName);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISDIR(old.st_mode) && IsReadOnly(old)) {
        throw InOutError(EACCES);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        WriteInPlace(target, content, calls);
        return;
    }
    // The old file must itself be writable: a file the user may not write is
    // refused, even though the folder would let us replace it.
    FileDescriptor oldFile(
        exists ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) : -1);
    if (exists && oldFile.get() < 0) {
        throw InOutError(errno);
    }

    const std::string folder = DirectoryOf(target);
    RemoveLeftovers(folder);
    FileDescriptor keeper(-1);
    FileRemover remover;
    const OldFile oldOne{oldFile.get(), old};
    const std::string temporary =
        WriteBeside(folder, exists ? &oldOne : nullptr, content, calls, remover, keeper);
    oldFile.Close();

    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        if (errno != EBUSY && errno != EXDEV) {
            throw InOutError(errno);
        }
        // A file mounted in the name's place cannot be replaced: its content
        // is, now that the whole of it is on the disk beside it. Should that
        // fail half way, the mounted file holds part of the new content, and
        // the whole of it stays beside it, until the next save, rather than
        // be lost.
        try {
            WriteOver(target, content, calls);
        } catch (const InOutError&) {
            remover.Release();
            throw;
        }
        return;
    }
    remover.Release();

    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        (void)calls.flush(directory.get());
    }
}

}  // namespace storage
