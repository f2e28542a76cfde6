// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_failure.h"

#include <cerrno>

#include "phonebook/system_reason.h"
#include "storage/system_error.h"

namespace device {

namespace {

// Windows' error codes, as winerror.h numbers them.
constexpr unsigned long kErrorFileNotFound = 2;
constexpr unsigned long kErrorPathNotFound = 3;
constexpr unsigned long kErrorAccessDenied = 5;
constexpr unsigned long kErrorSharingViolation = 32;

// Ignores case for ASCII letters only. Stops at the first difference or where either text ends;
// `b` must be a zero-terminated text, not null.
bool SameName(const std::string& a, const char* b) {
    std::string::size_type i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    // Both texts must end together: "brltty2" against "brltty" stops at i = 6 with one character
    // of `a` left, so it is no match.
    return i == a.size() && b[i] == '\0';
}

// The path is shown only where it adds something: port "/dev/modem" with path "/dev/ttyS0" gives
// "/dev/modem (/dev/ttyS0)", while an empty or equal path gives the port alone.
std::string Named(const std::string& port, const std::string& path) {
    return path.empty() || path == port ? port : port + " (" + path + ")";
}

// Without a positive pid the holder counts as unknown and the result is empty, even if a program
// name is set. Pid 812 gives "minicom, PID 812", or "PID 812" where the name is empty.
std::string HolderText(const PortHolder& holder) {
    if (holder.pid <= 0) {
        return {};
    }
    const std::string pid = "PID " + std::to_string(holder.pid);
    return holder.program.empty() ? pid : holder.program + ", " + pid;
}

std::string HeldDetails(const PortFailure& failure, const std::string& name,
                        PortPlatform platform) {
    const std::string holder = HolderText(failure.holder);
    std::string text = "Port " + name + " jest używany przez inny program";
    text += holder.empty() ? "." : " (" + holder + ").";
    text += "\nZamknij ten program i spróbuj ponownie.";
    if (platform == PortPlatform::Posix) {
        // The extra advice goes by the program's name alone, so it does not depend on a known pid.
        // Its commands are for systemd, hence the check for Posix above.
        const std::string& program = failure.holder.program;
        if (SameName(program, "ModemManager")) {
            text +=
                "\nModemManager zajmuje przejściówki USB, bo bierze je za modemy. Aby przestał, "
                "wpisz:\nsudo systemctl disable --now ModemManager";
        } else if (SameName(program, "brltty")) {
            text +=
                "\nbrltty (obsługa monitorów brajlowskich) zajmuje przejściówki USB. Jeśli nie "
                "używasz monitora brajlowskiego, wpisz:\nsudo systemctl mask --now "
                "brltty-udev.service";
        }
    }
    return text;
}

// What to do about a port the user may not open. On POSIX systems the
// group that owns the device gives access, unless it is root's own, gives
// its members no read and write, or the device is the console: joining it
// would then not help, or give far more than a port.
std::string PermissionCure(const PortFailure& failure, PortPlatform platform) {
    if (platform != PortPlatform::Posix) {
        return "Zapytaj administratora komputera o dostęp do portu.";
    }
    // With no group read, dialout stands in; as groupCanReadWrite starts as true, the advice to
    // join the group is then still given.
    const std::string group = failure.group.empty() ? "dialout" : failure.group;
    // A group without a name is given as its number, so root's group can also arrive as "0".
    const bool rootGroup = group == "root" || group == "0";
    if (!failure.systemConsole && !rootGroup && failure.groupCanReadWrite) {
        // A new group membership takes effect only at the next login, so the text ends by asking
        // for one.
        return "Port należy do grupy " + group +
               ". Dodaj swoje konto do tej grupy poleceniem:\nsudo usermod -aG " + group +
               " $USER\na potem wyloguj się i zaloguj ponownie.";
    }
    // The console is tested before the root group, so a console that root's group owns is called a
    // console. The last branch is left for a group without both read and write.
    std::string text = "Żadna grupa nie daje dostępu do tego portu: ";
    if (failure.systemConsole) {
        text += "to konsola systemu.\nWybierz port, do którego podłączone jest urządzenie, albo ";
    } else if (rootGroup) {
        text += "należy on do grupy root.\n";
    } else {
        text += "grupa " + group + " nie może go czytać i zapisywać.\n";
    }
    // The console's text stops in mid-sentence after "albo ", so the verb goes on in a small
    // letter; the other two end with a full stop and a new line, so there it opens a sentence.
    text += failure.systemConsole ? "zapytaj" : "Zapytaj";
    text +=
        " administratora komputera o dostęp do portu. Przejściówce USB dostęp nadaje reguła "
        "udev (przykład: /usr/share/programator/60-programator-com1.rules).";
    return text;
}

}  // namespace

// For codes of failed calls only: 0 is not told apart and gives Other, not None.
PortFailure::Kind KindOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO:
            return PortFailure::Kind::Missing;
        case EACCES:
        case EPERM:
            return PortFailure::Kind::NoPermission;
        case EBUSY:
            return PortFailure::Kind::Held;
        case ENOTTY:
            return PortFailure::Kind::NotSerial;
        default:
            return PortFailure::Kind::Other;
    }
}

