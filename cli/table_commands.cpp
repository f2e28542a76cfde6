// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the data file alone: the slot check, the import and the
// exports, and the list of ports.
#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/commands.h"
#include "contacts/export_writers.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "device/port_list.h"
#include "device/run_messages.h"
#include "phonebook/parse_integer.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"
#include "phonebook/windows1250.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/table_copies.h"

namespace cli {
namespace {

using phonebook::PhoneBookTable;
using phonebook::windows1250::ToUtf8;

// A box's text on one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

bool IsMissingFile(const storage::InOutError& error) {
    return storage::InOutErrorMessage(error.ErrorCode()) == "File not found";
}

// Loads the data file; false after telling why it could not be read.
bool Load(PhoneBookTable& table, const std::string& fileName, Environment& environment,
          bool missingIsEmpty = false) {
    try {
        storage::LoadTable(table, fileName);
        return true;
    } catch (const storage::InOutError& error) {
        if (missingIsEmpty && IsMissingFile(error)) {
            return true;
        }
        environment.err << "programator-cli: nie można odczytać pliku " << fileName << ": "
                        << error.what() << "\n";
        return false;
    }
}

int FilledSlots(const PhoneBookTable& table) {
    int filled = 0;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        filled += !table.GetSlotDescription(p).empty() || !table.GetSlotNumber(p).empty();
    }
    return filled;
}

// The data file named after the command, or dane.dat.
std::optional<std::string> DataFileOf(const CommandWords& words, Environment& environment) {
    if (words.Rest().size() > 1) {
        Usage(environment, "za dużo plików: " + words.Rest()[1]);
        return std::nullopt;
    }
    return words.Rest().empty() ? std::string(storage::DataFileName) : words.Rest().front();
}

void TellCopyFailure(Environment& environment) {
    if (const auto message = environment.copies.TakeFailureMessage()) {
        environment.err << "programator-cli: uwaga: " << OneLine(*message) << "\n";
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
    if (!description || !number || *description < 1 || *number < 1 || *description > 1000 ||
        *number > 1000) {
        return std::nullopt;
    }
    return std::make_pair(*description - 1, *number - 1);
}

}  // namespace

int CheckCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty()) {
        return Usage(environment, words.Error());
    }
    const auto fileName = DataFileOf(words, environment);
    if (!fileName) {
        return WrongUsage;
    }
    PhoneBookTable table;
    if (!Load(table, *fileName, environment)) {
        return FileError;
    }
    if (const auto beyond = phonebook::FindSlotBeyondLimits(table)) {
        environment.out << OneLine(device::SlotBeyondLimitsMessage(*beyond)) << "\n";
        return Failure;
    }
    environment.out << "Wszystkie pozycje mieszczą się w ograniczeniach urządzenia"
                    << " (wypełnionych: " << FilledSlots(table) << " ze 128)\n";
    return Success;
}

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

    PhoneBookTable table;
    if (!Load(table, into, environment, true)) {
        return FileError;
    }
    contacts::ImportSource source;
    try {
        source = contacts::ReadImportFile(words.Rest().front());
    } catch (const contacts::ImportError& error) {
        environment.err << "programator-cli: " << words.Rest().front() << ": "
                        << OneLine(error.what()) << "\n";
        return FileError;
    }
    std::vector<contacts::SourceRow> rows = source.rows;
    if (columns) {
        if (source.records.empty()) {
            return Usage(environment, "--columns dotyczy tylko plików CSV");
        }
        rows = contacts::RowsFromColumns(source, columns->first, columns->second);
    } else if (source.format == contacts::SourceFormat::OtherCsv) {
        if (source.descriptionColumn < 0 || source.numberColumn < 0) {
            environment.err << "programator-cli: nie rozpoznano kolumn opisu i numeru;"
                            << " wskaż je opcją --columns\n";
            return FileError;
        }
        auto name = [&source](int column) {
            return source.columnNames[static_cast<std::size_t>(column)];
        };
        environment.err << "Kolumny: opis – „" << name(source.descriptionColumn) << "”, numer – „"
                        << name(source.numberColumn) << "” (inne wskazuje opcja --columns)\n";
    }

    contacts::ImportPlan plan(table, rows);
    if (words.Flag("--replace")) {
        placement = {contacts::Placement::Mode::ReplaceTable, 0};
        plan.SetPlacement(placement);
    } else if (words.Option("--from")) {
        plan.SetPlacement(placement);
    }
    bool allStored = true;
    for (const contacts::PlanRow& row : plan.Rows()) {
        if (row.position) {
            environment.out << *row.position << "\t" << ToUtf8(row.description) << "\t"
                            << row.number;
            if (row.flags != 0) {
                environment.out << "\t(" << contacts::FlagsText(row.flags) << ")";
            }
            environment.out << "\n";
            continue;
        }
        allStored = false;
        std::string name = row.source.description;
        if (!row.source.kind.empty()) {
            name += " " + row.source.kind;
        }
        environment.err << "pominięto: " << contacts::ShownText(name) << " "
                        << contacts::ShownText(row.source.number) << ": "
                        << (row.Storable() ? "brak wolnej pozycji" : contacts::FlagsText(row.flags))
                        << "\n";
    }
    // With --replace too: a table replaced by no contact would only be emptied.
    if (plan.PlacedCount() == 0) {
        environment.err << "Nie zapisano niczego: żaden kontakt nie trafił do tabeli\n";
        return Failure;
    }
    plan.Apply(table);
    try {
        storage::SaveTableKeepingCopy(table, environment.copies, into);
    } catch (const storage::InOutError& error) {
        environment.err << "programator-cli: nie można zapisać pliku " << into << ": "
                        << error.what() << "\n";
        return FileError;
    }
    TellCopyFailure(environment);
    environment.err << "Zapisano " << into << ": " << plan.PlacedCount() << " z "
                    << plan.Rows().size() << " kontaktów\n";
    return allStored ? Success : Failure;
}

int ExportCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty()) {
        return Usage(environment, words.Error());
    }
    const auto csv = words.Option("--csv");
    const auto vcard = words.Option("--vcard");
    if (csv.has_value() == vcard.has_value()) {
        return Usage(environment, "podaj jedno z --csv PLIK albo --vcard PLIK");
    }
    if (vcard && words.Flag("--all")) {
        return Usage(environment, "--all dotyczy tylko --csv");
    }
    const auto fileName = DataFileOf(words, environment);
    if (!fileName) {
        return WrongUsage;
    }
    PhoneBookTable table;
    if (!Load(table, *fileName, environment)) {
        return FileError;
    }
    const std::string& out = csv ? *csv : *vcard;
    // The export written over the data file it was made from would leave
    // the table in no file at all.
    std::error_code sameError;
    if (std::filesystem::equivalent(std::filesystem::u8path(out),
                                    std::filesystem::u8path(*fileName), sameError)) {
        return Usage(environment, "plik eksportu " + out + " jest plikiem danych " + *fileName);
    }
    try {
        if (csv) {
            contacts::WriteCsvExport(table, out, words.Flag("--all"));
        } else {
            contacts::WriteVCardExport(table, out);
        }
    } catch (const storage::InOutError& error) {
        environment.err << "programator-cli: nie można zapisać pliku " << out << ": "
                        << error.what() << "\n";
        return FileError;
    }
    environment.err << "Zapisano " << out << ": " << FilledSlots(table) << " pozycji\n";
    return Success;
}

int PortsCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty() || !words.Rest().empty()) {
        return Usage(environment,
                     words.Error().empty() ? "ports nie przyjmuje argumentów" : words.Error());
    }
    if (environment.ports == nullptr) {
        environment.err << "Ta wersja programu nie wyszukuje portów szeregowych w tym systemie.\n"
                        << "Port podaje się nazwą: COM1, COM2, COM3 (pierwsze trzy porty\n"
                        << "szeregowe komputera), nazwą urządzenia (np. ttyUSB0) albo ścieżką\n"
                        << "(np. /dev/ttyUSB0, /dev/serial/by-id/...).\n";
        return Failure;
    }
    std::vector<device::ListedPort> ports = environment.ports->Ports();
    if (ports.empty()) {
        environment.err << "Nie znaleziono żadnego portu szeregowego\n";
        return Failure;
    }
    device::SortPorts(ports);
    for (const device::ListedPort& port : ports) {
        std::string row = device::PortRowText(port);
        // The stable name, on a line of its own in the chooser, indented here.
        for (std::size_t at = row.find('\n'); at != std::string::npos;
             at = row.find('\n', at + 1)) {
            row.insert(at + 1, "    ");
        }
        environment.out << row << "\n";
    }
    return Success;
}

}  // namespace cli
