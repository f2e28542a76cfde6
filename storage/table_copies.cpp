// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/table_copies.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "phonebook/phone_book_table.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "storage/user_data_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

// Keeps dated copies of the table's data file and gives them back. The public Keep... methods
// decide whether a copy is needed and hand its bytes to Keep, which writes them under a name made
// of time and kind and then removes the oldest copies. List learns a copy's time, kind and
// position by parsing that name, so the code that builds names and the code that parses them must
// change together. m_failure and m_failureTold carry a failure from those methods to
// TakeFailureMessage, and m_lastMoment keeps successive names in order.
constexpr char kCopiesFolderName[] = "kopie";
constexpr char kFolderNoteName[] = "folder.txt";
constexpr char kCopyExtension[] = ".dat";
// "2026-12-24_11-30-05.123_": the names sort as the copies were made.
constexpr std::size_t kTimeLength = 24;

// The names of the kinds in the copies' file names.
constexpr char kSavedName[] = "zapisana";
constexpr char kSentName[] = "wyslana";
constexpr char kInterruptedName[] = "przerwana";
constexpr char kUnsavedName[] = "niezapisana";
constexpr char kNoPositionName[] = "brak";

fs::path PathOf(const std::string& utf8) {
    return fs::u8path(utf8);
}

std::string Utf8Of(const fs::path& path) {
    // u8string() gives std::string before C++20 and std::u8string from then on; copying by
    // iterators compiles with both.
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// More than any data file holds: the copies are of the table's own file.
constexpr std::size_t kLargestCopiedFile = 64u * 1024u * 1024u;

// The data file's bytes, when it is a file of its own: a data file that is
// a device or a pipe (a link to one) has no content to keep, and reading it
// might not end. Nullopt then, and for a file beyond kLargestCopiedFile.
// Raises InOutError, for a missing file too.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Opened before the type check, so that a missing file raises here instead of passing for one
    // that is not regular. The check follows links, so a link to a regular file is read.
    InputFile file(path);
    std::error_code error;
    if (!fs::is_regular_file(PathOf(path), error)) {
        return std::nullopt;
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t count = file.Read(buffer, sizeof buffer);
        if (count == 0) {
            return content;
        }
        content.append(buffer, count);
        // Tested after each block, so at most one buffer beyond the limit is held in memory; a
        // file of exactly the limit is still returned.
        if (content.size() > kLargestCopiedFile) {
            return std::nullopt;
        }
    }
}

bool IsMissingFileError(int code) {
#ifdef _WIN32
    return code == 2 || code == 3;  // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
#else
    return code == ENOENT;
#endif
}

// The folder that the data file lives in, as one name however it was
// reached: absolute, with links resolved where it exists.
fs::path TableFolder(const std::string& dataFile) {
    std::error_code error;
    fs::path folder = fs::absolute(PathOf(dataFile), error).parent_path();
    // Without an absolute form the folder is taken as written in the data file's path.
    if (error) {
        folder = PathOf(dataFile).parent_path();
    }
    // Resolves links in the part of the path that exists and only normalizes the rest, so a folder
    // not yet created still gets a name.
    const fs::path resolved = fs::weakly_canonical(folder, error);
    return error ? folder.lexically_normal() : resolved;
}

// The result becomes part of a folder name on disk: after a change to the constants or the case
// folding, copies already kept would no longer be found.
std::uint64_t NameHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : text) {
#ifdef _WIN32
        // Windows' file names ignore the case of letters.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
#endif
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The copies' folder of one table folder: the end of its path, readable,
// and a hash of the whole path, which keeps two folders of the same end apart.
std::string FolderKey(const fs::path& tableFolder) {
    const std::string path = Utf8Of(tableFolder);
    std::string readable;
    for (char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.';
        // Works byte by byte, so a letter of two UTF-8 bytes becomes two underscores.
        readable.push_back(plain ? c : '_');
    }
    const std::size_t keep = 40;
    if (readable.size() > keep) {
        readable.erase(0, readable.size() - keep);
    }
    // Trimmed after the cut, so the readable part may be shorter than 40: "/home/ala" becomes
    // "_home_ala" and then "home_ala". It also keeps a leading dot, which hides a folder on POSIX
    // systems, out of the name.
    while (!readable.empty() && (readable.front() == '_' || readable.front() == '.')) {
        readable.erase(0, 1);
    }
    // Sixteen hex digits, zero-padded, and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(path)));
    return readable.empty() ? std::string(hash) : readable + "-" + hash;
}

std::string TimeText(std::chrono::system_clock::time_point moment, bool forName) {
    const auto sinceEpoch = moment.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds);
    // The cast to seconds rounds toward zero, so a moment before 1970 leaves a negative rest; -300
    // ms becomes 700, which keeps the field at three digits without a sign.
    if (millis.count() < 0) {
        millis += std::chrono::seconds(1);
    }
    const std::tm local = LocalTime(static_cast<std::time_t>(seconds.count()));
    char text[64];
    // The form for names has hyphens in the time, since Windows allows no colon in a file name,
    // and its length must stay equal to kTimeLength.
    if (forName) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d.%03d_",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, static_cast<int>(millis.count()));
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }
    return text;
}

