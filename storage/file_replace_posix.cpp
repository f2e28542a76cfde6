// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/export_file.h"
#include "storage/file_guards_posix.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"

namespace storage {
namespace {

constexpr int kMaxLinkDepth = 40;
// A pipe or a device that takes no byte for this long fails the write. The
// time counts from the last byte taken: a slow reader of a long table is
// waited for while it reads.
constexpr int kStallTimeoutMs = 2000;
constexpr int kNameAttempts = 100;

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
    const std::string& path() const { return m_path; }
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

// The system follows a symbolic link in a folder that everyone may write and
// only owners may delete from (/tmp, a shared folder of mode 1777) only when
// the link belongs to the one who follows it or to the folder's owner: a
// link that another user planted there must not make the saver write that
// user's target, a file the saver may write but never meant to.
bool MayFollow(const std::string& link, const struct stat& info) {
    struct stat folder {};
    if (::stat(DirectoryOf(link).c_str(), &folder) != 0) {
        throw InOutError(errno);
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || info.st_uid == ::geteuid() || info.st_uid == folder.st_uid;
}

// An export's refusal of a link that another user put in a shared folder.
[[noreturn]] void RefuseOthersFile() {
    throw ExportRefused(ExportRefusal::OthersFile, ExportRefusalReason(ExportRefusal::OthersFile));
}

// Follows symbolic links, so that a save replaces the file that the name
// points to and leaves the link in place; a link that the system would not
// follow for the saver refuses the save, and for an export any link of
// another user in a shared folder does.
std::string FollowLinks(std::string path, ReplaceScope scope) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        if (scope == ReplaceScope::OwnRegularFile) {
            struct stat folder {};
            if (::stat(DirectoryOf(path).c_str(), &folder) != 0) {
                throw InOutError(errno);
            }
            if (!MayOpenAsOwnFile(info, folder)) {
                RefuseOthersFile();
            }
        }
        if (!MayFollow(path, info)) {
            throw InOutError(EACCES);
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

// Writes all of `content` into the file at `offset`.
void WriteAllAt(int fd, const std::string& content, off_t offset, const FileWriteCalls& calls) {
    if (::lseek(fd, offset, SEEK_SET) < 0) {
        throw InOutError(errno);
    }
    WriteAll(fd, content, calls);
}

// Writes the whole content into the old file itself, where no new file can
// take its place. The room for the new content is taken before the first
// byte changes, so that a full disk refuses the save with the file as it
// was; `changed` tells whether a failure came after the file began to
// change.
void WriteOver(int fd, const std::string& content, const FileWriteCalls& calls, bool& changed) {
    changed = false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw InOutError(errno);
    }
    const size_t oldSize = static_cast<size_t>(info.st_size);
    size_t head = content.size();
    if (content.size() > oldSize) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0) {
            if (errno != EOPNOTSUPP && errno != ENOSYS) {
                throw InOutError(errno);
            }
            // No room can be taken beforehand here: the part beyond the old
            // end goes first, and the file goes back to its old size where
            // that fails.
            try {
                WriteAllAt(fd, content.substr(oldSize), static_cast<off_t>(oldSize), calls);
            } catch (const InOutError&) {
                (void)!::ftruncate(fd, static_cast<off_t>(oldSize));
                throw;
            }
            head = oldSize;
        }
    }
    changed = true;
    WriteAllAt(fd, content.substr(0, head), 0, calls);
    if (::ftruncate(fd, static_cast<off_t>(content.size())) != 0 || calls.flush(fd) != 0) {
        throw InOutError(errno);
    }
}

constexpr char kTemporaryLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTemporaryLetterCount = 6;

// The new content's name until it takes the file's place: the prefix and six
// letters or digits, as mkstemp names its files.
std::string TemporaryName(const std::string& folder, const std::string& prefix) {
    // Drawn afresh each time: processes forked from one another share no
    // sequence of names.
    std::random_device random;
    std::string name = folder + "/" + prefix;
    for (size_t i = 0; i < kTemporaryLetterCount; ++i) {
        name += kTemporaryLetters[random() % (sizeof kTemporaryLetters - 1)];
    }
    return name;
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kTemporaryLetterCount &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           std::strspn(name.c_str() + prefix.size(), kTemporaryLetters) == kTemporaryLetterCount;
}

// A save holds an exclusive flock on its new file from before the file has a
// name until it has taken the file's place or is removed. A file of the
// temporary's name that nobody holds so was left by a save that was cut off
// (killed in the moment between naming its content and putting it in place):
// it is removed, so that nothing stays behind for good. Only the saver's
// own files are removed, or any in a folder of the saver's: in a folder
// shared with others, another user's file of such a name is theirs to keep.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) {
        return;
    }
    const bool folderIsOurs = folderInfo.st_uid == ::geteuid();
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryName(entry->d_name, prefix)) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        FileDescriptor file(
            ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
        struct stat opened {};
        if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            (!folderIsOurs && opened.st_uid != ::geteuid()) ||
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
std::string NameNamelessFile(int fd, const std::string& folder, const std::string& prefix) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = TemporaryName(folder, prefix);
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

// Makes a named new file in the folder and locks it, and gives its name,
// which `remover` holds; 0, or the error code of a folder that takes no new
// file.
int MakeNamedFile(const std::string& folder, const std::string& prefix, FileDescriptor& file,
                  FileRemover& remover) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = folder + "/" + prefix + "XXXXXX";
        file.Reset(::mkostemp(name.data(), O_CLOEXEC));
        if (file.get() < 0) {
            return errno;
        }
        // Between its making and its lock another save may take the file for
        // a leftover: then that save holds it, or has removed its name, and
        // this one makes another.
        struct stat opened {};
        struct stat named {};
        // A file system without locks takes none from anyone.
        const bool locked = ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && ::fstat(file.get(), &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            remover.Hold(name);
            return 0;
        }
    }
    return EEXIST;
}

