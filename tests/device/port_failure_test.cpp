// SPDX-License-Identifier: GPL-3.0-or-later
// Why a port will not open, as the details of the port error box say it:
// the reason for each of the system's error codes, POSIX and Windows alike,
// and the exact texts with their cures.
#include <gtest/gtest.h>

#include <cerrno>

#include "device/port_failure.h"

namespace {

using namespace device;
using Kind = PortFailure::Kind;

// Checks the two mappings apart, since the same number means different things: 5 is EIO on Linux,
// a missing port, but access denied on Windows, a held one.
TEST(PortFailureTest, TheSystemsErrorCodesGiveTheirReasons) {
    // EIO counts as missing because a terminal whose device has gone answers with it. EINVAL and
    // EMFILE say nothing about the port itself and fall to Other.
    const struct {
        int error;
        Kind kind;
    } errnos[] = {
        {ENOENT, Kind::Missing}, {ENODEV, Kind::Missing},      {ENXIO, Kind::Missing},
        {EIO, Kind::Missing},    {EACCES, Kind::NoPermission}, {EPERM, Kind::NoPermission},
        {EBUSY, Kind::Held},     {ENOTTY, Kind::NotSerial},    {EINVAL, Kind::Other},
        {EMFILE, Kind::Other},
    };
    for (const auto& c : errnos) {
        SCOPED_TRACE("errno " + std::to_string(c.error));
        EXPECT_EQ(KindOfErrno(c.error), c.kind);
    }
    // Written as bare numbers so that the table also compiles where the Windows headers do not
    // exist. Access denied is Held here, as Windows gives it for a port that another program has
    // open, while EACCES above is a matter of permission. 1168 stays Other despite its name.
    const struct {
        unsigned long error;
        Kind kind;
    } windows[] = {
        {2, Kind::Missing},   // ERROR_FILE_NOT_FOUND
        {3, Kind::Missing},   // ERROR_PATH_NOT_FOUND
        {5, Kind::Held},      // ERROR_ACCESS_DENIED
        {32, Kind::Held},     // ERROR_SHARING_VIOLATION
        {87, Kind::Other},    // ERROR_INVALID_PARAMETER
        {1168, Kind::Other},  // ERROR_NOT_FOUND
    };
    for (const auto& c : windows) {
        SCOPED_TRACE("Windows error " + std::to_string(c.error));
        EXPECT_EQ(KindOfWindowsError(c.error), c.kind);
    }
}

// Fills in only the reason and the system's answer; the holder, the group and the two group flags
// keep their defaults. An error of 0 with an empty message stands for a failure found without a
// system call's error, and the details then end without the "Komunikat systemu" paragraph.
PortFailure Failure(Kind kind, long error, const char* message) {
    PortFailure failure;
    failure.kind = kind;
    failure.systemError = error;
    failure.systemMessage = message;
    return failure;
}

TEST(PortFailureTest, EachReasonSaysWhatWentWrongAndWhatToDo) {
    // The group flags are left alone, and the text expected below advises joining uucp. So the
    // defaults of PortFailure have to mean a group that can read and write and a port that is no
    // console.
    PortFailure noPermission = Failure(Kind::NoPermission, EACCES, "Permission denied");
    noPermission.group = "uucp";
    // The holder is known but there is no system error, so the expected text closes with the
    // advice. The brltty failure below has both and must show both.
    PortFailure modemManager = Failure(Kind::Held, 0, "");
    modemManager.holder = {812, "ModemManager"};
    PortFailure brltty = Failure(Kind::Held, EBUSY, "Device or resource busy");
    brltty.holder = {97, "brltty"};
    PortFailure otherProgram = Failure(Kind::Held, 0, "");
    otherProgram.holder = {4321, "minicom"};
    // PID 0 and an empty name mean that nobody could be named; the text then leaves out the whole
    // parenthesis instead of showing "PID 0".
    PortFailure lockFileWithoutOwner = Failure(Kind::Held, 0, "");
    lockFileWithoutOwner.holder = {0, ""};

    // `port` is the name the user knows and `path` the device behind it. The path is added in
    // parentheses only if it is given and differs: COM1 with /dev/ttyS0 gives "COM1 (/dev/ttyS0)",
    // while /dev/ttyUSB0 twice, or with an empty path, gives the one name. The platform picks the
    // cure and also the table of error texts: 5 reads as an input and output error on Posix and as
    // missing permission on Windows.
    const struct {
        const char* what;
        PortFailure failure;
        const char* port;
        const char* path;
        PortPlatform platform;
        std::string details;
    } cases[] = {
        {"no such port on Linux", Failure(Kind::Missing, ENOENT, "No such file or directory"),
         "/dev/ttyUSB0", "/dev/ttyUSB0", PortPlatform::Posix,
         "Port /dev/ttyUSB0 nie istnieje.\n"
         "Podłącz przejściówkę do komputera i sprawdź jej nazwę poleceniem:\n"
         "ls /dev/ttyUSB* /dev/ttyACM*\n\n"
         "Komunikat systemu (błąd 2): nie ma takiego pliku ani urządzenia"},
        {"COM1 on Linux, with the device it leads to",
         Failure(Kind::Missing, EIO, "Input/output error"), "COM1", "/dev/ttyS0",
         PortPlatform::Posix,
         "Port COM1 (/dev/ttyS0) nie istnieje.\n"
         "Podłącz przejściówkę do komputera i sprawdź jej nazwę poleceniem:\n"
         "ls /dev/ttyUSB* /dev/ttyACM*\n\n"
         "Komunikat systemu (błąd 5): błąd wejścia-wyjścia (uszkodzony nośnik albo odłączone "
         "urządzenie)"},
        {"no such port on Windows",
         Failure(Kind::Missing, 2, "The system cannot find the file specified."), "COM7",
         "\\\\.\\COM7", PortPlatform::Windows,
         "Port COM7 (\\\\.\\COM7) nie istnieje.\n"
         "Podłącz przejściówkę do komputera i sprawdź w Menedżerze urządzeń (Porty (COM i LPT)), "
         "jaki numer COM otrzymała.\n\n"
         "Komunikat systemu (błąd 2): nie ma takiego pliku ani urządzenia"},
        {"no permission: the device's own group", noPermission, "/dev/ttyUSB0", "/dev/ttyUSB0",
         PortPlatform::Posix,
         "Brak uprawnień do portu /dev/ttyUSB0.\n"
         "Port należy do grupy uucp. Dodaj swoje konto do tej grupy poleceniem:\n"
         "sudo usermod -aG uucp $USER\n"
         "a potem wyloguj się i zaloguj ponownie.\n\n"
         "Komunikat systemu (błąd 13): brak uprawnień"},
        {"ModemManager holds it", modemManager, "/dev/ttyACM0", "", PortPlatform::Posix,
         "Port /dev/ttyACM0 jest używany przez inny program (ModemManager, PID 812).\n"
         "Zamknij ten program i spróbuj ponownie.\n"
         "ModemManager zajmuje przejściówki USB, bo bierze je za modemy. Aby przestał, wpisz:\n"
         "sudo systemctl disable --now ModemManager"},
        {"brltty holds it", brltty, "/dev/ttyUSB0", "/dev/ttyUSB0", PortPlatform::Posix,
         "Port /dev/ttyUSB0 jest używany przez inny program (brltty, PID 97).\n"
         "Zamknij ten program i spróbuj ponownie.\n"
         "brltty (obsługa monitorów brajlowskich) zajmuje przejściówki USB. Jeśli nie używasz "
         "monitora brajlowskiego, wpisz:\n"
         "sudo systemctl mask --now brltty-udev.service\n\n"
         "Komunikat systemu (błąd 16): urządzenie albo plik jest zajęty"},
        {"another program holds it", otherProgram, "COM2", "/dev/COM2", PortPlatform::Posix,
         "Port COM2 (/dev/COM2) jest używany przez inny program (minicom, PID 4321).\n"
         "Zamknij ten program i spróbuj ponownie."},
        {"held, with no one named", lockFileWithoutOwner, "COM1", "/dev/ttyS0", PortPlatform::Posix,
         "Port COM1 (/dev/ttyS0) jest używany przez inny program.\n"
         "Zamknij ten program i spróbuj ponownie."},
        {"held on Windows", Failure(Kind::Held, 5, "Access is denied."), "COM3", "\\\\.\\COM3",
         PortPlatform::Windows,
         "Port COM3 (\\\\.\\COM3) jest używany przez inny program.\n"
         "Zamknij ten program i spróbuj ponownie.\n\n"
         "Komunikat systemu (błąd 5): brak uprawnień"},
        {"not a serial port", Failure(Kind::NotSerial, ENOTTY, "Inappropriate ioctl for device"),
         "/dev/null", "/dev/null", PortPlatform::Posix,
         "/dev/null nie jest portem szeregowym.\nWybierz inny port.\n\n"
         "Komunikat systemu (błąd 25): to nie jest port szeregowy ani terminal"},
        {"line settings refused", Failure(Kind::NotSerial, 0, ""), "COM12", "\\\\.\\COM12",
         PortPlatform::Windows,
         "COM12 (\\\\.\\COM12) nie jest portem szeregowym.\nWybierz inny port."},
        {"any other reason", Failure(Kind::Other, EMFILE, "Too many open files"), "/dev/ttyS4",
         "/dev/ttyS4", PortPlatform::Posix,
         "Nie można otworzyć portu /dev/ttyS4.\n\n"
         "Komunikat systemu (błąd 24): za dużo otwartych plików"},
        // The system's own text only for a code outside the table of reasons.
        {"a reason outside the table", Failure(Kind::Other, EINVAL, "Invalid argument"),
         "/dev/ttyS4", "/dev/ttyS4", PortPlatform::Posix,
         "Nie można otworzyć portu /dev/ttyS4.\n\n"
         "Komunikat systemu (błąd " +
             std::to_string(EINVAL) + "): Invalid argument"},
        {"a reason outside the table on Windows",
         Failure(Kind::Other, 87, "The parameter is incorrect."), "COM9", "\\\\.\\COM9",
         PortPlatform::Windows,
         "Nie można otworzyć portu COM9 (\\\\.\\COM9).\n\n"
         "Komunikat systemu (błąd 87): The parameter is incorrect."},
        {"no failure", Failure(Kind::None, 0, ""), "COM1", "/dev/ttyS0", PortPlatform::Posix, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole text, so the blank line before the system's message and the missing
        // line break at the end count too. Kind::None must give nothing at all.
        EXPECT_EQ(PortFailureDetails(c.failure, c.port, c.path, c.platform), c.details);
    }
}

// The extra advice needs both the exact program name and the Posix platform; each half of the test
// takes one of the two away.
TEST(PortFailureTest, ModemManagerAndBrlttyAreNamedOnlyOnLinux) {
    PortFailure held;
    held.kind = Kind::Held;
    held.holder = {812, "ModemManager"};
    // Windows still names the holder with its PID, but the systemctl command, which does not exist
    // there, must not follow.
    EXPECT_EQ(PortFailureDetails(held, "COM4", "", PortPlatform::Windows),
              "Port COM4 jest używany przez inny program (ModemManager, PID 812).\n"
              "Zamknij ten program i spróbuj ponownie.");
    // One letter too many, and in lower case: a comparison by prefix, even one that ignores case,
    // would wrongly add the ModemManager advice here.
    held.holder = {812, "modemmanagerx"};
    EXPECT_EQ(PortFailureDetails(held, "/dev/ttyACM0", "", PortPlatform::Posix),
              "Port /dev/ttyACM0 jest używany przez inny program (modemmanagerx, PID 812).\n"
              "Zamknij ten program i spróbuj ponownie.");
}

// Joining the port's group is advised only where it gives access: never
// root's group, a group without read and write, or the console.
TEST(PortFailureTest, NoGroupIsAdvisedWhereJoiningItWouldNotHelp) {
    // The common ending of the refusals. It begins with a space because it is joined to "Zapytaj"
    // or, in the console's case, to "albo zapytaj".
    const char* const noGroup =
        " administratora komputera o dostęp do portu. Przejściówce USB dostęp nadaje reguła udev "
        "(przykład: /usr/share/programator/60-programator-com1.rules).";
    // `cure` is compared only as the beginning of the advice, so some rows stop early where
    // another row already checks the rest. An empty group falls back to dialout, and "0", a group
    // known only by its number, is treated and shown as root. The console comes before the other
    // reasons: tty without read and write is refused for its mode in one row, but as the console
    // once that flag is set.
    const struct {
        const char* group;
        bool groupCanReadWrite;
        bool systemConsole;
        std::string cure;
    } cases[] = {
        {"dialout", true, false,
         "Port należy do grupy dialout. Dodaj swoje konto do tej grupy poleceniem:\n"
         "sudo usermod -aG dialout $USER\na potem wyloguj się i zaloguj ponownie."},
        {"", true, false, "Port należy do grupy dialout. Dodaj swoje konto"},
        {"root", true, false,
         "Żadna grupa nie daje dostępu do tego portu: należy on do grupy root.\nZapytaj" +
             std::string(noGroup)},
        {"0", true, false,
         "Żadna grupa nie daje dostępu do tego portu: należy on do grupy root.\nZapytaj"},
        {"tty", false, false,
         "Żadna grupa nie daje dostępu do tego portu: grupa tty nie może go czytać i "
         "zapisywać.\nZapytaj" +
             std::string(noGroup)},
        {"dialout", true, true,
         "Żadna grupa nie daje dostępu do tego portu: to konsola systemu.\nWybierz port, do "
         "którego podłączone jest urządzenie, albo zapytaj" +
             std::string(noGroup)},
        {"tty", false, true, "Żadna grupa nie daje dostępu do tego portu: to konsola systemu."},
    };
    for (const auto& c : cases) {
        // Builds a label from the inputs, for example "tty - console", as the group name alone
        // would not tell the rows apart.
        SCOPED_TRACE(std::string(c.group) + (c.groupCanReadWrite ? " rw" : " -") +
                     (c.systemConsole ? " console" : ""));
        // The system error is left unset; the comparison below looks only at the beginning of the
        // details, so what follows the advice does not matter here.
        PortFailure failure;
        failure.kind = Kind::NoPermission;
        failure.group = c.group;
        failure.groupCanReadWrite = c.groupCanReadWrite;
        failure.systemConsole = c.systemConsole;
        const std::string details =
            PortFailureDetails(failure, "/dev/ttyX", "/dev/ttyX", PortPlatform::Posix);
        // rfind with position 0 can match only at the very start, so this asks whether the details
        // begin with the permission line and the cure; on a failure the full text is printed.
        EXPECT_EQ(details.rfind("Brak uprawnień do portu /dev/ttyX.\n" + c.cure, 0), 0u) << details;
        // The rows that refuse a group are told by their first word. For them the command must not
        // appear anywhere, which also covers the text after a shortened `cure`.
        if (c.cure.rfind("Żadna", 0) == 0) {
            EXPECT_EQ(details.find("usermod"), std::string::npos) << details;
        }
        // Windows has no groups to join.
        EXPECT_EQ(PortFailureDetails(failure, "COM5", "", PortPlatform::Windows),
                  "Brak uprawnień do portu COM5.\n"
                  "Zapytaj administratora komputera o dostęp do portu.");
    }
}

}  // namespace
