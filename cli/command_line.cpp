// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "cli/commands.h"

namespace cli {

// One string serves both streams: Run sends it to the output for --help and to the error stream
// when there are no words at all. Its facts are also held elsewhere and have to be kept in step by
// hand: the option names in Run, the numbers in ExitCode, and the pace, where 128 records at the
// default 500 ms make 64 s.
std::string HelpText() {
    return "Programator elektronicznej książki telefonicznej, wiersz poleceń\n"
           "\n"
           "Użycie: programator-cli POLECENIE [OPCJE]\n"
           "\n"
           "Polecenia:\n"
           "  check [PLIK]\n"
           "      Sprawdza, czy każda pozycja pliku (domyślnie dane.dat) mieści się\n"
           "      w ograniczeniach urządzenia; podaje pierwszą pozycję, która się nie mieści.\n"
           "  send --port NAZWA [PLIK]\n"
           "      Programuje urządzenie: wysyła wszystkie 128 pozycji pliku (domyślnie\n"
           "      dane.dat) przez port NAZWA (COM1, COM2, COM3 albo inna nazwa portu,\n"
           "      w systemie Linux także ścieżka, np. /dev/ttyUSB0), jedną co pół sekundy,\n"
           "      w około 64 s. Każda wysłana pozycja to jeden wiersz na standardowym\n"
           "      wyjściu błędów. Ctrl+C przerywa programowanie.\n"
           "  import PLIK [--into DANE] [--from N | --replace] [--columns OPIS,NUMER]\n"
           "      Dopisuje kontakty z pliku vCard (.vcf) albo CSV do tabeli z pliku DANE\n"
           "      (domyślnie dane.dat) i zapisuje ją: w wolne pozycje od pierwszej wolnej,\n"
           "      od pozycji N (--from) albo w miejsce całej tabeli (--replace). W pliku\n"
           "      CSV o nieznanych nagłówkach --columns wskazuje numery kolumn (od 1)\n"
           "      opisu i numeru telefonu.\n"
           "  export [PLIK] --csv WYJŚCIE | --vcard WYJŚCIE [--all]\n"
           "      Zapisuje tabelę z pliku (domyślnie dane.dat) jako CSV (UTF-8, średniki)\n"
           "      albo jako wizytówki vCard 3.0; --all dołącza do CSV także puste pozycje.\n"
           "  ports\n"
           "      Wypisuje porty szeregowe komputera (w systemie Windows), adaptery USB\n"
           "      na początku.\n"
           "\n"
           "Opcje ogólne:\n"
           "  -h, --help     ten opis\n"
           "  --version      wersja programu\n"
           "\n"
           "Przed każdym zapisem, który zmienia plik danych, i po każdym programowaniu\n"
           "program zachowuje kopię pliku w folderze kopii użytkownika (w systemie Linux\n"
           "~/.local/share/programator/kopie, w systemie Windows\n"
           "%LOCALAPPDATA%\\Programator\\kopie).\n"
           "\n"
           "Kod wyjścia: 0 – powodzenie, 1 – pozycja poza ograniczeniami, programowanie\n"
           "niedokończone albo pominięte kontakty, 2 – błędne wywołanie, 3 – błąd pliku,\n"
           "4 – nie można otworzyć portu.\n";
}

// Gives the code itself, so that a command can report and leave in one statement.
int Usage(Environment& environment, const std::string& problem) {
    environment.err << "programator-cli: " << problem << "\n"
                    << "Opis użycia: programator-cli --help\n";
    return WrongUsage;
}

// Chooses the command by its first word, compared exactly, and tells the parser which options that
// command knows. Parsing errors are not looked at here: they stay in CommandWords, and each
// command asks Error() first. From send --port COM1 a.dat, SendCommand gets COM1 as the value of
// --port and a.dat as the one remaining word.
int Run(const std::vector<std::string>& arguments, Environment& environment) {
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
    if (command == "check") {
        return CheckCommand(CommandWords(rest, {}, {}), environment);
    }
    if (command == "send") {
        return SendCommand(CommandWords(rest, {"--port"}, {}), environment);
    }
    if (command == "import") {
        // An option must stand in these lists before ImportCommand can ask for it; a name left out
        // is refused as unknown. Those in the first list take a value, those in the second do not.
        return ImportCommand(CommandWords(rest, {"--into", "--from", "--columns"}, {"--replace"}),
                             environment);
    }
    if (command == "export") {
        return ExportCommand(CommandWords(rest, {"--csv", "--vcard"}, {"--all"}), environment);
    }
    if (command == "ports") {
        return PortsCommand(CommandWords(rest, {}, {}), environment);
    }
    return Usage(environment, "nieznane polecenie „" + command + "”");
}

// Sorts the words in one pass and stops at the first that does not fit, leaving the reason in
// m_error instead of throwing. Options and other words may come in any order.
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
        // A bare -- or a word with a single dash, such as -x, is no option here and lands among
        // the remaining words.
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            const std::size_t equals = word.find('=');
            // Without an equals sign, find gives npos and substr keeps the whole word. From
            // --columns=1,3 come the name --columns and the value 1,3; only the first equals sign
            // splits, so a value may hold others.
            const std::string name = word.substr(0, equals);
            if (among(optionsWithValue, name)) {
                if (Option(name)) {
                    m_error = "opcja " + name + " podana dwa razy";
                } else if (equals != std::string::npos) {
                    m_options.emplace_back(name, word.substr(equals + 1));
                } else if (i + 1 < words.size()) {
                    // Stepping i keeps the value from being read again as a word of its own. The
                    // next word is taken whatever it looks like, even with leading dashes.
                    m_options.emplace_back(name, words[++i]);
                } else {
                    m_error = "opcja " + name + " wymaga wartości";
                }
            } else if (among(flags, word)) {
                // The whole word was compared, so --replace=1 is not this flag but an unknown
                // option.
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

// nullopt means the option was not given; --port= gives an empty string instead, which the caller
// has to judge.
std::optional<std::string> CommandWords::Option(const std::string& name) const {
    for (const auto& [optionName, value] : m_options) {
        if (optionName == name) {
            return value;
        }
    }
    return std::nullopt;
}

bool CommandWords::Flag(const std::string& name) const {
    for (const std::string& flag : m_flags) {
        if (flag == name) {
            return true;
        }
    }
    return false;
}

}  // namespace cli
