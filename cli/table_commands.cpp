// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the data file alone: the slot check, the import and the
// exports, and the list of ports.
#include <optional>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "device/port_list.h"
#include "device/run_messages.h"
#include "operations/table_export.h"
#include "operations/table_import.h"
#include "operations/table_load.h"
#include "operations/table_save.h"
#include "phonebook/escaped_text.h"
#include "phonebook/parse_integer.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/polish_plural.h"
#include "phonebook/slot_limits.h"
#include "phonebook/windows1250.h"
#include "storage/data_file.h"
#include "storage/export_file.h"
#include "storage/in_out_error.h"
#include "storage/input_bytes.h"
#include "storage/system_error.h"
#include "storage/table_copies.h"

namespace cli {
namespace {

using phonebook::Counted;
using phonebook::CountOf;
using phonebook::EscapedText;
using phonebook::FileAction;
using phonebook::PhoneBookTable;
using phonebook::windows1250::ToUtf8;

// The name that stands for the standard input and output.
const char kStandardStream[] = "-";

// A file's name in a message: escaped, and "-" said in words.
std::string ShownFile(const std::string& fileName) {
    return fileName == kStandardStream ? "standardowe wejście" : EscapedText(fileName);
}

// A box's text on one line.
std::string OneLine(std::string text) {
    // Each line feed becomes one space, so the text keeps its length and other characters stay as
    // they are. Messages made for a box may run over several lines, while a report here takes one
    // line per fault or warning.
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// Writes the message and leaves the exit code to the caller, since ReadContacts has to answer with
// nullopt where the commands return FileError.
void TellFileError(Environment& environment, const storage::InOutError& error, FileAction action,
                   const std::string& fileName) {
    environment.err << "programator-cli: " << storage::FileErrorText(error, action, fileName)
                    << "\n";
}

// An empty `written` says that nothing was saved, so a caller passes a name only once the save or
// export has returned without throwing. The result is the exit code, which lets callers return the
// call directly.
int TellInterrupted(Environment& environment, const std::string& written = {}) {
    environment.err << "programator-cli: przerwano; "
                    << (written.empty() ? std::string("nic nie zapisano")
                                        : "plik " + EscapedText(written) + " był już zapisany")
                    << "\n";
    return Interrupted;
}

// The contacts file's bytes, from the file or from the standard input for
// "-", bounded as the import bounds a file; nullopt after telling why not,
// with the exit code in `code`.
std::optional<std::string> ReadContacts(const std::string& fileName, Environment& environment,
                                        int& code) {
    // Set before the read, so that a thrown error leaves the right code behind. An interruption
    // replaces it below. After a successful read the value means nothing, and ImportCommand looks
    // at it only on nullopt.
    code = FileError;
    try {
        if (fileName == kStandardStream) {
            auto bytes =
                environment.readStandardInput(contacts::MaxImportFileSize, environment.interrupted);
            // No bytes means that the user stopped the read. A read that fails arrives as an
            // InOutError instead and is told in the handler below.
            if (!bytes) {
                code = TellInterrupted(environment);
            }
            return bytes;
        }
        return storage::ReadInputFile(fileName, contacts::MaxImportFileSize);
    } catch (const storage::InOutError& error) {
        TellFileError(environment, error, FileAction::Read, fileName);
        return std::nullopt;
    }
}

// The data file named after the command, or dane.dat.
std::optional<std::string> DataFileOf(const CommandWords& words, Environment& environment) {
    // The usage message is written here, so a caller that gets nullopt returns WrongUsage without
    // telling anything more.
    if (words.Rest().size() > 1) {
        Usage(environment, "za dużo plików: " + words.Rest()[1]);
        return std::nullopt;
    }
    return words.Rest().empty() ? std::string(storage::DataFileName) : words.Rest().front();
}

void TellCopyWarning(Environment& environment, const std::optional<std::string>& warning) {
    if (warning) {
        environment.err << "programator-cli: uwaga: " << OneLine(*warning) << "\n";
    }
}

// "2,5": the description's and the number's columns, counted from 1.
std::optional<std::pair<int, int>> Columns(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    const auto description = phonebook::ParseInteger(text.substr(0, comma));
    const auto number = phonebook::ParseInteger(text.substr(comma + 1));
    // Both numbers must lie between 1 and 1000. This bounds the words alone; whether the file has
    // that many columns is checked in ImportCommand once the file is read. The same column given
    // twice passes.
    if (!description || !number || *description < 1 || *number < 1 || *description > 1000 ||
        *number > 1000) {
        return std::nullopt;
    }
    // Counted from 0 from here on, as indexes into the source's columns: "2,5" gives the pair 1
    // and 4.
    return std::make_pair(*description - 1, *number - 1);
}

}  // namespace

// Loads the table of a command from the data file, or from the standard
// input for "-": Success, or the exit code after telling why not.
int LoadCommandTable(PhoneBookTable& table, const std::string& fileName, Environment& environment) {
    try {
        if (fileName == kStandardStream) {
            const auto bytes =
                environment.readStandardInput(storage::MaxTableFileBytes, environment.interrupted);
            if (!bytes) {
                return TellInterrupted(environment);
            }
            // The caller's table is assigned only after the bytes were read as a table; if
            // ReadTableBytes throws, it keeps what it held before.
            table = operations::ReadTableBytes(*bytes, "standardowe wejście");
            return Success;
        }
        table = operations::ReadTableFile(fileName);
        return Success;
    } catch (const operations::NoTableFile& refused) {
        // This exception brings its whole message with it, so it is printed without the file error
        // wording that TellFileError adds.
        environment.err << "programator-cli: " << refused.what() << "\n";
        return FileError;
    } catch (const storage::InOutError& error) {
        TellFileError(environment, error, FileAction::Read, fileName);
        return FileError;
    }
}

// Faulty slots go to the error stream, one line each, and the one-line summary goes to the
// standard output, so a script can read the verdict apart from the details.
int CheckCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty()) {
        return Usage(environment, words.Error());
    }
    const auto fileName = DataFileOf(words, environment);
    if (!fileName) {
        return WrongUsage;
    }
    PhoneBookTable table;
    if (const int code = LoadCommandTable(table, *fileName, environment); code != Success) {
        return code;
    }
    if (environment.interrupted()) {
        return TellInterrupted(environment);
    }
    // The loop doesn't stop at the first fault: one check lists all the slots to correct, and the
    // count decides both the summary and the exit code.
    int beyond = 0;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        const phonebook::SlotFault fault =
            phonebook::CheckSlot(table.GetSlotDescription(p), table.GetSlotNumber(p));
        if (fault != phonebook::SlotFault::None) {
            environment.err << OneLine(device::SlotBeyondLimitsMessage({p, fault})) << "\n";
            ++beyond;
        }
    }
    if (beyond > 0) {
        environment.out << "Poza ograniczeniami urządzenia: " << CountOf(beyond, Counted::Slot)
                        << " ze 128 (wypełnionych: " << phonebook::FilledSlotCount(table) << ")\n";
        return Failure;
    }
    environment.out << "Wszystkie pozycje mieszczą się w ograniczeniach urządzenia"
                    << " (wypełnionych: " << phonebook::FilledSlotCount(table) << " ze 128)\n";
    return Success;
}

