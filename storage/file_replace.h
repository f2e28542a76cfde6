// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "storage/native_file.h"

namespace storage {

// The system calls through which a save writes its file; tests hand in ones
// that fail where they choose. A failed call leaves the system's error code
// where the system keeps it (errno, or GetLastError() on Windows).
struct FileWriteCalls {
    // Writes up to `size` bytes and gives how many it wrote, or -1 on failure.
    std::function<std::int64_t(NativeFile file, const void* data, std::size_t size)> write;
    // Puts what was written on the disk; 0 on success, -1 on failure.
    std::function<int(NativeFile file)> flush;
    // POSIX systems: opens a new file without a name in the folder for
    // writing (O_TMPFILE), or gives -1 where the system makes none there.
    // Left empty, the system's own call. Windows has no such file.
    std::function<NativeFile(const std::string& folder)> openNameless;

    static FileWriteCalls System();
};

// The names that a replace gives files beside the one it replaces, in that
// file's folder.
struct ReplaceNames {
    // The new content's name until it takes the file's place: this prefix and
    // a few letters or digits. A file of such a name that no save holds is
    // left over from a save that was cut off, and is removed. Left empty, the
    // file's own name between dots (".book.dat.").
    std::string temporaryPrefix;
    // Where not empty, the old file is kept: under its own name followed by
    // this suffix, by a new name and not by a copy.
    std::string keepOldSuffix;
    // The whole new content, kept under the file's name followed by this
    // suffix where writing it into the file itself failed half way.
    std::string wholeContentSuffix;
};

// Which files a replace writes, besides a new one.
enum class ReplaceScope {
    // Whatever stands under the name, as a save of the data file writes it.
    AnyFile,
    // A regular file only, and on POSIX systems none that another user owns
    // in a folder that others may write and only owners may delete from,
    // nor one reached through such a user's link there: an exported file
    // writes nothing that the user does not own by surprise. The rest is
    // refused with ExportRefused (storage/export_file.h) before anything is
    // written.
    OwnRegularFile,
};

// What a replace did besides: where it kept the old file (empty for
// nowhere).
struct ReplaceOutcome {
    std::string oldFileKeptAs;
};

// Replaces the content of the file with `content` as a whole: the new
// content is written beside the file, flushed to the disk and put in the
// file's place, so that the file holds either its old content or all of the
// new, and a save cut off at any moment leaves nothing beside it. The new
// file gets what guards the old one before its first byte: owner, group,
// mode, and on POSIX systems the access list and the other extended
// attributes; on Windows the replace carries the file's security and
// attributes over. A file is written in place instead, keeping all of that
// as it stands, where another cannot take its place: a file mounted in the
// place of the name, one whose guards the new file cannot carry exactly
// (the saver may not give it the old owner or group, say), one in a folder
// that takes no new file, one that a program holds open without letting it
// be deleted (Windows), a pipe, a device. Such a file is given the room for
// the new content before its first byte changes, so that a full disk fails
// the save with the file as it was; should the write still fail half way,
// the error says where the whole content is kept beside it.
//
// Where the name is a symbolic link, the file it points to is replaced, as
// the system would open it for the saver: a link in a folder that everyone
// may write and only owners may delete from (mode 1777) is followed only
// when it belongs to the saver or to the folder's owner. A file without a
// write bit, or with the read-only attribute, is refused, whoever saves.
//
// A write into a pipe or a device that takes no byte for 2 s fails, however
// long the write has lasted before (the serial port's writes count their
// time from the start instead: a record has a fixed size and a fixed time).
//
// Where `names.keepOldSuffix` is set and the old file cannot be kept by a
// name (a file written in place), the save is refused and the file stays as
// it was. Raises InOutError; after a failure the file is as it was, except
// after an in-place write that failed half way.
ReplaceOutcome ReplaceFileContent(const std::string& fileName, const std::string& content,
                                  const ReplaceNames& names = {},
                                  const FileWriteCalls& calls = FileWriteCalls::System(),
                                  ReplaceScope scope = ReplaceScope::AnyFile);
// The same with the names a file's own name gives.
inline ReplaceOutcome ReplaceFileContent(const std::string& fileName, const std::string& content,
                                         const FileWriteCalls& calls) {
    return ReplaceFileContent(fileName, content, ReplaceNames{}, calls);
}

}  // namespace storage
