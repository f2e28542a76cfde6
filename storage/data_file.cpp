// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/data_file.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "phonebook/escaped_text.h"
#include "phonebook/phone_book_table.h"
#include "storage/in_out_error.h"
#include "storage/input_bytes.h"
#include "storage/input_file.h"
#include "storage/system_error.h"
#include "storage/table_file_reader.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace storage {
namespace {

// Reads and writes the phone book as a text file of two lines per slot, the description and then
// the number. LoadTable and LoadTableBytes differ only in their byte source; both hand it to
// ReadTable, which fills the table slot by slot. Saving builds the whole content in memory with
// FormatTableFile and passes it to ReplaceFileContent with the names from TableFileNames. DataFile
// ties the two together: a load that fails on an existing file is remembered in m_unread, and the
// next Save then asks for the old file to be kept.
const char kLineEnd[] = "\r\n";

#ifdef _WIN32
constexpr int kFileTooLarge = ERROR_FILE_TOO_LARGE;
#else
constexpr int kFileTooLarge = EFBIG;
#endif

std::string BaseName(const std::string& path) {
    // Both separators count on every system: "kopie/dane.dat" and "kopie\dane.dat" both give
    // "dane.dat". A path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The local time as "RRRRMMDD-GGMMSS".
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two calls take their arguments in opposite order; both fill the caller's own structure
    // rather than a shared one.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The slots from the file's lines, as many bytes as `read` gives, bounded.
void ReadTable(phonebook::PhoneBookTable& table, const TableFileReader::ReadBytes& read,
               const std::string& fileName) {
    std::size_t total = 0;
    TableFileReader reader([&](char* buffer, std::size_t size) {
        const std::size_t count = read(buffer, size);
        total += count;
        // Checked before the bytes reach the reader, so a source without end is stopped too.
        // Exactly MaxTableFileBytes still passes; the shift by 20 turns bytes into megabytes for
        // the message.
        if (total > MaxTableFileBytes) {
            throw InOutError(kFileTooLarge, "Plik " + BaseName(fileName) +
                                                " jest za duży na tabelę: ponad " +
                                                std::to_string(MaxTableFileBytes >> 20) + " MB");
        }
        return count;
    });
    // The order of lines must match FormatTableFile. Each slot is stored as soon as it is read, so
    // an exception midway leaves the earlier slots overwritten and the later ones as they were.
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        const std::string description = reader.ReadLine();
        table.SetSlotDescription(p, description);
        const std::string number = reader.ReadLine();
        table.SetSlotNumber(p, number);
    }
}

}  // namespace

void LoadTable(phonebook::PhoneBookTable& table, const std::string& fileName,
               const FileReadCalls& calls) {
    InputFile file(fileName, calls);
    ReadTable(
        table, [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); },
        fileName);
}

void LoadTableBytes(phonebook::PhoneBookTable& table, const std::string& bytes,
                    const std::string& fileName) {
    std::size_t at = 0;
    ReadTable(
        table,
        [&](char* buffer, std::size_t size) {
            // Never more than what is left, so the subtraction cannot wrap. Ten bytes read through
            // a buffer of four come as 4, 4, 2 and then 0, which marks the end.
            const std::size_t count = std::min(size, bytes.size() - at);
            bytes.copy(buffer, count, at);
            at += count;
            return count;
        },
        fileName);
}

// An empty result means no objection: the file is missing, or it is a regular file with content.
std::string NoTableFileReason(const std::string& fileName) {
    const std::string shown = phonebook::EscapedText(fileName);
    const InputKind input = KindOfInput(fileName);
    switch (input.kind) {
        case InputKind::Kind::Missing:
            return {};
        case InputKind::Kind::RegularFile:
            return input.size == 0 ? "plik " + shown + " jest pusty" : std::string();
        case InputKind::Kind::Folder:
            return shown + " jest folderem, a nie plikiem";
        case InputKind::Kind::Pipe:
            return shown + " to potok (FIFO), a nie plik danych";
        case InputKind::Kind::Device:
            return shown + " to urządzenie, a nie plik danych";
        case InputKind::Kind::Other:
            break;
    }
    return shown + " nie jest zwykłym plikiem";
}

std::string FormatTableFile(const phonebook::PhoneBookTable& table) {
    std::string content;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        content += table.GetSlotDescription(p);
        content += kLineEnd;
        content += table.GetSlotNumber(p);
        // The last line is ended as well, so an empty slot still takes four bytes and the line
        // count is the same for every table.
        content += kLineEnd;
    }
    return content;
}

ReplaceNames TableFileNames(const std::string& fileName, const std::string& stamp, bool keepOld) {
    ReplaceNames names;
    names.temporaryPrefix = "." + BaseName(fileName) + ".";
    // Without a stamp only the temporary prefix is set, and keepOld has no effect.
    if (!stamp.empty()) {
        names.wholeContentSuffix = ".zapis-" + stamp;
        if (keepOld) {
            names.keepOldSuffix = ".nieczytelny-" + stamp;
        }
    }
    return names;
}

void WriteTableFile(const phonebook::PhoneBookTable& table, const std::string& fileName,
                    const FileWriteCalls& calls) {
    ReplaceFileContent(fileName, FormatTableFile(table), TableFileNames(fileName, TimeStamp()),
                       calls);
}

DataFile::DataFile(std::string fileName, FileWriteCalls writeCalls, FileReadCalls readCalls)
    : m_fileName(std::move(fileName)),
      m_writeCalls(std::move(writeCalls)),
      m_readCalls(std::move(readCalls)) {}

void DataFile::Load(phonebook::PhoneBookTable& table) {
    m_unread = false;
    try {
        LoadTable(table, m_fileName, m_readCalls);
    } catch (const InOutError& error) {
        // A missing file has no content to lose; after any other InOutError the file may hold data
        // that the table does not.
        m_unread = !IsMissingFile(error);
        throw;
    }
}

std::string DataFile::Save(const phonebook::PhoneBookTable& table) {
    const ReplaceOutcome outcome =
        ReplaceFileContent(m_fileName, FormatTableFile(table),
                           TableFileNames(m_fileName, TimeStamp(), m_unread), m_writeCalls);
    // Reached only when the replacement did not throw, so after a failed save the next attempt
    // still asks to keep the unread file.
    m_unread = false;
    return outcome.oldFileKeptAs;
}

std::string UnreadFileKeptMessage(const std::string& keptAs) {
    return "Pliku dane.dat nie udało się wczytać, więc przed zapisem zachowano go bez "
           "zmian pod nazwą:\n" +
           keptAs;
}

}  // namespace storage