// Works in a fixed order: options, contacts file, data file, plan, save, report. The plan is made
// in memory, so any return before SaveDataFile leaves the data file as it was, and the standard
// output gets nothing until the save has succeeded.
int ImportCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty()) {
        return Usage(environment, words.Error());
    }
    if (words.Rest().size() != 1) {
        return Usage(environment, words.Rest().empty() ? "brak pliku kontaktów"
                                                       : "za dużo plików: " + words.Rest()[1]);
    }
    if (words.Flag("--replace") && words.Option("--from")) {
        return Usage(environment, "--from i --replace wykluczają się");
    }
    // Handed to the plan only when --from or --replace was given; otherwise the plan keeps the
    // placement it starts with.
    contacts::Placement placement;
    if (const auto from = words.Option("--from")) {
        const auto position = phonebook::ParseInteger(*from);
        if (!position || !phonebook::IsPosition(*position)) {
            return Usage(environment, "--from: pozycja musi być liczbą z zakresu 0-127");
        }
        placement = {contacts::Placement::Mode::FreeSlotsFrom, *position};
    }
    std::optional<std::pair<int, int>> columns;
    if (const auto text = words.Option("--columns")) {
        columns = Columns(*text);
        if (!columns) {
            return Usage(environment, "--columns: dwa numery kolumn od 1, np. --columns 1,3");
        }
    }
    const std::string into = words.Option("--into").value_or(storage::DataFileName);
    const std::string& contactsFile = words.Rest().front();

    contacts::ImportSource source;
    {
        int code = FileError;
        const auto bytes = ReadContacts(contactsFile, environment, code);
        if (!bytes) {
            return code;
        }
        try {
            source = contacts::ReadImportBytes(*bytes);
        } catch (const contacts::ImportError& error) {
            environment.err << "programator-cli: " << ShownFile(contactsFile) << ": "
                            << OneLine(error.what()) << "\n";
            return FileError;
        }
    }
    // These checks wait for the contacts file, because only its content tells whether it has
    // columns and how many. A source without records is taken as no CSV file.
    if (columns) {
        if (source.records.empty()) {
            return Usage(environment, "--columns dotyczy tylko plików CSV");
        }
        const auto count = static_cast<int>(source.columnNames.size());
        // The indexes count from 0 and `count` from 1, so equality is already beyond the last
        // column. With --columns 1,3 and a file of two columns, the second index is 2, 2 >= 2
        // holds and the command is refused.
        if (columns->first >= count || columns->second >= count) {
            return Usage(environment, "--columns " + *words.Option("--columns") +
                                          ": kolumn w pliku " + ShownFile(contactsFile) + " jest " +
                                          std::to_string(count));
        }
    }
    if (environment.interrupted()) {
        return TellInterrupted(environment);
    }
    // One DataFile object serves both the load here and the save further down.
    storage::DataFile target(into);
    PhoneBookTable table;
    try {
        table = operations::LoadImportTarget(target);
    } catch (const storage::InOutError& error) {
        TellFileError(environment, error, FileAction::Read, into);
        return FileError;
    }
    // The source's own rows serve unless the user chose columns, in which case the rows are built
    // again from those two.
    std::vector<contacts::SourceRow> rows = source.rows;
    if (columns) {
        rows = contacts::RowsFromColumns(source, columns->first, columns->second);
    } else if (source.format == contacts::SourceFormat::OtherCsv) {
        // A negative index marks a column that was not recognised. Returning here also keeps
        // `name` below from indexing with a negative number.
        if (source.descriptionColumn < 0 || source.numberColumn < 0) {
            environment.err << "programator-cli: nie rozpoznano kolumn opisu i numeru;"
                            << " wskaż je opcją --columns\n";
            return FileError;
        }
        auto name = [&source](int column) {
            return source.columnNames[static_cast<std::size_t>(column)];
        };
        // The recognised columns are named on the error stream, so that the user can notice a
        // wrong match while the standard output holds nothing but stored rows.
        environment.err << "Kolumny: opis – „" << EscapedText(name(source.descriptionColumn))
                        << "”, numer – „" << EscapedText(name(source.numberColumn))
                        << "” (inne wskazuje opcja --columns)\n";
    }

    contacts::ImportPlan plan(table, rows);
    // The order of these branches doesn't matter, as both options together were refused at the
    // start.
    if (words.Flag("--replace")) {
        placement = {contacts::Placement::Mode::ReplaceTable, 0};
        plan.SetPlacement(placement);
    } else if (words.Option("--from")) {
        plan.SetPlacement(placement);
    }
    bool allStored = true;
    // The rows stored go out once the file holds them: a script that reads
    // them takes each for a slot of the saved file.
    std::ostringstream stored;
    for (const contacts::PlanRow& row : plan.Rows()) {
        // A row with a position was given a slot; one without was left out and is reported below
        // with its reason. Stored rows are separated by tabs, with the description turned from
        // Windows-1250 into UTF-8 and any flags added as a last field.
        if (row.position) {
            stored << *row.position << "\t" << ToUtf8(row.description) << "\t" << row.number;
            if (row.flags != 0) {
                stored << "\t(" << contacts::FlagsText(row.flags) << ")";
            }
            stored << "\n";
            continue;
        }
        allStored = false;
        std::string name = row.source.description;
        if (!row.source.kind.empty()) {
            name += " " + row.source.kind;
        }
        environment.err << "pominięto: " << EscapedText(contacts::ShownText(name)) << " "
                        << EscapedText(contacts::ShownText(row.source.number)) << ": "
                        << contacts::LeftOutReason(row) << "\n";
    }
    // Asked after the loop, so the reasons for the rows left out are already on the error stream
    // when the whole import is refused.
    if (operations::CheckImport(source, plan) != operations::ImportRefusal::None) {
        environment.err << "Nie zapisano niczego: żaden kontakt nie trafił do tabeli\n";
        return Failure;
    }
    // The last point where a stop leaves the data file untouched. Once the save is done, the same
    // question names the file as already saved.
    if (environment.interrupted()) {
        return TellInterrupted(environment);
    }
    // The table changes here for the first time; until now the plan only described the change.
    operations::ApplyImport(plan, table);
    operations::SaveNotes notes;
    try {
        notes = operations::SaveDataFile(table, environment.copies, target);
    } catch (const storage::InOutError& error) {
        TellFileError(environment, error, FileAction::Write, into);
        return FileError;
    }
    environment.out << stored.str();
    // A warning about the copy doesn't undo the save or change the exit code.
    TellCopyWarning(environment, notes.copyWarning);
    const contacts::ImportPlan::ContactTally tally = plan.Tally();
    environment.err << "Zapisano " << EscapedText(into) << ": "
                    << CountOf(plan.PlacedCount(), Counted::Slot) << " (w pliku kontaktów "
                    << CountOf(tally.contacts, Counted::Contact) << ", "
                    << CountOf(tally.numbers, Counted::Number);
    if (tally.leftOutContacts > 0) {
        environment.err << "; pominięto w całości "
                        << CountOf(tally.leftOutContacts, Counted::Contact);
    }
    environment.err << ")\n";
    if (environment.interrupted()) {
        return TellInterrupted(environment, into);
    }
    // Failure doesn't mean that nothing was saved: if 9 of 10 rows got a slot, the file holds
    // those 9 and the code is still Failure.
    return allStored ? Success : Failure;
}

