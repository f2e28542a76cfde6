#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "storage/file_replace.h"
#include "storage/in_out_error.h"

namespace storage {
namespace {

constexpr int kMaxLinkDepth = 40;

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
    explicit FileRemover(std::string path) : m_path(std::move(path)) {}
    ~FileRemover() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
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

void WriteAll(int fd, const std::string& content, const FileWriteCalls& calls) {
    size_t written = 0;
    while (written < content.size()) {
        const std::int64_t count =
            calls.write(fd, content.data() + written, content.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw InOutError(errno);
        }
        if (count == 0) {
            throw InOutError(EIO);
        }
        written += static_cast<size_t>(count);
    }
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes over what stands under the name and is no regular file (a device,
// a pipe), which cannot be replaced. A pipe that nobody reads refuses the
// open at once instead of holding the window up.
void WriteInPlace(const std::string& path, const std::string& content,
                  const FileWriteCalls& calls) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        throw InOutError(errno);
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw InOutError(errno);
    }
    WriteAll(file.get(), content, calls);
    if (file.Close() != 0) {
        throw InOutError(errno);
    }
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
    if (exists && !S_ISREG(old.st_mode)) {
        WriteInPlace(target, content, calls);
        return;
    }
    if (exists) {
        // The old file must itself be writable: a read-only file is refused,
        // even though the folder would let us replace it.
        FileDescriptor check(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (check.get() < 0) {
            throw InOutError(errno);
        }
    }

    std::string temporary = DirectoryOf(target) + "/.dane.dat.XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) {
        // A folder that takes no new file refuses the save, even where the
        // file itself could be written: writing over it in place would lose
        // the phone book to a save that fails half way.
        throw InOutError(errno);
    }
    FileRemover remover(temporary);
    ::fcntl(file.get(), F_SETFD, FD_CLOEXEC);

    if (exists) {
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
            // Only root may give the file away; a member of its group keeps
            // at least the group, so that the others who share it may still
            // write it. Otherwise the saving user owns the new file.
            (void)::fchown(file.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(file.get(), old.st_mode & 07777);
    } else {
        ::fchmod(file.get(), NewFileMode());
    }

    WriteAll(file.get(), content, calls);
    if (calls.flush(file.get()) != 0) {
        throw InOutError(errno);
    }
    if (file.Close() != 0) {
        throw InOutError(errno);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        throw InOutError(errno);
    }
    remover.Release();

    FileDescriptor directory(
        ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        (void)calls.flush(directory.get());
    }
}

}  // namespace storage
