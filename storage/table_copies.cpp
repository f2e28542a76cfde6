// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/table_copies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/in_out_error.h"
#include "storage/input_file.h"
#include "storage/new_file.h"
#include "storage/system_error.h"
#include "storage/user_data_folder.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

constexpr char kCopiesFolderName[] = "kopie";
constexpr char kFolderNoteName[] = "folder.txt";
constexpr char kCopyExtension[] = ".dat";
// A copy's name: its number, its time (UTC), for a copy before a save the
// time of the file's content, and its kind:
// "00000123_2026-12-24T10-30-05Z_stan-2026-12-20T08-15-00Z_zapisana.dat".
constexpr int kSequenceWidth = 8;
constexpr std::size_t kLongestSequence = 18;  // fits in 64 bits
// The highest number that a name holds; a folder that reaches it takes no
// further copy rather than one that would not be listed.
constexpr std::uint64_t kLargestSequence = 999999999999999999ull;
// Where each copy's number is claimed before its name is taken: a file
// named by the number alone, made by the exclusive create, so that of two
// programs that read the same next number one gets it whatever their clocks
// and kinds, and the other goes past it.
constexpr char kClaimsFolderName[] = "numery";
constexpr char kUtcShape[] = "dddd-dd-ddTdd-dd-ddZ";
constexpr char kFileStampPrefix[] = "stan-";
// How many names a copy tries when other programs keep taking them first.
constexpr int kNameAttempts = 1000;
// The names of earlier versions, their local time first:
// "2026-12-24_11-30-05.123_zapisana.dat".
constexpr char kLegacyShape[] = "dddd-dd-dd_dd-dd-dd.ddd_";
constexpr std::size_t kLegacyTimeLength = sizeof kLegacyShape - 1;

// The names of the kinds in the copies' file names.
constexpr char kSavedName[] = "zapisana";
constexpr char kSentName[] = "wyslana";
constexpr char kInterruptedName[] = "przerwana";
constexpr char kUnsavedName[] = "niezapisana";
constexpr char kOnDemandName[] = "zachowana";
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

// Days since 1970-01-01 of a date of the Gregorian calendar, and back
// (H. Hinnant's algorithms): the names' UTC needs no time zone of the system.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// "2026-12-24T10-30-05Z", for a name.
std::string UtcStamp(std::int64_t secondsSinceEpoch) {
    const std::int64_t days = FloorDivide(secondsSinceEpoch, 86400);
    const std::int64_t second = secondsSinceEpoch - days * 86400;
    const CivilDate date = CivilFromDays(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d-%02d-%02dZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60));
    return text;
}

bool HasShape(const std::string& text, const char* shape) {
    const std::size_t length = std::char_traits<char>::length(shape);
    if (text.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if ((shape[i] == 'd') != digit || (shape[i] != 'd' && text[i] != shape[i])) {
            return false;
        }
    }
    return true;
}

int Number(const std::string& text, std::size_t from, std::size_t length) {
    return std::stoi(text.substr(from, length));
}

// The moment of a UTC stamp; nullopt for a text of another shape or a date
// that is none.
std::optional<std::int64_t> ParseUtcStamp(const std::string& stamp) {
    if (!HasShape(stamp, kUtcShape)) {
        return std::nullopt;
    }
    const int month = Number(stamp, 5, 2);
    const int day = Number(stamp, 8, 2);
    const int hour = Number(stamp, 11, 2);
    const int minute = Number(stamp, 14, 2);
    const int second = Number(stamp, 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(Number(stamp, 0, 4), static_cast<unsigned>(month),
                                            static_cast<unsigned>(day));
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

// "2026-12-24 11:30:05": a moment as the system's calendar has it here.
std::string LocalTimeText(std::int64_t secondsSinceEpoch) {
    const std::tm local = LocalTime(static_cast<std::time_t>(secondsSinceEpoch));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::int64_t SecondsOf(std::chrono::system_clock::time_point moment) {
    return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count() -
           (moment.time_since_epoch() % std::chrono::seconds(1) < std::chrono::seconds(0) ? 1 : 0);
}

// When the file was last written, to the second below as a copy's own time
// is, so that a content is never later than the copy of it; nullopt where
// the system does not say. The file system's clock is brought to the
// system's by their difference now, which is what C++17 offers.
std::optional<std::int64_t> LastWritten(const std::string& path) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(PathOf(path), error);
    if (error) {
        return std::nullopt;
    }
    const auto age = fs::file_time_type::clock::now() - written;
    const auto moment = std::chrono::system_clock::now() -
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(age);
    return SecondsOf(std::chrono::time_point_cast<std::chrono::system_clock::duration>(moment));
}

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
        case CopyKind::OnDemand:
            return kOnDemandName;
    }
    return kSavedName;
}

bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A copy's number as its name or its claim holds it.
std::optional<std::uint64_t> ParseSequence(const std::string& text) {
    if (!IsDigits(text) || text.size() > kLongestSequence) {
        return std::nullopt;
    }
    return std::stoull(text);
}

// The kind and position from the last part of a copy's name.
bool ParseKindName(const std::string& kind, TableCopy& copy) {
    copy.lastPosition = -1;
    if (kind == kSavedName) {
        copy.kind = CopyKind::Saved;
    } else if (kind == kSentName) {
        copy.kind = CopyKind::Sent;
    } else if (kind == kUnsavedName) {
        copy.kind = CopyKind::Unsaved;
    } else if (kind == kOnDemandName) {
        copy.kind = CopyKind::OnDemand;
    } else if (kind.rfind(std::string(kInterruptedName) + "-", 0) == 0) {
        const std::string position = kind.substr(sizeof kInterruptedName);
        copy.kind = CopyKind::Interrupted;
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

// A copy found in its folder, with its place in the order the copies were
// made in: the unnumbered names of earlier versions first, by their time,
// then the numbered ones by their number.
struct FoundCopy {
    bool numbered = false;
    std::uint64_t sequence = 0;
    std::string name;
    TableCopy copy;

    bool operator<(const FoundCopy& other) const {
        if (numbered != other.numbered) {
            return !numbered;
        }
        if (sequence != other.sequence) {
            return sequence < other.sequence;
        }
        return name < other.name;
    }
};

std::vector<std::string> SplitName(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('_', from);
        parts.push_back(text.substr(from, end == std::string::npos ? end : end - from));
        if (end == std::string::npos) {
            return parts;
        }
        from = end + 1;
    }
}

// A numbered copy's name: "00000123_2026-12-24T10-30-05Z[_stan-…]_kind".
bool ParseNumberedName(const std::string& stem, FoundCopy& found) {
    const std::vector<std::string> parts = SplitName(stem);
    if (parts.size() != 3 && parts.size() != 4) {
        return false;
    }
    const std::optional<std::uint64_t> sequence = ParseSequence(parts[0]);
    if (!sequence) {
        return false;
    }
    const std::optional<std::int64_t> made = ParseUtcStamp(parts[1]);
    if (!made || !ParseKindName(parts.back(), found.copy)) {
        return false;
    }
    if (parts.size() == 4) {
        const std::string prefix = kFileStampPrefix;
        if (parts[2].rfind(prefix, 0) != 0) {
            return false;
        }
        const std::optional<std::int64_t> state = ParseUtcStamp(parts[2].substr(prefix.size()));
        if (!state) {
            return false;
        }
        found.copy.fileTime = LocalTimeText(*state);
    }
    found.numbered = true;
    found.sequence = *sequence;
    found.copy.time = LocalTimeText(*made);
    return true;
}

// An earlier version's name: "2026-12-24_11-30-05.123_kind", local time.
bool ParseLegacyName(const std::string& stem, FoundCopy& found) {
    if (stem.size() <= kLegacyTimeLength ||
        !HasShape(stem.substr(0, kLegacyTimeLength), kLegacyShape)) {
        return false;
    }
    if (!ParseKindName(stem.substr(kLegacyTimeLength), found.copy)) {
        return false;
    }
    found.copy.time = stem.substr(0, 10) + " " + stem.substr(11, 2) + ":" + stem.substr(14, 2) +
                      ":" + stem.substr(17, 2);
    return true;
}

// A copy's kind, position and times from its name; false for a file that
// is no copy.
bool ParseCopyName(const std::string& name, FoundCopy& found) {
    const std::size_t extension = sizeof kCopyExtension - 1;
    if (name.size() <= extension ||
        name.compare(name.size() - extension, extension, kCopyExtension) != 0) {
        return false;
    }
    const std::string stem = name.substr(0, name.size() - extension);
    found.name = name;
    return ParseNumberedName(stem, found) || ParseLegacyName(stem, found);
}

// The copies in a folder, oldest first.
std::vector<FoundCopy> CopiesIn(const fs::path& folder) {
    std::vector<FoundCopy> copies;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return copies;
    }
    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) {
            continue;
        }
        FoundCopy found;
        if (ParseCopyName(Utf8Of(entry.path().filename()), found)) {
            found.copy.path = Utf8Of(entry.path());
            copies.push_back(std::move(found));
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

struct Claim {
    std::uint64_t number;
    fs::path path;
};

// The numbers claimed in the claims' folder.
std::vector<Claim> ClaimsIn(const fs::path& claims) {
    std::vector<Claim> found;
    std::error_code error;
    fs::directory_iterator entries(claims, error);
    if (error) {
        return found;
    }
    for (const fs::directory_entry& entry : entries) {
        if (const auto number = ParseSequence(Utf8Of(entry.path().filename()))) {
            found.push_back({*number, entry.path()});
        }
    }
    return found;
}

// The number the next copy in the folder takes: past every copy and every
// claim there. Nullopt when the highest number is taken.
std::optional<std::uint64_t> NextSequence(const fs::path& folder) {
    std::uint64_t highest = 0;
    for (const FoundCopy& found : CopiesIn(folder)) {
        highest = std::max(highest, found.sequence);
    }
    for (const Claim& claim : ClaimsIn(folder / kClaimsFolderName)) {
        highest = std::max(highest, claim.number);
    }
    if (highest >= kLargestSequence) {
        return std::nullopt;
    }
    return highest + 1;
}

// The number after `taken`, past the highest one there is now.
std::optional<std::uint64_t> SequenceAfter(const fs::path& folder, std::uint64_t taken) {
    const std::optional<std::uint64_t> next = NextSequence(folder);
    if (!next || taken >= kLargestSequence) {
        return std::nullopt;
    }
    return std::max(taken + 1, *next);
}

// Whether a copy in the folder has the number: one kept by an earlier
// version, which claimed no numbers.
bool NumberedCopyExists(const fs::path& folder, std::uint64_t sequence) {
    const std::vector<FoundCopy> copies = CopiesIn(folder);
    return std::any_of(copies.begin(), copies.end(), [sequence](const FoundCopy& found) {
        return found.numbered && found.sequence == sequence;
    });
}

std::string SequenceText(std::uint64_t sequence) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llu", kSequenceWidth,
                  static_cast<unsigned long long>(sequence));
    return text;
}