// Closes the new file, checking the close, while `keeper` keeps its flock.
void CloseKeepingTheLock(FileDescriptor& file, FileDescriptor& keeper) {
    keeper.Reset(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (keeper.get() < 0 || file.Close() != 0) {
        throw InOutError(errno);
    }
}

// Puts the old file under a name of its own beside it, so that the new
// content can take its place and the old one is kept: by a second name for
// it where the system allows, else by moving it. Gives the name, or throws.
class OldFileKeeper {
public:
    OldFileKeeper(const std::string& path, const std::string& suffix) : m_path(path) {
        for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
            const std::string name =
                path + suffix + (attempt == 1 ? "" : "-" + std::to_string(attempt));
            if (::link(path.c_str(), name.c_str()) == 0) {
                m_name = name;
                return;
            }
            if (errno == EEXIST) {
                continue;
            }
            if (errno == EXDEV || errno == EBUSY) {
                // A file mounted in the name's place keeps its name.
                throw InOutError(EACCES);
            }
            // No second name for the file (the system lets only its owner
            // and those who may read and write it make one, or the file
            // system has none): it moves, and is put back should the new
            // content not take its place.
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) ==
                0) {
                m_name = name;
                m_moved = true;
                return;
            }
            if (errno == EEXIST) {
                continue;
            }
            throw InOutError(errno == EXDEV || errno == EBUSY ? EACCES : errno);
        }
        throw InOutError(EEXIST);
    }
    ~OldFileKeeper() {
        if (m_kept || m_name.empty()) {
            return;
        }
        if (m_moved) {
            ::rename(m_name.c_str(), m_path.c_str());
        } else {
            ::unlink(m_name.c_str());
        }
    }
    OldFileKeeper(const OldFileKeeper&) = delete;
    OldFileKeeper& operator=(const OldFileKeeper&) = delete;

    // The new content has taken the file's place: the old one stays.
    std::string Keep() {
        m_kept = true;
        return m_name;
    }

private:
    std::string m_path;
    std::string m_name;
    bool m_moved = false;
    bool m_kept = false;
};

// Writes the content into the old file itself. Where that fails half way
// and the whole content is on the disk beside the file (`copy`, held by
// `remover`), the copy stays, under a name that says what it is where the
// caller gave one, and the error says where it is.
void WriteIntoTheOldFile(int oldFile, const std::string& target, const std::string& content,
                         const FileWriteCalls& calls, const std::string& copy,
                         const ReplaceNames& names, FileRemover& remover) {
    bool changed = false;
    try {
        WriteOver(oldFile, content, calls, changed);
    } catch (const InOutError& error) {
        if (!changed || copy.empty()) {
            throw;
        }
        std::string kept = copy;
        const std::string wanted = target + names.wholeContentSuffix;
        if (!names.wholeContentSuffix.empty() &&
            ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, wanted.c_str(), RENAME_NOREPLACE) == 0) {
            kept = wanted;
        }
        remover.Release();
        throw InOutError(error.ErrorCode(), std::string(error.what()) + WholeContentNote(kept));
    }
}

}  // namespace

FileWriteCalls FileWriteCalls::System() {
    return {[](int fd, const void* data, size_t size) -> std::int64_t {
                return ::write(fd, data, size);
            },
            [](int fd) { return ::fsync(fd); }, nullptr};
}

