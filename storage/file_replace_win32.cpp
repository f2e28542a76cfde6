// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "storage/export_file.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"
#include "storage/wide_file_name.h"

namespace storage {
namespace {

constexpr int kNameAttempts = 100;
// A new file's name: the prefix, 12 hexadecimal digits, the suffix.
constexpr wchar_t kTemporarySuffix[] = L".tmp";
constexpr std::size_t kTemporaryDigits = 12;
// The attributes of the old file that the new one takes over.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

[[noreturn]] void ThrowLastError() {
    throw InOutError(static_cast<int>(::GetLastError()));
}

bool IsTemporaryName(const std::wstring& name, const std::wstring& temporaryPrefix) {
    const std::size_t prefix = temporaryPrefix.size();
    const std::size_t suffix = std::wcslen(kTemporarySuffix);
    return name.size() == prefix + kTemporaryDigits + suffix &&
           name.compare(0, prefix, temporaryPrefix) == 0 &&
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
// (a save writing it) is left alone, and so is one written in the last
// minutes: the file of another save, in the same folder, that has closed it
// and is about to put it in dane.dat's place. (Removed then, it took that
// save's new content, and wine's ReplaceFileW the old file's name with it.)
constexpr ULONGLONG kLeftoverAge = 10ULL * 60 * 10000000;  // ten minutes, in 100 ns

bool WrittenLongAgo(const FILETIME& written) {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const ULONGLONG nowTime =
        (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const ULONGLONG writtenTime =
        (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return writtenTime < nowTime && nowTime - writtenTime >= kLeftoverAge;
}

void RemoveLeftovers(const std::wstring& folder, const std::wstring& prefix) {
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileW((folder + prefix + L"*" + kTemporarySuffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !IsTemporaryName(found.cFileName, prefix) || !WrittenLongAgo(found.ftLastWriteTime)) {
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
    TemporaryFile(const std::wstring& folder, const std::wstring& prefix);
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

TemporaryFile::TemporaryFile(const std::wstring& folder, const std::wstring& prefix) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        wchar_t digits[kTemporaryDigits + 1];
        std::swprintf(digits, kTemporaryDigits + 1, L"%08lx%04x",
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      (::GetTickCount() + ++serial) & 0xFFFFu);
        const std::wstring path = folder + prefix + digits + kTemporarySuffix;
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

// The name, or the name with "-2", "-3"... after it, that no file has yet.
std::wstring FreshName(const std::wstring& name) {
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const std::wstring candidate = attempt == 1 ? name : name + L"-" + std::to_wstring(attempt);
        if (::GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetLastError() == ERROR_FILE_NOT_FOUND) {
            return candidate;
        }
    }
    throw InOutError(ERROR_FILE_EXISTS);
}

// A file beside the target, `besideTarget`, named as the caller named the
// target: "dane.dat.zapis-..." for "dane.dat", not the full path.
std::string NamedAsGiven(const std::string& fileName, const std::wstring& target,
                         const std::wstring& besideTarget) {
    if (besideTarget.compare(0, target.size(), target) == 0) {
        return fileName + std::filesystem::path(besideTarget.substr(target.size())).u8string();
    }
    return std::filesystem::path(besideTarget).u8string();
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

// Moves the file to a name nobody uses yet, without replacing anything;
// false where it stays where it is.
bool MoveToFreshName(const std::wstring& from, const std::wstring& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// Writes the whole content into the old file itself, where another program
// holds it open and lets it be written but not deleted. The room for the
// new content is taken before the first byte changes, so that a full disk
// refuses the save with the file as it was; `changed` tells whether a
// failure came after the file began to change.
void WriteOver(HANDLE file, const std::string& content, const FileWriteCalls& calls,
               bool& changed) {
    changed = false;
    LARGE_INTEGER oldSize{};
    if (!::GetFileSizeEx(file, &oldSize)) {
        ThrowLastError();
    }
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(content.size());
    if (position.QuadPart > oldSize.QuadPart) {
        // The file grows to its new size first; what it held stays.
        if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) {
            const DWORD error = ::GetLastError();
            (void)::SetFilePointerEx(file, oldSize, nullptr, FILE_BEGIN);
            (void)::SetEndOfFile(file);
            throw InOutError(static_cast<int>(error));
        }
    }
    changed = true;
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        ThrowLastError();
    }
    WriteAll(file, content, calls);
    if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !::SetEndOfFile(file) ||
        calls.flush(file) != 0) {
        ThrowLastError();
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
            [](NativeFile file) { return ::FlushFileBuffers(file) ? 0 : -1; }, nullptr};
}

ReplaceOutcome ReplaceFileContent(const std::string& fileName, const std::string& content,
                                  const ReplaceNames& names, const FileWriteCalls& calls,
                                  ReplaceScope scope) {
    const std::wstring target = FullPath(WideFileName(fileName));
    const bool keepOld = !names.keepOldSuffix.empty();

    // A device's name ("COM1", "NUL", a pipe's "\\.\pipe\...") is a path in
    // the devices' own space once made full; an export is never opened there.
    if (scope == ReplaceScope::OwnRegularFile && target.rfind(L"\\\\.\\", 0) == 0) {
        throw ExportRefused(ExportRefusal::Device, ExportRefusalReason(ExportRefusal::Device));
    }
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (scope == ReplaceScope::OwnRegularFile && exists &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw ExportRefused(ExportRefusal::Folder, ExportRefusalReason(ExportRefusal::Folder));
    }
    if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        // A folder that is not there, a name the system refuses.
        ThrowLastError();
    }
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        // A read-only file is refused, even though the folder would let us
        // put a new one in its place; so is a folder of the file's name.
        throw InOutError(ERROR_ACCESS_DENIED);
    }
    // Where another program holds the file open and lets it be written but
    // not deleted, ReplaceFileW cannot take it away: the file is written in
    // place through this handle, as a program that creates the file anew
    // would write it. A holder that lets nobody write it refuses the save
    // before anything is written.
    HANDLE inPlace = INVALID_HANDLE_VALUE;
    if (exists) {
        const HANDLE old = ::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (old != INVALID_HANDLE_VALUE) {
            ::CloseHandle(old);
        } else if (::GetLastError() != ERROR_SHARING_VIOLATION ||
                   (inPlace = ::CreateFileW(target.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                            nullptr)) == INVALID_HANDLE_VALUE) {
            ThrowLastError();
        }
    }
    struct HandleCloser {
        HANDLE handle;
        ~HandleCloser() {
            if (handle != INVALID_HANDLE_VALUE) {
                ::CloseHandle(handle);
            }
        }
    } inPlaceCloser{inPlace};
    if (inPlace != INVALID_HANDLE_VALUE && keepOld) {
        // The unread file cannot be kept by a name while it is written in place.
        throw InOutError(ERROR_ACCESS_DENIED);
    }

    const std::wstring folder = FolderOf(target);
    const std::wstring prefix = names.temporaryPrefix.empty()
                                    ? L"." + target.substr(folder.size()) + L"."
                                    : WideFileName(names.temporaryPrefix);
    RemoveLeftovers(folder, prefix);
    TemporaryFile file(folder, prefix);
    WriteAll(file.handle(), content, calls);
    if (calls.flush(file.handle()) != 0) {
        ThrowLastError();
    }
    file.Keep();
    if (!file.Close()) {
        ThrowLastError();
    }
    if (inPlace != INVALID_HANDLE_VALUE) {
        // The whole content is on the disk beside the file until the file
        // holds it; should the write fail half way, it stays there, under a
        // name that says what it is.
        bool changed = false;
        try {
            WriteOver(inPlace, content, calls, changed);
        } catch (const InOutError& error) {
            if (!changed) {
                throw;
            }
            std::wstring kept = file.path();
            const std::wstring wanted = target + WideFileName(names.wholeContentSuffix);
            if (!names.wholeContentSuffix.empty() && MoveToFreshName(file.path(), wanted)) {
                kept = wanted;
            }
            file.Release();
            throw InOutError(
                error.ErrorCode(),
                std::string(error.what()) + WholeContentNote(NamedAsGiven(fileName, target, kept)));
        }
        return {};
    }
    // ReplaceFileW gives the new file the old one's attributes, security and
    // creation time; the attributes are the new file's own beforehand as
    // well, for systems whose ReplaceFileW does not carry them over (wine).
    // Without an old file the new one keeps what the folder gives a new file.
    // An unread old file is kept under a name of its own (ReplaceFileW's
    // backup, a new name for the old file and no copy).
    std::wstring keptAs;
    bool replaced;
    if (exists) {
        if ((attributes & kCarriedAttributes) != 0) {
            (void)::SetFileAttributesW(file.path().c_str(), attributes & kCarriedAttributes);
        }
        if (keepOld) {
            keptAs = FreshName(target + WideFileName(names.keepOldSuffix));
        }
        replaced = ::ReplaceFileW(target.c_str(), file.path().c_str(),
                                  keptAs.empty() ? nullptr : keptAs.c_str(),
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
    ReplaceOutcome outcome;
    if (!keptAs.empty() && ::GetFileAttributesW(keptAs.c_str()) != INVALID_FILE_ATTRIBUTES) {
        outcome.oldFileKeptAs = NamedAsGiven(fileName, target, keptAs);
    }
    return outcome;
}

}  // namespace storage