// Gives the part of the name after the time, such as "przerwana-57", or "przerwana-brak" when no
// position was sent. ParseCopyName compares against the same constants: after a change to one,
// existing copies of that kind would be neither listed nor counted for removal.
std::string KindName(CopyKind kind, int lastPosition) {
    switch (kind) {
        case CopyKind::Saved:
            return kSavedName;
        case CopyKind::Sent:
            return kSentName;
        case CopyKind::Interrupted:
            return std::string(kInterruptedName) + "-" +
                   (lastPosition < 0 ? std::string(kNoPositionName) : std::to_string(lastPosition));
        case CopyKind::Unsaved:
            return kUnsavedName;
    }
    return kSavedName;
}

bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A copy's kind, position and time from its name; false for a file that is
// no copy.
bool ParseCopyName(const std::string& name, TableCopy& copy) {
    const std::size_t extension = sizeof kCopyExtension - 1;
    // With "<=" at least one character is left for the kind, and the substr calls below stay
    // within the name.
    if (name.size() <= kTimeLength + extension ||
        name.compare(name.size() - extension, extension, kCopyExtension) != 0) {
        return false;
    }
    const std::string stamp = name.substr(0, kTimeLength);
    // 2026-12-24_11-30-05.123_
    static const char kShape[] = "dddd-dd-dd_dd-dd-dd.ddd_";
    for (std::size_t i = 0; i < kTimeLength; ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        // A digit must stand exactly where the shape has 'd', and each other place must hold the
        // shape's own character.
        if ((kShape[i] == 'd') != digit || (kShape[i] != 'd' && stamp[i] != kShape[i])) {
            return false;
        }
    }
    // Turns the stamp into the form for display, leaving out the milliseconds. `copy` may thus be
    // partly filled when false is returned, and its content counts only after true.
    copy.time = stamp.substr(0, 10) + " " + stamp.substr(11, 2) + ":" + stamp.substr(14, 2) + ":" +
                stamp.substr(17, 2);
    const std::string kind = name.substr(kTimeLength, name.size() - kTimeLength - extension);
    copy.lastPosition = -1;
    if (kind == kSavedName) {
        copy.kind = CopyKind::Saved;
    } else if (kind == kSentName) {
        copy.kind = CopyKind::Sent;
    } else if (kind == kUnsavedName) {
        copy.kind = CopyKind::Unsaved;
    } else if (kind.rfind(std::string(kInterruptedName) + "-", 0) == 0) {
        // sizeof counts the terminating zero, which here makes up for the hyphen: 9 letters give
        // 10, so "przerwana-57" leaves "57".
        const std::string position = kind.substr(sizeof kInterruptedName);
        copy.kind = CopyKind::Interrupted;
        // At most three digits, so std::stoi cannot overflow and throw; "przerwana-1234" is taken
        // as no copy.
        if (IsDigits(position) && position.size() <= 3) {
            copy.lastPosition = std::stoi(position);
        } else if (position != kNoPositionName) {
            return false;
        }
    } else {
        return false;
    }
    return true;
}

// The copies in a folder, oldest first (their names sort by time).
std::vector<std::pair<std::string, TableCopy>> CopiesIn(const fs::path& folder) {
    std::vector<std::pair<std::string, TableCopy>> copies;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A folder that does not exist yet, as before the first copy, counts as one without copies.
    if (error) {
        return copies;
    }
    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) {
            continue;
        }
        const std::string name = Utf8Of(entry.path().filename());
        TableCopy copy;
        // Files with other names, such as the folder's note, are left out here, which also keeps
        // them from being removed by Keep.
        if (ParseCopyName(name, copy)) {
            copy.path = Utf8Of(entry.path());
            copies.emplace_back(name, std::move(copy));
        }
    }
    // Directory entries come in no set order, while Keep removes from the front of this list and
    // List walks it from the back.
    std::sort(copies.begin(), copies.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return copies;
}

