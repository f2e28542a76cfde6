// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "cli/commands.h"
#include "phonebook/escaped_text.h"

namespace cli {

namespace {

// Each command's usage and what it does, as --help and "COMMAND --help"
// give them.
struct CommandHelp {
    // Includes no dashes and must equal the word that Run compares with, since CommandHelpText
    // looks a command up by exact match.
    const char* name;
    // Each text ends with a line break, because HelpText joins the entries with nothing between
    // them.
    const char* text;
};

// The order here is the order in --help. The table serves the help only: Run picks the command by
// its own comparisons, so a new command needs an entry here and a branch there. Without an entry,
// "COMMAND --help" would reach CommandWords and be refused as an unknown option.
const CommandHelp kCommands[] = {
    {"check",
     "  check [PLIK | -]\n"
     "      Sprawdza, czy każda pozycja pliku (domyślnie dane.dat; „-” – standardowe\n"
     "      wejście) mieści się w ograniczeniach urządzenia. Każda pozycja, która się\n"
     "      nie mieści, to jeden wiersz na standardowym wyjściu błędów, podsumowanie\n"
     "      trafia na standardowe wyjście; kod wyjścia 1 mówi, że któraś się nie\n"
     "      mieści. Potok, urządzenie, folder i pusty plik to błąd pliku (kod 3).\n"},
    {"send",
     "  send --port NAZWA [--quiet] [PLIK]\n"
     "      Programuje urządzenie: wysyła wszystkie 128 pozycji pliku (domyślnie\n"
     "      dane.dat) przez port NAZWA, jedną co pół sekundy, w około 64 s. NAZWA to\n"
     "      dowolny port: COM1, COM2, COM3, COM12 (bez względu na wielkość liter),\n"
     "      a w systemie Linux także nazwa urządzenia (ttyUSB0) albo ścieżka\n"
     "      (/dev/ttyUSB0, /dev/serial/by-id/...). Postęp trafia na standardowe\n"
     "      wyjście błędów: na terminalu jeden odświeżany wiersz, poza terminalem\n"
     "      jeden wiersz na każdą wysłaną pozycję; --quiet wypisuje tylko błędy.\n"
     "      Ctrl+C przerywa programowanie.\n"},
    {"import",
     "  import PLIK | - [--into DANE] [--from N | --replace] [--columns OPIS,NUMER]\n"
     "      Dopisuje kontakty z pliku vCard (.vcf) albo CSV („-” – ze standardowego\n"
     "      wejścia, najwyżej 10 MB) do tabeli z pliku DANE (domyślnie dane.dat)\n"
     "      i zapisuje ją: w wolne pozycje od pierwszej wolnej, od pozycji N\n"
     "      (--from, 0-127) albo w miejsce całej tabeli (--replace). W pliku CSV\n"
     "      o nieznanych nagłówkach --columns wskazuje numery kolumn (od 1) opisu\n"
     "      i numeru telefonu. Każda zapisana pozycja to wiersz na standardowym\n"
     "      wyjściu; pominięte kontakty i podsumowanie trafiają na standardowe\n"
     "      wyjście błędów.\n"},
    {"export",
     "  export [PLIK] --csv WYJŚCIE | --vcard WYJŚCIE | --xlsx WYJŚCIE | --dat WYJŚCIE\n"
     "         [--all]\n"
     "      Zapisuje tabelę z pliku (domyślnie dane.dat) jako CSV (UTF-8, średniki),\n"
     "      jako wizytówki vCard 3.0 albo jako skoroszyt XLSX, którego komórki arkusz\n"
     "      pokazuje dokładnie (zera na początku numeru, 16 cyfr, „=” na początku\n"
     "      opisu), albo jako inny plik tabeli w formacie dane.dat (--dat);\n"
     "      --all dołącza do CSV i XLSX także puste pozycje.\n"
     "      WYJŚCIE „-” to standardowe wyjście.\n"},
    {"ports",
     "  ports\n"
     "      Wypisuje porty szeregowe komputera tak jak okno wyboru portu, adaptery\n"
     "      USB na początku; kod wyjścia 1, gdy nie znalazł żadnego.\n"},
};

const char kHelpHead[] =
    "Programator elektronicznej książki telefonicznej, wiersz poleceń\n"
    "\n"
    "Użycie: programator-cli POLECENIE [OPCJE]\n"
    "        programator-cli POLECENIE --help\n";

std::string ExitCodesText() {
    std::string text = "Kody wyjścia:\n";
    for (const ExitCodeRow& row : ExitCodeTable()) {
        std::string code = std::to_string(row.code);
        // Pads the code to five characters so that the meanings line up: "3" becomes "3" and four
        // spaces. A longer code would be cut to five.
        code.resize(5, ' ');
        text += "  " + code + row.meaning + "\n";
    }
    return text;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The help texts take their list of codes from here.
const std::vector<ExitCodeRow>& ExitCodeTable() {
    static const std::vector<ExitCodeRow> table = {
        {Success, "powodzenie"},
        {Failure,
         "pozycja poza ograniczeniami (check), programowanie niedokończone (send), "
         "pominięte kontakty (import), brak portów (ports)"},
        {WrongUsage, "błędne wywołanie"},
        {FileError,
         "błąd pliku: nie można go odczytać ani zapisać albo to nie plik danych "
         "czy kontaktów"},
        {PortFailure, "nie można otworzyć albo ustawić portu"},
        {Interrupted,
         "przerwane (Ctrl+C, SIGINT, SIGTERM): nic nie zapisano, chyba że zapis "
         "już się zakończył"},
    };
    return table;
}

std::string HelpText() {
    std::string text = kHelpHead;
    text += "\nPolecenia:\n";
    for (const CommandHelp& command : kCommands) {
        text += command.text;
    }
    text +=
        "\n"
        "Opcje ogólne:\n"
        "  -h, --help     ten opis (po poleceniu: opis polecenia)\n"
        "  --version      wersja programu\n"
        "\n"
        "Przed każdym zapisem, który zmienia plik danych, i po każdym programowaniu\n"
        "program zachowuje kopię pliku w folderze kopii użytkownika (w systemie Linux\n"
        "~/.local/share/programator/kopie, w systemie Windows\n"
        "%LOCALAPPDATA%\\Programator\\kopie).\n"
        "\n";
    return text + ExitCodesText();
}

// An empty result means that no command has this name; Run relies on that to tell an unknown
// command from one that has help.
std::string CommandHelpText(const std::string& name) {
    for (const CommandHelp& command : kCommands) {
        if (name == command.name) {
            // The std::string is needed because two character pointers cannot be joined with +.
            return "Użycie:\n" + std::string(command.text) + "\n" + ExitCodesText();
        }
    }
    return {};
}

// Returns the exit code as well as printing, so a caller can end with "return Usage(...)". The
// problem goes through EscapedText because it may quote words typed by the user.
int Usage(Environment& environment, const std::string& problem) {
    environment.err << "programator-cli: " << phonebook::EscapedText(problem) << "\n"
                    << "Opis użycia: programator-cli --help\n";
    return WrongUsage;
}

// The first argument must be the command itself, so the caller leaves out the program's name.
int Run(const std::vector<std::string>& arguments, Environment& environment) {
    // Has to come before front(), which is undefined on an empty vector. Help that nobody asked
    // for goes to the error stream with WrongUsage; help asked for goes to the output with
    // Success.
    if (arguments.empty()) {
        environment.err << HelpText();
        return WrongUsage;
    }
    const std::string& command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "-h" || command == "--help" || command == "help") {
        environment.out << HelpText();
        return Success;
    }
    if (command == "--version") {
        environment.out << "programator-cli 2.0\n";
        return Success;
    }
    // Looks for a help word anywhere after the command, before the options are parsed, so help
    // wins over a wrong option: "send --port --help" prints the help instead of taking "--help" as
    // the port. For an unknown command the help is empty and control falls through to the error at
    // the end.
    for (const std::string& word : rest) {
        const std::string help = CommandHelpText(command);
        if ((word == "--help" || word == "-h") && !help.empty()) {
            environment.out << help;
            return Success;
        }
    }
    if (command == "check") {
        // With both lists empty, an option such as "--all" is an error here. The error travels
        // inside the CommandWords object; Run does not look at it.
        return CheckCommand(CommandWords(rest, {}, {}), environment);
    }
    if (command == "send") {
        return SendCommand(CommandWords(rest, {"--port"}, {"--quiet"}), environment);
    }
    if (command == "import") {
        return ImportCommand(CommandWords(rest, {"--into", "--from", "--columns"}, {"--replace"}),
                             environment);
    }
    if (command == "export") {
        return ExportCommand(CommandWords(rest, {"--csv", "--vcard", "--xlsx", "--dat"}, {"--all"}),
                             environment);
    }
    if (command == "ports") {
        return PortsCommand(CommandWords(rest, {}, {}), environment);
    }
    return Usage(environment, "nieznane polecenie „" + command + "”");
}

// Sorts the words into options with values, flags and the rest, which may come in any order. Names
// in both lists include their dashes. Parsing stops at the first error, keeping what was gathered
// up to then.
CommandWords::CommandWords(std::vector<std::string> words,
                           std::vector<std::string> optionsWithValue,
                           std::vector<std::string> flags) {
    auto among = [](const std::vector<std::string>& names, const std::string& word) {
        for (const std::string& name : names) {
            if (name == word) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // "-", "--" and words with a single dash are not options and go to the rest; "-" has to,
        // as it names standard input. "--" does not end the options.
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            const std::size_t equals = word.find('=');
            // Without "=" the position is npos and substr gives the whole word; "--port=COM3"
            // gives "--port".
            const std::string name = word.substr(0, equals);
            if (among(optionsWithValue, name)) {
                // Checked before a value is taken, so both spellings count: "--port=COM1 --port
                // COM2" is an error.
                if (Option(name)) {
                    m_error = "opcja " + name + " podana dwa razy";
                } else if (equals != std::string::npos) {
                    // Only the first "=" separates, so the value may contain others or be empty.
                    m_options.emplace_back(name, word.substr(equals + 1));
                } else if (i + 1 < words.size()) {
                    // Moving i on keeps the value from being read again as a word of its own: in
                    // "--port COM3 dane.dat" the loop goes from 0 to 2. The next word is taken
                    // whatever it looks like, even with leading dashes.
                    m_options.emplace_back(name, words[++i]);
                } else {
                    m_error = "opcja " + name + " wymaga wartości";
                }
            } else if (among(flags, word)) {
                // The whole word is compared, so "--quiet=1" is an unknown option. A repeated flag
                // is stored twice, which changes nothing for Flag.
                m_flags.push_back(word);
            } else {
                m_error = "nieznana opcja " + word;
            }
        } else {
            m_rest.push_back(word);
        }
        if (!m_error.empty()) {
            return;
        }
    }
}

// An option that was not given yields nullopt, while "--port=" yields an empty string. The
// constructor also calls this during parsing to find repeated options.
std::optional<std::string> CommandWords::Option(const std::string& name) const {
    for (const auto& [optionName, value] : m_options) {
        if (optionName == name) {
            return value;
        }
    }
    return std::nullopt;
}

// A name missing from the constructor's flags also gives false, since such a word is never stored.
bool CommandWords::Flag(const std::string& name) const {
    for (const std::string& flag : m_flags) {
        if (flag == name) {
            return true;
        }
    }
    return false;
}

}  // namespace cli
