// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"

namespace storage {

// Why a copy of the table was kept.
enum class CopyKind {
    Saved,        // "przed zapisem": the data file as it was, before a write that changed it
    Sent,         // "wysłana do urządzenia": the table after a whole programming run
    Interrupted,  // "przerwana na pozycji N": the window closed during a run
    Unsaved,      // "niezapisane zmiany przy zamknięciu": the window closed with changes not saved
    OnDemand,     // "zachowana na żądanie": the table as the user asked to keep it
};

// One kept copy: a file in the data file's format.
struct TableCopy {
    std::string path;  // UTF-8
    CopyKind kind = CopyKind::Saved;
    // Interrupted: the last position sent; -1 when the run sent none.
    int lastPosition = -1;
    // Local time of the copy, "2026-12-24 11:30:05".
    std::string time;
    // Saved: the local time the data file was last written before the copy
    // was kept, which is when its content is from; empty where not known.
    std::string fileTime;
    // Slots whose description or number is not empty.
    int filledSlots = 0;
};

// The kind as the restore dialog shows it, Polish, UTF-8: "przed zapisem
// (stan pliku z 20.12.2026 08:15:00)", "wysłana do urządzenia", "przerwana
// na pozycji 57", "niezapisane zmiany przy zamknięciu", "zachowana na
// żądanie".
std::string CopyKindText(const TableCopy& copy);

// A copy's time ("2026-12-24 11:30:05") as the program shows dates:
// "24.12.2026"; and its time of day, "11:30:05".
std::string ShownDate(const std::string& time);
std::string ShownTimeOfDay(const std::string& time);

// The folder where the copies live: $XDG_DATA_HOME/programator/kopie, by
// default ~/.local/share/programator/kopie; on Windows
// %LOCALAPPDATA%\Programator\kopie. Empty when the system names no such
// folder (no HOME, no LOCALAPPDATA).
std::string DefaultCopiesRoot();

// The copies of the data file, kept per folder that the data file lives in:
// a folder of their own under the root for each, the last 100 copies kept,
// older ones removed. Copies are kept at the window's moments and on
// request.
//
// A copy's name begins with its number in its folder, one more than the
// highest there, so that the names give the order the copies were made in
// whatever the clock does (set back, a time zone changed); the time in the
// name (UTC) only says when. The number is claimed first, by the system's
// exclusive create of a file named by the number alone (in the folder
// "numery" beside the copies): of programs that read the same next number
// at once, whatever their clocks and kinds, one gets it and the others take
// the next free one. The copy's name is taken by the exclusive create too
// and never replaced. A folder whose numbers reached the highest that a
// name holds takes no further copy, and says so. Copies named by their
// local time alone, as earlier versions of the program named them, count
// as older than every numbered one and keep their order among themselves.
//
// A copy that cannot be written never raises: the call gives false, and the
// failure waits in TakeFailureMessage for the window to say it once.
class TableCopies {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr int KeptCopies = 100;

    explicit TableCopies(
        std::string copiesRoot = DefaultCopiesRoot(),
        Clock clock = [] { return std::chrono::system_clock::now(); });

    // Before the data file is written with `newContent`: keeps the file as it
    // is when it exists and its bytes differ. A data file that is no file of
    // its own (a device, a pipe) is not read. True when nothing needed
    // keeping or the copy was written.
    bool KeepBeforeWrite(const std::string& newContent, const std::string& dataFile = DataFileName);
    // After a whole programming run: the table as it went to the device.
    bool KeepSent(const phonebook::PhoneBookTable& table,
                  const std::string& dataFile = DataFileName);
    // When the window closes during a run: the table and the last position
    // sent (-1 when none was).
    bool KeepInterrupted(const phonebook::PhoneBookTable& table, int lastPosition,
                         const std::string& dataFile = DataFileName);
    // When the window closes: the table, if it differs from the data file
    // (or the file is missing and the table holds anything). The data file
    // itself is not written.
    bool KeepIfUnsaved(const phonebook::PhoneBookTable& table,
                       const std::string& dataFile = DataFileName);

    // On the user's request: the table as it is, whatever the data file
    // holds. A failure is the user's to know each time: LastFailureMessage.
    bool KeepNow(const phonebook::PhoneBookTable& table,
                 const std::string& dataFile = DataFileName);

    // The first failure since the last one told, as a Polish text (UTF-8)
    // for a box of its own; then nothing until a copy has been written
    // again and another fails.
    std::optional<std::string> TakeFailureMessage();
    // The failure of the last copy, told or not; nothing after a copy that
    // was written.
    const std::optional<std::string>& LastFailureMessage() const { return m_failure; }

    // The copies of the data file's folder, newest first.
    std::vector<TableCopy> List(const std::string& dataFile = DataFileName) const;
    // The folder where the copies of the data file's folder go.
    std::string FolderFor(const std::string& dataFile = DataFileName) const;
    const std::string& Root() const { return m_root; }

    // Runs each time a copy has read its next number from the folder and is
    // about to claim it: where another program may claim it first. For
    // tests that keep a copy of their own at that moment.
    void SetBeforeClaim(std::function<void()> hook) { m_beforeClaim = std::move(hook); }

private:
    bool Keep(const std::string& content, CopyKind kind, int lastPosition,
              const std::string& fileStamp, const std::string& dataFile);

    std::string m_root;
    Clock m_clock;
    std::optional<std::string> m_failure;
    bool m_failureTold = false;
    std::function<void()> m_beforeClaim;
};

// A copy's table, read whole. Raises InOutError.
phonebook::PhoneBookTable ReadCopy(const TableCopy& copy);

// Whether slot `position` holds the same description and number in both.
bool SameSlot(const phonebook::PhoneBookTable& a, const phonebook::PhoneBookTable& b, int position);
// The slots that differ between the two: those that a restore would write.
int DifferingSlots(const phonebook::PhoneBookTable& a, const phonebook::PhoneBookTable& b);

// Writes `from` into the table: every slot whose texts differ is written
// and marked changed. Gives how many slots changed.
int LoadTableInto(const phonebook::PhoneBookTable& from, phonebook::PhoneBookTable& table);

// Loads a copy into the table: every slot whose texts differ from the copy's
// is written and marked changed. Gives how many slots changed. The copy is
// read whole first: a copy that cannot be read raises InOutError and leaves
// the table as it was.
int RestoreCopy(const TableCopy& copy, phonebook::PhoneBookTable& table);

// The save with its copy, which the window's and the command line's save
// make (operations/table_save.h): keeps the copy of the old file, then
// writes the table. The copy's failure does not stop the write;
// it waits in `copies`. Raises InOutError when the write fails.
void SaveTableKeepingCopy(const phonebook::PhoneBookTable& table, TableCopies& copies,
                          const std::string& fileName = DataFileName,
                          const FileWriteCalls& calls = FileWriteCalls::System());
// The same through the window's data file, which keeps a file that its last
// load could not read; gives where it was kept (DataFile::Save).
std::string SaveTableKeepingCopy(const phonebook::PhoneBookTable& table, TableCopies& copies,
                                 DataFile& file);

}  // namespace storage
