// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "storage/file_replace.h"
#include "storage/in_out_error.h"
#include "storage/wide_file_name.h"

namespace storage {
namespace {

constexpr int kNameAttempts = 100;
// A new file's name: the prefix, 12 hexadecimal digits, the suffix.
constexpr wchar_t kTemporaryPrefix[] = L".dane.dat.";
constexpr wchar_t kTemporarySuffix[] = L".tmp";
constexpr std::size_t kTemporaryDigits = 12;
// The attributes of the old file that the new one takes over.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

[[noreturn]] void ThrowLastError() {
    throw InOutError(static_cast<int>(::GetLastError()));
}

bool IsTemporaryName(const std::wstring& name) {
    const std::size_t prefix = std::wcslen(kTemporaryPrefix);
    const std::size_t suffix = std::wcslen(kTemporarySuffix);
    return name.size() == prefix + kTemporaryDigits + suffix &&
           name.compare(0, prefix, kTemporaryPrefix) == 0 &&
           name.compare(prefix + kTemporaryDigits, suffix, kTemporarySuffix) == 0 &&
           name.find_first_not_of(L"0123456789abcdef", prefix) == prefix + kTemporaryDigits;
}

// Sets or clears the mark that removes the file once its last handle is
// closed, by whatever means: the end of a program that is killed, too.
bool MarkForRemoval(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

// A save holds its new file open, marked for removal, until the file is
// complete. Only a save cut off between that moment and putting the file in
// place leaves a file behind, which nobody holds then: such files are
// removed, so that nothing stays behind for good. A file that anyone holds
// (a save writing it) is left alone; a second copy of the program saving in
// the same folder in the moment between another save's close and its
// replace can still remove that save's new file, which then fails with the
// old file whole.
void RemoveLeftovers(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileW((folder + kTemporaryPrefix + L"*" + kTemporarySuffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !IsTemporaryName(found.cFileName)) {
            continue;
        }
        const HANDLE leftover =
            ::CreateFileW((folder + found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (leftover != INVALID_HANDLE_VALUE) {
            ::CloseHandle(leftover);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The new file beside the old one, made under a name nobody uses yet and
// marked for removal until Keep(). It is closed, and removed, on scope exit
// unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& folder);
    ~TemporaryFile() {
        // Closed first: an open file cannot be removed.
        if (m_handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_handle);
        }
        if (!m_path.empty()) {
            ::DeleteFileW(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE handle() const { return m_handle; }
    const std::wstring& path() const { return m_path; }
    // The file is complete: it stays when it is closed.
    void Keep() {
        if (m_marked && !MarkForRemoval(m_handle, false)) {
            ThrowLastError();
        }
        m_marked = false;
    }
    // Closes now and reports the result of the close.
    bool Close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }
    // The file has taken the old one's place and stays.
    void Release() { m_path.clear(); }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::wstring m_path;
    bool m_marked = false;
};

TemporaryFile::TemporaryFile(const std::wstring& folder) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        wchar_t digits[kTemporaryDigits + 1];
        std::swprintf(digits, kTemporaryDigits + 1, L"%08lx%04x",
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      (::GetTickCount() + ++serial) & 0xFFFFu);
        const std::wstring path = folder + kTemporaryPrefix + digits + kTemporarySuffix;
        m_handle = ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) {
            m_path = path;
            // Where the file system cannot mark it, a save killed half way
            // leaves the file until a later save removes it.
            m_marked = MarkForRemoval(m_handle, true);
            return;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            // A folder that takes no new file refuses the save, even where
            // the file itself could be written: writing over it in place
            // would lose the phone book to a save that fails half way.
            ThrowLastError();
        }
    }
    ThrowLastError();
}

// The path from the root of its drive or share. (Wine's ReplaceFileW fails
// with a relative one.)
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            ThrowLastError();
        }
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        // Too small: the length asked for counts the terminating null.
        full.resize(length);
    }
}

// The folder part of a full path with its separator ("C:\data\").
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t end = path.find_last_of(L"\\/");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

void WriteAll(HANDLE file, const std::string& content, const FileWriteCalls& calls) {
    std::size_t written = 0;
    while (written < content.size()) {
        const std::int64_t count =
            calls.write(file, content.data() + written, content.size() - written);
        if (count < 0) {
            ThrowLastError();
        }
        if (count == 0) {
            throw InOutError(ERROR_WRITE_FAULT);
        }
        written += static_cast<std::size_t>(count);
    }
}

}  // namespace

FileWriteCalls FileWriteCalls::System() {
    return {[](NativeFile file, const void* data, std::size_t size) -> std::int64_t {
                DWORD written = 0;
                const DWORD count = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
                if (!::WriteFile(file, data, count, &written, nullptr)) {
                    return -1;
                }
                return written;
            },
            [](NativeFile file) { return ::FlushFileBuffers(file) ? 0 : -1; }};
}

void ReplaceFileContent(const std::string& fileName, const std::string& content,
                        const FileWriteCalls& calls) {
    const std::wstring target = FullPath(WideFileName(fileName));

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        // A folder that is not there, a name the system refuses.
        ThrowLastError();
    }
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        // A read-only file is refused, even though the folder would let us
        // put a new one in its place; so is a folder of the file's name.
        throw InOutError(ERROR_ACCESS_DENIED);
    }
    if (exists) {
        // The old file must itself be writable, and free to go: a program
        // that holds it without letting it be deleted (another copy of this
        // one loading it, say) keeps ReplaceFileW from taking it away. That
        // is refused before anything is written.
        const HANDLE old = ::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (old == INVALID_HANDLE_VALUE) {
            ThrowLastError();
        }
        ::CloseHandle(old);
    }

    const std::wstring folder = FolderOf(target);
    RemoveLeftovers(folder);
    TemporaryFile file(folder);
    WriteAll(file.handle(), content, calls);
    if (calls.flush(file.handle()) != 0) {
        ThrowLastError();
    }
    file.Keep();
    if (!file.Close()) {
        ThrowLastError();
    }
    // ReplaceFileW gives the new file the old one's attributes, security and
    // creation time; the attributes are the new file's own beforehand as
    // well, for systems whose ReplaceFileW does not carry them over (wine).
    // Without an old file the new one keeps what the folder gives a new file.
    bool replaced;
    if (exists) {
        if ((attributes & kCarriedAttributes) != 0) {
            (void)::SetFileAttributesW(file.path().c_str(), attributes & kCarriedAttributes);
        }
        replaced = ::ReplaceFileW(target.c_str(), file.path().c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    } else {
        replaced = ::MoveFileExW(file.path().c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!replaced) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            throw InOutError(static_cast<int>(error));
        }
        // The old file has left its name, and the new content, complete on
        // the disk, is the only whole copy of the phone book: it is put in
        // place with a plain move, and where that fails too it is kept
        // where it is, never removed.
        if (::MoveFileExW(file.path().c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
            file.Release();
            throw InOutError(static_cast<int>(error));
        }
    }
    file.Release();
}

}  // namespace storage