ReplaceOutcome ReplaceFileContent(const std::string& fileName, const std::string& content,
                                  const ReplaceNames& names, const FileWriteCalls& calls,
                                  ReplaceScope scope) {
    const std::string target = FollowLinks(fileName, scope);
    const bool keepOld = !names.keepOldSuffix.empty();

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        throw InOutError(errno);
    }
    // An export looks at the file before it opens it (a pipe, a device is
    // never opened), and again at the file it opened, which another may have
    // put under the name in between.
    struct stat folderInfo {};
    const auto refuseForExport = [&](const struct stat& file) {
        if (scope != ReplaceScope::OwnRegularFile) {
            return;
        }
        if (const std::optional<ExportRefusal> refusal = ExportRefusalFor(file, folderInfo)) {
            throw ExportRefused(*refusal, ExportRefusalReason(*refusal));
        }
    };
    if (exists && scope == ReplaceScope::OwnRegularFile) {
        if (::stat(DirectoryOf(target).c_str(), &folderInfo) != 0) {
            throw InOutError(errno);
        }
        refuseForExport(old);
    }
    if (exists && !S_ISDIR(old.st_mode) && IsReadOnly(old)) {
        throw InOutError(EACCES);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // A pipe or a device holds no content that a save could lose.
        WriteInPlace(target, content, calls);
        return {};
    }
    // The old file must itself be writable: a file the user may not write is
    // refused, even though the folder would let us replace it.
    FileDescriptor oldFile(
        exists ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)
               : -1);
    if (exists && (oldFile.get() < 0 || ::fstat(oldFile.get(), &old) != 0)) {
        throw InOutError(errno);
    }
    if (exists) {
        refuseForExport(old);
    }

    const std::string folder = DirectoryOf(target);
    const std::string prefix = names.temporaryPrefix.empty()
                                   ? "." + target.substr(target.find_last_of('/') + 1) + "."
                                   : names.temporaryPrefix;
    RemoveLeftovers(folder, prefix);
    FileDescriptor made(-1);
    FileDescriptor keeper(-1);
    FileRemover remover;
    std::string temporary;
    bool carriesTheGuards = true;
    // Prepares, writes and flushes the new content in a file of its own.
    auto writeNewFile = [&] {
        if (exists) {
            carriesTheGuards = GiveOldFilesGuards(made.get(), oldFile.get(), old);
            if (!carriesTheGuards) {
                // Only a copy, beside the old file that is written in place.
                MakePrivate(made.get());
            }
        } else {
            ::fchmod(made.get(), NewFileMode());
        }
        WriteAll(made.get(), content, calls);
        if (calls.flush(made.get()) != 0) {
            throw InOutError(errno);
        }
    };
    // The content has no name until it is complete, where the system allows
    // it: a save cut off by any means leaves no part of a file behind.
    made.Reset(calls.openNameless ? calls.openNameless(folder)
                                  : ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (made.get() >= 0) {
        (void)::flock(made.get(), LOCK_EX | LOCK_NB);
        writeNewFile();
        temporary = NameNamelessFile(made.get(), folder, prefix);
        if (!temporary.empty()) {
            remover.Hold(temporary);
        }
    }
    if (temporary.empty()) {
        // A file system without nameless files: a named one, removed after a
        // failure.
        const int error = MakeNamedFile(folder, prefix, made, remover);
        if (error == EACCES || error == EPERM) {
            if (!exists) {
                throw InOutError(error);
            }
            // A folder that takes no new file, where the file itself may be
            // written: in place, as nothing else can be done.
            if (keepOld) {
                throw InOutError(EACCES);
            }
            bool changed = false;
            WriteOver(oldFile.get(), content, calls, changed);
            return {};
        }
        if (error != 0) {
            throw InOutError(error);
        }
        temporary = remover.path();
        writeNewFile();
    }
    CloseKeepingTheLock(made, keeper);

    if (!carriesTheGuards) {
        if (keepOld) {
            throw InOutError(EACCES);
        }
        WriteIntoTheOldFile(oldFile.get(), target, content, calls, temporary, names, remover);
        return {};
    }
    std::unique_ptr<OldFileKeeper> kept;
    if (exists && keepOld) {
        kept = std::make_unique<OldFileKeeper>(target, names.keepOldSuffix);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        if (errno != EBUSY && errno != EXDEV) {
            throw InOutError(errno);
        }
        // A file mounted in the name's place cannot be replaced: its content
        // is, now that the whole of it is on the disk beside it.
        if (kept) {
            throw InOutError(EACCES);
        }
        WriteIntoTheOldFile(oldFile.get(), target, content, calls, temporary, names, remover);
        return {};
    }
    remover.Release();
    ReplaceOutcome outcome;
    if (kept) {
        outcome.oldFileKeptAs = kept->Keep();
    }

    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        (void)calls.flush(directory.get());
    }
    return outcome;
}

}  // namespace storage