// The options are checked before the table is loaded, and the table before the output is touched,
// so a wrong command line or an unreadable table creates no export.
int ExportCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty()) {
        return Usage(environment, words.Error());
    }
    const auto csv = words.Option("--csv");
    const auto vcard = words.Option("--vcard");
    const auto xlsx = words.Option("--xlsx");
    const auto dat = words.Option("--dat");
    // Each has_value() counts as 0 or 1, so the sum is the number of formats asked for. None gives
    // 0, --csv with --dat gives 2, and both are refused.
    if (csv.has_value() + vcard.has_value() + xlsx.has_value() + dat.has_value() != 1) {
        return Usage(environment,
                     "podaj jedno z --csv PLIK, --vcard PLIK, --xlsx PLIK albo --dat PLIK");
    }
    if ((vcard || dat) && words.Flag("--all")) {
        return Usage(environment, "--all dotyczy tylko --csv i --xlsx");
    }
    const auto fileName = DataFileOf(words, environment);
    if (!fileName) {
        return WrongUsage;
    }
    PhoneBookTable table;
    if (const int code = LoadCommandTable(table, *fileName, environment); code != Success) {
        return code;
    }
    // Exactly one option is set by now, so the last branch may read `dat` without a test. The
    // reference points into that optional, which lives until the function ends.
    const std::string& out = csv ? *csv : vcard ? *vcard : xlsx ? *xlsx : *dat;
    if (environment.interrupted()) {
        return TellInterrupted(environment);
    }
    const operations::ExportFormat format = csv    ? operations::ExportFormat::Csv
                                            : xlsx ? operations::ExportFormat::Xlsx
                                            : dat  ? operations::ExportFormat::TableFile
                                                   : operations::ExportFormat::VCard;
    const bool withEmptySlots = words.Flag("--all");
    if (out == kStandardStream) {
        environment.out << operations::ExportContent(table, format, withEmptySlots) << std::flush;
        // The flush above comes first because a buffered write fails only when it is sent; without
        // it a broken output could still end as Success.
        if (!environment.out) {
            environment.err << "programator-cli: nie można pisać na standardowe wyjście\n";
            return FileError;
        }
        return Success;
    }
    try {
        // Never over the data file it was made from, which would leave the
        // table in no file at all.
        operations::ExportTable(table, format, withEmptySlots, out, *fileName);
    } catch (const storage::ExportRefused& refused) {
        // Naming the data file as the target is a mistake in the command line and gives
        // WrongUsage; other refusals count as file errors.
        if (refused.Refusal() == storage::ExportRefusal::DataFile) {
            return Usage(environment, "plik eksportu " + out + " jest plikiem danych " + *fileName);
        }
        TellFileError(environment, refused, FileAction::Write, out);
        return FileError;
    } catch (const storage::InOutError& error) {
        TellFileError(environment, error, FileAction::Write, out);
        return FileError;
    }
    // Counts the filled slots even with --all, so the number can be smaller than the rows in the
    // file.
    environment.err << "Zapisano " << EscapedText(out) << ": "
                    << CountOf(phonebook::FilledSlotCount(table), Counted::Slot) << "\n";
    if (environment.interrupted()) {
        return TellInterrupted(environment, out);
    }
    return Success;
}

int PortsCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty() || !words.Rest().empty()) {
        return Usage(environment,
                     words.Error().empty() ? "ports nie przyjmuje argumentów" : words.Error());
    }
    // Without a port list the result is the same as with an empty one: a message and Failure.
    const std::vector<device::ListedPort> ports = environment.ports == nullptr
                                                      ? std::vector<device::ListedPort>()
                                                      : environment.ports->Ports();
    if (ports.empty()) {
        environment.err << "Nie znaleziono żadnego portu szeregowego\n";
        return Failure;
    }
    for (const device::ListedPort& port : ports) {
        const std::string row = device::PortRowText(port);
        // The stable name, on a line of its own in the chooser, indented
        // here; whatever else the system's names hold is shown escaped.
        std::string shown;
        // Splits before escaping, so the row's own line breaks stay breaks while each piece is
        // escaped by itself. "A\nB" is cut at index 1, goes on from 2 and gives "A", then "B" on a
        // new line indented by four spaces. For the last piece `end` is npos, and substr stops at
        // the end of the text.
        for (std::size_t start = 0;;) {
            const std::size_t end = row.find('\n', start);
            shown += (start == 0 ? "" : "\n    ") + EscapedText(row.substr(start, end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        environment.out << shown << "\n";
    }
    return Success;
}

}  // namespace cli
