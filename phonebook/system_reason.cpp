// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/system_reason.h"

#include "phonebook/escaped_text.h"

namespace phonebook {

// Turns a classified system failure into Polish UTF-8 text in two independent ways.
// SystemReasonText maps the reason alone to a fixed phrase, while FileProblemText builds a line
// around the file's name and, for some reasons, the action, the folder or the system's own code.
// Neither calls the other, so a new reason needs a case in both switches. A value that no case
// handles gives an empty phrase in the first and the general "nie można" line in the second.
std::string SystemReasonText(SystemReason reason) {
    switch (reason) {
        case SystemReason::Other:
            // Other names no cause, so there is no phrase to give; a caller that shows the result
            // has to cope with an empty string.
            return {};
        case SystemReason::NoSuchFile:
            return "nie ma takiego pliku ani urządzenia";
        case SystemReason::NoSuchFolder:
            return "nie ma takiego folderu";
        case SystemReason::AccessDenied:
            return "brak uprawnień";
        case SystemReason::IsFolder:
            return "to folder, a nie plik";
        case SystemReason::NotFolder:
            return "część ścieżki nie jest folderem";
        case SystemReason::DiskFull:
            return "brak miejsca na dysku";
        case SystemReason::QuotaExceeded:
            return "wyczerpany przydział miejsca na dysku";
        case SystemReason::ReadOnlyFileSystem:
            return "dysk tylko do odczytu";
        case SystemReason::LinkLoop:
            return "pętla dowiązań symbolicznych";
        case SystemReason::Busy:
            return "urządzenie albo plik jest zajęty";
        case SystemReason::InUse:
            return "plik jest otwarty w innym programie";
        case SystemReason::NoSuchDevice:
            return "nie ma takiego urządzenia";
        case SystemReason::InputOutput:
            return "błąd wejścia-wyjścia (uszkodzony nośnik albo odłączone urządzenie)";
        case SystemReason::FileTooBig:
            return "plik jest za duży";
        case SystemReason::NameTooLong:
            return "nazwa jest za długa";
        case SystemReason::InvalidName:
            return "nazwa jest niedozwolona";
        case SystemReason::TooManyOpenFiles:
            return "za dużo otwartych plików";
        case SystemReason::FileExists:
            return "plik już istnieje";
        case SystemReason::NoDataYet:
            return "brak danych do odczytu";
        case SystemReason::NoReader:
            return "nikt nie odbiera danych";
        case SystemReason::NotTerminal:
            return "to nie jest port szeregowy ani terminal";
    }
    return {};
}

// The reason alone selects the sentence. The folder is used only for NoSuchFolder, and the code
// and system text only in the general line at the end, so values set in them for other reasons are
// not shown.
std::string FileProblemText(const FileProblem& problem) {
    // Escaped once here because every branch puts the name in its text; a raw line break in a name
    // would split the one-line message.
    const std::string file = EscapedText(problem.file);
    // Only the branches whose wording differs between reading and writing look at this: missing
    // rights, input-output errors and the general line.
    const bool read = problem.action == FileAction::Read;
    switch (problem.reason) {
        case SystemReason::NoSuchFile:
            return "nie ma pliku " + file;
        case SystemReason::NoSuchFolder:
            return "nie ma folderu " + EscapedText(problem.folder) + " dla pliku " + file;
        case SystemReason::AccessDenied:
            // The explicit std::string is needed: a literal and the result of the conditional are
            // both plain character pointers, which + cannot join.
            return std::string("brak uprawnień do ") + (read ? "odczytu" : "zapisu") + " pliku " +
                   file;
        case SystemReason::IsFolder:
            return file + " jest folderem, a nie plikiem";
        case SystemReason::NotFolder:
            return "ścieżka " + file + " prowadzi przez plik, który nie jest folderem";
        case SystemReason::DiskFull:
            return "brak miejsca na dysku na plik " + file;
        case SystemReason::QuotaExceeded:
            return "wyczerpany przydział miejsca na dysku (limit użytkownika) na plik " + file;
        case SystemReason::ReadOnlyFileSystem:
            return "plik " + file + " leży na dysku tylko do odczytu";
        case SystemReason::LinkLoop:
            return "dowiązania symboliczne w ścieżce " + file + " tworzą pętlę";
        case SystemReason::Busy:
            return "urządzenie albo plik " + file + " jest zajęty";
        case SystemReason::InUse:
            return "plik " + file + " jest otwarty w innym programie";
        case SystemReason::NoSuchDevice:
            return "nie ma urządzenia, do którego prowadzi " + file;
        case SystemReason::InputOutput:
            return std::string("błąd ") + (read ? "odczytu" : "zapisu") + " pliku " + file +
                   " (uszkodzony nośnik albo odłączone urządzenie)";
        case SystemReason::FileTooBig:
            return "plik " + file + " jest za duży";
        case SystemReason::NameTooLong:
            return "nazwa " + file + " jest za długa";
        case SystemReason::InvalidName:
            return "nazwa " + file + " jest niedozwolona";
        case SystemReason::TooManyOpenFiles:
            return "za dużo otwartych plików, by otworzyć " + file;
        case SystemReason::FileExists:
            return "plik " + file + " już istnieje";
        case SystemReason::NoDataYet:
            return file +
                   " to potok albo urządzenie, a nie zwykły plik: czeka na dane, które "
                   "jeszcze nie nadeszły";
        case SystemReason::NoReader:
            return file + " to potok, z którego nikt nie czyta, albo urządzenie bez sprzętu";
        case SystemReason::NotTerminal:
            return file + " nie jest portem szeregowym ani terminalem";
        // Leaves the switch instead of returning, so the general line below is built from the code
        // and the system's text.
        case SystemReason::Other:
            break;
    }
    std::string text =
        std::string("nie można ") + (read ? "odczytać" : "zapisać") + " pliku " + file;
    // Either detail is enough for the brackets. Code 5 without text gives " (błąd 5)", code 0 with
    // the text "abc" gives " (błąd 0: abc)", and code 0 without text adds nothing.
    if (problem.code != 0 || !problem.systemText.empty()) {
        text += " (błąd " + std::to_string(problem.code);
        if (!problem.systemText.empty()) {
            // The system's text goes through the same escaping as the names, so that control
            // characters in it cannot break the line either.
            text += ": " + EscapedText(problem.systemText);
        }
        text += ")";
    }
    return text;
}

}  // namespace phonebook