// Windows reports access denied for a COM port that another program has open, so that code means
// Held here, and this function never gives NoPermission.
PortFailure::Kind KindOfWindowsError(unsigned long error) {
    switch (error) {
        case kErrorFileNotFound:
        case kErrorPathNotFound:
            return PortFailure::Kind::Missing;
        case kErrorAccessDenied:
        case kErrorSharingViolation:
            return PortFailure::Kind::Held;
        default:
            return PortFailure::Kind::Other;
    }
}

std::string PortFailureDetails(const PortFailure& failure, const std::string& port,
                               const std::string& path, PortPlatform platform) {
    const std::string name = Named(port, path);
    std::string text;
    switch (failure.kind) {
        case PortFailure::Kind::None:
            // Returns before systemError is looked at, so None gives an empty text even with a
            // code set.
            return {};
        case PortFailure::Kind::Missing:
            text = "Port " + name + " nie istnieje.\n";
            text += platform == PortPlatform::Windows
                        ? "Podłącz przejściówkę do komputera i sprawdź w Menedżerze urządzeń "
                          "(Porty (COM i LPT)), jaki numer COM otrzymała."
                        : "Podłącz przejściówkę do komputera i sprawdź jej nazwę poleceniem:\n"
                          "ls /dev/ttyUSB* /dev/ttyACM*";
            break;
        case PortFailure::Kind::NoPermission:
            text = "Brak uprawnień do portu " + name + ".\n" + PermissionCure(failure, platform);
            break;
        case PortFailure::Kind::Held:
            text = HeldDetails(failure, name, platform);
            break;
        case PortFailure::Kind::NotSerial:
            text = name + " nie jest portem szeregowym.\nWybierz inny port.";
            break;
        case PortFailure::Kind::Other:
            text = "Nie można otworzyć portu " + name + ".";
            break;
    }
    // The platform passed in, not the one the program was built for, picks the table, because the
    // same number differs between them: 5 is EIO on Linux but access denied on Windows.
    if (failure.systemError != 0) {
        // The system's own text, often English, only for a code that the
        // table of reasons does not hold.
        const std::string reason = phonebook::SystemReasonText(
            platform == PortPlatform::Windows
                ? storage::ReasonOfWindowsError(static_cast<unsigned long>(failure.systemError))
                : storage::ReasonOfErrno(static_cast<int>(failure.systemError)));
        text += "\n\nKomunikat systemu (błąd " + std::to_string(failure.systemError) +
                "): " + (reason.empty() ? failure.systemMessage : reason);
    }
    return text;
}

}  // namespace device