int FilledSlots(const phonebook::PhoneBookTable& table) {
    int filled = 0;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        // A slot with just one of its two texts counts as filled, and one with both counts once.
        if (!table.GetSlotDescription(p).empty() || !table.GetSlotNumber(p).empty()) {
            ++filled;
        }
    }
    return filled;
}

const char kFailureText[] = "Nie udało się zachować kopii pliku dane.dat";

}  // namespace

std::string CopyKindText(const TableCopy& copy) {
    switch (copy.kind) {
        case CopyKind::Saved:
            return "zapisana";
        case CopyKind::Sent:
            return "wysłana do urządzenia";
        case CopyKind::Interrupted:
            return copy.lastPosition < 0
                       ? std::string("przerwana przed pierwszą pozycją")
                       : "przerwana na pozycji " + std::to_string(copy.lastPosition);
        case CopyKind::Unsaved:
            return "niezapisane zmiany";
    }
    return "";
}

std::string DefaultCopiesRoot() {
    const std::string data = UserDataFolder();
    if (data.empty()) {
        return "";
    }
    return Utf8Of(PathOf(data) / PathOf(ProgramDataFolderName()) / kCopiesFolderName);
}

TableCopies::TableCopies(std::string copiesRoot, Clock clock)
    : m_root(std::move(copiesRoot)), m_clock(std::move(clock)) {}

// Only the folder of the data file enters the key, not its file name, so two data files in one
// folder share their copies and the limit on them. Nothing is created here.
std::string TableCopies::FolderFor(const std::string& dataFile) const {
    if (m_root.empty()) {
        return "";
    }
    return Utf8Of(PathOf(m_root) / FolderKey(TableFolder(dataFile)));
}

bool TableCopies::KeepBeforeWrite(const std::string& newContent, const std::string& dataFile) {
    std::optional<std::string> old;
    try {
        old = ReadWholeFile(dataFile);
    } catch (const InOutError& error) {
        if (IsMissingFileError(error.ErrorCode())) {
            return true;  // nothing there to lose
        }
        // Reported without reaching Keep. m_failureTold is left as it is, so after a failure
        // already told this one stays silent until a copy succeeds.
        m_failure = std::string(kFailureText) + ":\n" + error.what();
        return false;
    }
    // No value means a device, a pipe or a file beyond the size limit; like unchanged bytes, it
    // needs no copy and does not hold up the write.
    if (!old || *old == newContent) {
        return true;
    }
    return Keep(*old, CopyKind::Saved, -1, dataFile);
}

bool TableCopies::KeepSent(const phonebook::PhoneBookTable& table, const std::string& dataFile) {
    return Keep(FormatTableFile(table), CopyKind::Sent, -1, dataFile);
}

bool TableCopies::KeepInterrupted(const phonebook::PhoneBookTable& table, int lastPosition,
                                  const std::string& dataFile) {
    // Any negative position becomes -1, which the name shows as "brak"; one past the end is cut to
    // the last position.
    return Keep(FormatTableFile(table), CopyKind::Interrupted,
                lastPosition < 0 ? -1 : std::min(lastPosition, phonebook::LastPosition), dataFile);
}

bool TableCopies::KeepIfUnsaved(const phonebook::PhoneBookTable& table,
                                const std::string& dataFile) {
    const std::string content = FormatTableFile(table);
    try {
        if (ReadWholeFile(dataFile) == std::optional<std::string>(content)) {
            return true;
        }
    } catch (const InOutError& error) {
        // Only a missing file together with an empty table means there is nothing to lose. After
        // any other read error the comparison could not be made, so the table is kept.
        if (IsMissingFileError(error.ErrorCode()) && FilledSlots(table) == 0) {
            return true;
        }
    }
    return Keep(content, CopyKind::Unsaved, -1, dataFile);
}