const char kFailureText[] = "Nie udało się zachować kopii pliku dane.dat";

}  // namespace

std::string ShownDate(const std::string& time) {
    if (time.size() < 10 || time[4] != '-' || time[7] != '-') {
        return time;
    }
    return time.substr(8, 2) + "." + time.substr(5, 2) + "." + time.substr(0, 4);
}

std::string ShownTimeOfDay(const std::string& time) {
    const std::size_t space = time.find(' ');
    return space == std::string::npos ? std::string() : time.substr(space + 1);
}

std::string CopyKindText(const TableCopy& copy) {
    switch (copy.kind) {
        case CopyKind::Saved:
            return copy.fileTime.empty()
                       ? std::string("przed zapisem")
                       : "przed zapisem (stan pliku z " + ShownDate(copy.fileTime) + " " +
                             ShownTimeOfDay(copy.fileTime) + ")";
        case CopyKind::Sent:
            return "wysłana do urządzenia";
        case CopyKind::Interrupted:
            return copy.lastPosition < 0
                       ? std::string("przerwana przed pierwszą pozycją")
                       : "przerwana na pozycji " + std::to_string(copy.lastPosition);
        case CopyKind::Unsaved:
            return "niezapisane zmiany przy zamknięciu";
        case CopyKind::OnDemand:
            return "zachowana na żądanie";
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
    // When the content was written: taken before it is read, so that it is
    // not from a write that comes between.
    const std::optional<std::int64_t> written = LastWritten(dataFile);
    std::optional<std::string> old;
    try {
        old = ReadWholeFile(dataFile);
    } catch (const InOutError& error) {
        if (IsMissingFile(error)) {
            return true;  // nothing there to lose
        }
        m_failure = std::string(kFailureText) + ":\n" + ReasonText(error);
        return false;
    }
    if (!old || *old == newContent) {
        return true;
    }
    return Keep(*old, CopyKind::Saved, -1, written ? UtcStamp(*written) : std::string(), dataFile);
}

bool TableCopies::KeepSent(const phonebook::PhoneBookTable& table, const std::string& dataFile) {
    return Keep(FormatTableFile(table), CopyKind::Sent, -1, "", dataFile);
}

bool TableCopies::KeepInterrupted(const phonebook::PhoneBookTable& table, int lastPosition,
                                  const std::string& dataFile) {
    return Keep(FormatTableFile(table), CopyKind::Interrupted,
                lastPosition < 0 ? -1 : std::min(lastPosition, phonebook::LastPosition), "",
                dataFile);
}

bool TableCopies::KeepIfUnsaved(const phonebook::PhoneBookTable& table,
                                const std::string& dataFile) {
    const std::string content = FormatTableFile(table);
    try {
        if (ReadWholeFile(dataFile) == std::optional<std::string>(content)) {
            return true;
        }
    } catch (const InOutError& error) {
        if (IsMissingFile(error) && phonebook::FilledSlotCount(table) == 0) {
            return true;
        }
    }
    return Keep(content, CopyKind::Unsaved, -1, "", dataFile);
}

bool TableCopies::KeepNow(const phonebook::PhoneBookTable& table, const std::string& dataFile) {
    return Keep(FormatTableFile(table), CopyKind::OnDemand, -1, "", dataFile);
}

bool TableCopies::Keep(const std::string& content, CopyKind kind, int lastPosition,
                       const std::string& fileStamp, const std::string& dataFile) {
    const std::string folderText = FolderFor(dataFile);
    if (folderText.empty()) {
        m_failure = std::string(kFailureText) + ":\nsystem nie podaje folderu danych użytkownika";
        return false;
    }
    const fs::path folder = PathOf(folderText);
    std::error_code error;
    const fs::path claims = folder / kClaimsFolderName;
    fs::create_directories(claims, error);
    if (error || !fs::is_directory(folder, error) || !fs::is_directory(claims, error)) {
        m_failure = std::string(kFailureText) + " w folderze\n" + folderText + ":\n" +
                    (error ? ReasonText(error) : std::string("to nie jest folder"));
        return false;
    }
    const std::string rest =
        "_" + UtcStamp(SecondsOf(m_clock())) +
        (fileStamp.empty() ? "" : "_" + std::string(kFileStampPrefix) + fileStamp) + "_" +
        KindName(kind, lastPosition) + kCopyExtension;
    fs::path made;
    std::optional<std::uint64_t> sequence;
    try {
        // Whoever writes it first: another program may be keeping its copy
        // of this folder at the same moment.
        CreateNewFile(Utf8Of(folder / kFolderNoteName), Utf8Of(TableFolder(dataFile)) + "\r\n");
        sequence = NextSequence(folder);
        for (int attempt = 0; attempt < kNameAttempts && made.empty() && sequence; ++attempt) {
            if (m_beforeClaim) {
                m_beforeClaim();
            }
            const fs::path claim = claims / PathOf(SequenceText(*sequence));
            const fs::path path = folder / PathOf(SequenceText(*sequence) + rest);
            // Claimed meanwhile, or the name taken: past the highest number
            // there is now.
            if (CreateNewFile(Utf8Of(claim), "") && !NumberedCopyExists(folder, *sequence)) {
                try {
                    if (CreateNewFile(Utf8Of(path), content)) {
                        made = path;
                        continue;
                    }
                } catch (const InOutError&) {
                    // Nothing holds the number now.
                    fs::remove(claim, error);
                    throw;
                }
            }
            sequence = SequenceAfter(folder, *sequence);
        }
    } catch (const InOutError& failure) {
        m_failure =
            std::string(kFailureText) + " w folderze\n" + folderText + ":\n" + ReasonText(failure);
        return false;
    }
    if (made.empty()) {
        m_failure = std::string(kFailureText) + " w folderze\n" + folderText +
                    (sequence ? ":\ninne programy zajmowały kolejne numery kopii"
                              : ":\nnumery kopii doszły do największego możliwego, " +
                                    std::to_string(kLargestSequence));
        return false;
    }
    // The oldest beyond the last 100 go, never the one just made.
    const std::vector<FoundCopy> copies = CopiesIn(folder);
    const std::size_t remove = copies.size() > static_cast<std::size_t>(KeptCopies)
                                   ? copies.size() - static_cast<std::size_t>(KeptCopies)
                                   : 0;
    for (std::size_t i = 0; i < remove; ++i) {
        if (PathOf(copies[i].copy.path) != made) {
            fs::remove(PathOf(copies[i].copy.path), error);
        }
    }
    // The claims below the oldest numbered copy kept: no copy is given such a
    // number again, as the next one is past every copy's.
    const auto oldest =
        std::find_if(copies.begin() + static_cast<std::ptrdiff_t>(remove), copies.end(),
                     [](const FoundCopy& found) { return found.numbered; });
    if (oldest != copies.end()) {
        for (const Claim& claim : ClaimsIn(claims)) {
            if (claim.number < oldest->sequence) {
                fs::remove(claim.path, error);
            }
        }
    }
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
    std::vector<FoundCopy> copies = CopiesIn(PathOf(folder));
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        TableCopy copy = std::move(it->copy);
        try {
            copy.filledSlots = phonebook::FilledSlotCount(ReadCopy(copy));
        } catch (const InOutError&) {
            copy.filledSlots = 0;
        }
        list.push_back(std::move(copy));
    }
    return list;
}

phonebook::PhoneBookTable ReadCopy(const TableCopy& copy) {
    phonebook::PhoneBookTable table;
    LoadTable(table, copy.path);
    return table;
}

bool SameSlot(const phonebook::PhoneBookTable& a, const phonebook::PhoneBookTable& b,
              int position) {
    return a.GetSlotDescription(position) == b.GetSlotDescription(position) &&
           a.GetSlotNumber(position) == b.GetSlotNumber(position);
}

int DifferingSlots(const phonebook::PhoneBookTable& a, const phonebook::PhoneBookTable& b) {
    int differing = 0;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        differing += SameSlot(a, b, p) ? 0 : 1;
    }
    return differing;
}

int LoadTableInto(const phonebook::PhoneBookTable& from, phonebook::PhoneBookTable& table) {
    int changed = 0;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        if (SameSlot(from, table, p)) {
            continue;
        }
        table.MarkSlotChanged(p);
        table.SetSlotDescription(p, from.GetSlotDescription(p));
        table.SetSlotNumber(p, from.GetSlotNumber(p));
        ++changed;
    }
    return changed;
}

int RestoreCopy(const TableCopy& copy, phonebook::PhoneBookTable& table) {
    return LoadTableInto(ReadCopy(copy), table);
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