bool TableCopies::Keep(const std::string& content, CopyKind kind, int lastPosition,
                       const std::string& dataFile) {
    const std::string folderText = FolderFor(dataFile);
    if (folderText.empty()) {
        m_failure = std::string(kFailureText) + ":\nsystem nie podaje folderu danych użytkownika";
        return false;
    }
    const fs::path folder = PathOf(folderText);
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories may find something already there, so the second test makes sure that it
    // is a folder. When that test fails without a system error, the message gives its own reason.
    if (error || !fs::is_directory(folder, error)) {
        m_failure = std::string(kFailureText) + " w folderze\n" + folderText + ":\n" +
                    (error ? error.message() : std::string("to nie jest folder"));
        return false;
    }
    try {
        const fs::path note = folder / kFolderNoteName;
        // Written once per folder: the key's hash cannot be turned back into a path, so the note
        // tells which folder the copies belong to. A failure to write it ends the call before the
        // copy is made.
        if (!fs::exists(note, error)) {
            ReplaceFileContent(Utf8Of(note), Utf8Of(TableFolder(dataFile)) + "\r\n");
        }
        // Strictly later than the last copy, so that two copies of one
        // moment keep their order.
        auto moment = m_clock();
        // If the clock stands still or is set back, the copy gets the last moment plus 1 ms.
        if (m_lastMoment && moment <= *m_lastMoment) {
            moment = *m_lastMoment + std::chrono::milliseconds(1);
        }
        fs::path path;
        // m_lastMoment knows only this object's copies, so a name may already be taken by an
        // earlier run or another instance. The time then moves on by 1 ms until the name is free.
        for (;;) {
            path = folder /
                   PathOf(TimeText(moment, true) + KindName(kind, lastPosition) + kCopyExtension);
            if (!fs::exists(path, error)) {
                break;
            }
            moment += std::chrono::milliseconds(1);
        }
        ReplaceFileContent(Utf8Of(path), content);
        // Set only after the write has succeeded, so a failed attempt does not move the time on.
        m_lastMoment = moment;
    } catch (const InOutError& failure) {
        m_failure =
            std::string(kFailureText) + " w folderze\n" + folderText + ":\n" + failure.what();
        return false;
    }
    // The oldest beyond the last 100 go.
    const auto copies = CopiesIn(folder);
    // Copies of all kinds count together: with 103 in the folder, the first three of the sorted
    // list go. A failed removal is ignored, and the surplus is counted again at the next copy.
    if (copies.size() > static_cast<std::size_t>(KeptCopies)) {
        const std::size_t remove = copies.size() - static_cast<std::size_t>(KeptCopies);
        for (std::size_t i = 0; i < remove; ++i) {
            fs::remove(PathOf(copies[i].second.path), error);
        }
    }
    // A written copy ends the run of failures, so the next failure will be told again.
    m_failure.reset();
    m_failureTold = false;
    return true;
}

std::optional<std::string> TableCopies::TakeFailureMessage() {
    if (!m_failure || m_failureTold) {
        return std::nullopt;
    }
    // The text stays in m_failure; this flag keeps it from being given twice until Keep clears
    // both.
    m_failureTold = true;
    return m_failure;
}

std::vector<TableCopy> TableCopies::List(const std::string& dataFile) const {
    std::vector<TableCopy> list;
    const std::string folder = FolderFor(dataFile);
    if (folder.empty()) {
        return list;
    }
    auto copies = CopiesIn(PathOf(folder));
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        TableCopy copy = std::move(it->second);
        try {
            // A fresh table for each copy, so that no slots of the one before are counted.
            phonebook::PhoneBookTable table;
            LoadTable(table, copy.path);
            copy.filledSlots = FilledSlots(table);
        } catch (const InOutError&) {
            // A copy that cannot be read stays in the list, with no filled slots.
            copy.filledSlots = 0;
        }
        list.push_back(std::move(copy));
    }
    return list;
}

int RestoreCopy(const TableCopy& copy, phonebook::PhoneBookTable& table) {
    phonebook::PhoneBookTable restored;
    LoadTable(restored, copy.path);
    int changed = 0;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        const std::string description = restored.GetSlotDescription(p);
        const std::string number = restored.GetSlotNumber(p);
        // A slot is skipped only when both texts match, so restoring marks no slot that already
        // agrees with the copy.
        if (description == table.GetSlotDescription(p) && number == table.GetSlotNumber(p)) {
            continue;
        }
        table.MarkSlotChanged(p);
        table.SetSlotDescription(p, description);
        table.SetSlotNumber(p, number);
        ++changed;
    }
    return changed;
}

void SaveTableKeepingCopy(const phonebook::PhoneBookTable& table, TableCopies& copies,
                          const std::string& fileName, const FileWriteCalls& calls) {
    // Must come before the write, as the old content is read from the disk. Unchanged content
    // makes no copy, but the file is still written.
    copies.KeepBeforeWrite(FormatTableFile(table), fileName);
    WriteTableFile(table, fileName, calls);
}

std::string SaveTableKeepingCopy(const phonebook::PhoneBookTable& table, TableCopies& copies,
                                 DataFile& file) {
    // The copy is taken from the same name that Save is about to write.
    copies.KeepBeforeWrite(FormatTableFile(table), file.FileName());
    return file.Save(table);
}

}  // namespace storage
