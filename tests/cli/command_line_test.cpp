// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's commands as a library: their exit codes, what they
// write, and a run over a recording serial layer, whole and interrupted.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "contacts/export_writers.h"
#include "contacts/import_source.h"
#include "device/device_record.h"
#include "device/port_list.h"
#include "device/port_paths.h"
#include "phonebook/escaped_text.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/export_file.h"
#include "storage/table_copies.h"
#include "support/contact_fixtures.h"
#include "support/recording_serial_layer.h"
#include "support/temporary_directory.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using phonebook::PhoneBookTable;
namespace fs = std::filesystem;

// Runs cli::Run inside the test process and compares its exit code, its two output streams, the
// files it leaves and the bytes handed to a recording serial layer. The tests go through the
// fixture's Run, which builds a cli::Environment from the fixture's members, so a test sets up a
// case by changing a member or writing a file before the call. Files, table copies and recorded
// serial calls last from one Run to the next within a test, while the captured text starts afresh.
// Most expected tables start from SmallTable, whose two filled slots, 0 and 1, leave the other 126
// of the 128 empty.
PhoneBookTable SmallTable() {
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    // Descriptions are held as Windows-1250 bytes, not UTF-8. The literal is split before the d
    // because d is a hex digit: written together, \xF3d would be read as one escape.
    table.SetSlotDescription(1,
                             "\xA3\xF3"
                             "d\x9F");  // Łódź
    table.SetSlotNumber(1, "600100200");
    return table;
}

// Stands in for the system's port list. Find returns a copy of whatever the test last put in
// ports, so the list can be changed between two runs.
class ListedPorts : public device::PortList {
public:
    std::vector<device::ListedPort> Find() override { return ports; }
    std::vector<device::ListedPort> ports;
};

// Holds what one command line run needs. GoogleTest builds a new fixture for each test, so changed
// members, recorded calls and files under m_folder do not pass from one test to another.
class CommandLineTest : public ::testing::Test {
protected:
    // Takes the arguments without the program's name and returns the exit code. Only the two text
    // streams are reset here; m_serial, m_copies and m_standardInputReads keep what earlier runs
    // left, so a second send in one test adds to the same recording.
    int Run(const std::vector<std::string>& arguments) {
        m_out.str("");
        m_err.str("");
        cli::Environment environment{m_out, m_err, m_serial, m_folder.path(), m_copies};
        // With no pause between records a send of 128 positions ends at once, which is also why
        // the progress text expected further down says "około 0 s".
        environment.recordInterval = std::chrono::milliseconds(0);
        environment.interrupted = m_interrupted;
        environment.ports = m_ports;
        environment.errIsTerminal = m_errIsTerminal;
        environment.readStandardInput =
            [this](std::size_t limit,
                   const std::function<bool()>& interrupted) -> std::optional<std::string> {
            // Counted before the interruption is asked about, so a read that gives up still shows
            // that standard input was reached.
            ++m_standardInputReads;
            // An empty optional means the read was interrupted, which differs from an empty
            // string, the result of input with nothing in it.
            if (interrupted()) {
                return std::nullopt;
            }
            // Gives at most one byte more than the limit. For a limit of 100, input of 110 bytes
            // comes back as 101: enough for the caller to see that it is too big without taking it
            // all.
            return m_standardInput.substr(0, limit + 1);
        };
        return cli::Run(arguments, environment);
    }

    TemporaryDirectory m_folder;
    RecordingSerialLayer m_serial;
    // Built from m_folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    storage::TableCopies m_copies{m_folder.File("kopie")};
    std::function<bool()> m_interrupted = [] { return false; };
    // Null unless a test sets it. The plain "ports" case in the table of exit codes runs with null
    // and expects the message that no port was found.
    device::PortList* m_ports = nullptr;
    // Chooses the form of the progress: false gives one line for each position, true gives a
    // single line rewritten with carriage returns.
    bool m_errIsTerminal = false;
    std::string m_standardInput;
    int m_standardInputReads = 0;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

// Goes through the commands in one folder, so the files written first serve all the cases: the
// default data file is valid, zepsuty.dat breaks a limit, and the names starting with nie-ma are
// never created.
TEST_F(CommandLineTest, ExitCodesOfTheCommands) {
    storage::WriteTableFile(SmallTable());
    PhoneBookTable spoilt = SmallTable();
    // A letter in a number breaks the device's limits, yet the table file can still be written.
    // The limits are told by check and stop a send, as the cases for zepsuty.dat expect.
    spoilt.SetSlotNumber(7, "12a");
    storage::WriteTableFile(spoilt, "zepsuty.dat");
    WriteFileBytes("kontakty.vcf", ContactFixture("nokia_2.1_latin2_cp1250.vcf"));
    WriteFileBytes("obrazek.csv", ContactFixture("broken_picture.csv"));
    const struct {
        std::vector<std::string> arguments;
        int code;
        // Looked for as a substring, so a case pins down only this piece of the text and not the
        // whole stream.
        const char* out;  // a part of what goes to the standard output
        const char* err;  // and to the error output
    } cases[] = {
        {{}, cli::WrongUsage, "", "Użycie: programator-cli POLECENIE"},
        {{"--help"}, cli::Success, "Użycie: programator-cli POLECENIE", ""},
        {{"-h"}, cli::Success, "Kody wyjścia:\n  0    powodzenie\n", ""},
        {{"--version"}, cli::Success, "programator-cli 2.0", ""},
        {{"zrób"}, cli::WrongUsage, "", "nieznane polecenie „zrób”"},
        {{"check"}, cli::Success, "Wszystkie pozycje mieszczą się", ""},
        {{"check", "zepsuty.dat"},
         cli::Failure,
         "Poza ograniczeniami urządzenia: 1 pozycja ze 128",
         "Nr telefonu na pozycji 7 musi być liczbą"},
        {{"check", "nie-ma.dat"}, cli::FileError, "", "programator-cli: nie ma pliku nie-ma.dat\n"},
        {{"check", "a", "b"}, cli::WrongUsage, "", "za dużo plików: b"},
        {{"check", "--port", "COM1"}, cli::WrongUsage, "", "nieznana opcja --port"},
        {{"send"}, cli::WrongUsage, "", "send wymaga opcji --port NAZWA"},
        {{"send", "--port"}, cli::WrongUsage, "", "opcja --port wymaga wartości"},
        {{"send", "--port", "COM1", "zepsuty.dat"},
         cli::Failure,
         "",
         "Nr telefonu na pozycji 7 musi być liczbą"},
        {{"send", "--port", "COM1", "nie-ma.dat"}, cli::FileError, "", "nie ma pliku nie-ma.dat"},
        {{"import"}, cli::WrongUsage, "", "brak pliku kontaktów"},
        {{"import", "kontakty.vcf", "--from", "128"}, cli::WrongUsage, "", "z zakresu 0-127"},
        {{"import", "kontakty.vcf", "--from", "1", "--replace"},
         cli::WrongUsage,
         "",
         "wykluczają się"},
        {{"import", "kontakty.vcf", "--columns", "1"}, cli::WrongUsage, "", "--columns"},
        {{"import", "obrazek.csv", "--into", "nowy.dat"},
         cli::FileError,
         "",
         "To nie jest plik kontaktów"},
        {{"import", "nie-ma.vcf", "--into", "nowy.dat"},
         cli::FileError,
         "",
         "programator-cli: nie ma pliku nie-ma.vcf\n"},
        {{"export"},
         cli::WrongUsage,
         "",
         "podaj jedno z --csv PLIK, --vcard PLIK, --xlsx PLIK albo --dat PLIK"},
        {{"export", "--csv", "a.csv", "--vcard", "a.vcf"}, cli::WrongUsage, "", "podaj jedno"},
        {{"export", "--vcard", "a.vcf", "--all"},
         cli::WrongUsage,
         "",
         "--all dotyczy tylko --csv i --xlsx"},
        {{"export", "nie-ma.dat", "--csv", "a.csv"}, cli::FileError, "", "nie ma pliku nie-ma.dat"},
        {{"export", "--csv", "brak-folderu/a.csv"},
         cli::FileError,
         "",
         "programator-cli: nie ma folderu brak-folderu dla pliku a.csv\n"},
        {{"ports"}, cli::Failure, "", "Nie znaleziono żadnego portu szeregowego\n"},
        {{"ports", "COM1"}, cli::WrongUsage, "", "ports nie przyjmuje argumentów"},
    };
    // The cases run in order and share the fixture's state; the trace joins the arguments so that
    // a failure names the command line that caused it.
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.arguments) {
            line += word + " ";
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(c.arguments), c.code);
        EXPECT_NE(m_out.str().find(c.out), std::string::npos) << m_out.str();
        EXPECT_NE(m_err.str().find(c.err), std::string::npos) << m_err.str();
    }
    // No run went as far as the port.
    EXPECT_TRUE(m_serial.calls.empty());
    // Two cases import into this name and fail, one on a broken source and one on a missing
    // source. Neither may leave a target file behind.
    EXPECT_FALSE(fs::exists("nowy.dat"));
}

TEST_F(CommandLineTest, PortsListsTheSystemsPortsUsbAdaptersFirst) {
    ListedPorts list;
    // The fixture keeps only a pointer, so list has to outlive the runs below. It does, as both
    // end with this test.
    m_ports = &list;
    EXPECT_EQ(Run({"ports"}), cli::Failure);
    EXPECT_EQ(m_err.str(), "Nie znaleziono żadnego portu szeregowego\n");
    // Given in an order that is neither the expected one nor sorted. The USB adapter COM7 must
    // come first, then COM2 before COM10, which a plain comparison of the text would turn round.
    list.ports = {{"COM10", "", "", false},
                  {"COM2", "Port komunikacyjny", "", false},
                  {"COM7", "USB-SERIAL CH340", "USB\\VID_1A86", true}};
    EXPECT_EQ(Run({"ports"}), cli::Success);
    // The hardware identifier gets an indented line of its own where there is one, and a port
    // without a description is printed as its bare name, with no dash.
    EXPECT_EQ(m_out.str(),
              "COM7 — USB-SERIAL CH340\n    USB\\VID_1A86\n"
              "COM2 — Port komunikacyjny\n"
              "COM10\n");
    // Names as a system may hold them, never sent raw to the terminal.
    list.ports = {{"COM\x1b[2J4", "Port\rzły\x07", "", false}};
    EXPECT_EQ(Run({"ports"}), cli::Success);
    // Control characters come out as visible escapes (\e, \r, \x07) while the Polish letter stays
    // as it is: escaping must not touch ordinary UTF-8 text.
    EXPECT_EQ(m_out.str(), "COM\\e[2J4 — Port\\rzły\\x07\n");
}

TEST_F(CommandLineTest, ImportStoresTheRowsSavesAndKeepsACopyOfTheOldFile) {
    storage::WriteTableFile(SmallTable());
    // Taken before the import so that the copy kept by the run can be compared byte for byte with
    // the file it replaced.
    const std::string before = ReadFileBytes(storage::DataFileName);
    WriteFileBytes("kontakty.csv", ContactFixture("spreadsheet_pl_cp1250.csv"));
    // One row has an extension and stays out: the exit code says so.
    EXPECT_EQ(Run({"import", "kontakty.csv", "--from", "10"}), cli::Failure);
    // Tab-separated position, description, number and any notes. The row left out uses up no
    // position, so the four stored rows fill 10 to 13 without a gap. The second description is cut
    // to exactly 16 characters, counted as letters and not as UTF-8 bytes.
    EXPECT_EQ(m_out.str(),
              "10\tŁukasz Żółć\t600123456\n"
              "11\tGęślą jaźń; sąsi\t221112233\t(opis skrócony do 16 znaków, zmieniony numer "
              "kierunkowy)\n"
              "12\tPogotowie\t999\n"
              "13\tCiocia Jadzia z\t341234567\t(opis skrócony do 16 znaków)\n");
    EXPECT_NE(m_err.str().find("pominięto: Biuro 22 555 11 00 wew. 12: numer z numerem "
                               "wewnętrznym"),
              std::string::npos);
    PhoneBookTable table;
    storage::LoadTable(table);
    // The same name that was printed as UTF-8 is stored in the table as Windows-1250.
    EXPECT_EQ(table.GetSlotDescription(10), "\xA3ukasz \xAF\xF3\xB3\xE6");
    // Without --replace the slots outside the imported range keep their contents.
    EXPECT_EQ(table.GetSlotDescription(0), "Dom");
    const auto copies = m_copies.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFileBytes(copies[0].path), before);

    // The whole table replaced by the phone's cards: every row goes in.
    WriteFileBytes("telefon.vcf", ContactFixture("nokia_2.1_latin2_cp1250.vcf"));
    // Here --into names a target that does not exist yet, and --replace starts at position 0. The
    // exit code is Success because no contact was left out.
    EXPECT_EQ(Run({"import", "telefon.vcf", "--replace", "--into", "inny.dat"}), cli::Success);
    storage::LoadTable(table, "inny.dat");
    // Split before "ecka" for the same reason as in SmallTable: e and c would be taken as part of
    // the hex escape.
    EXPECT_EQ(table.GetSlotDescription(0),
              "Ja\x9C Ma\xB3"
              "ecka");
    EXPECT_EQ(table.GetSlotNumber(2), "609876543");
    // The cards fill slots 0 to 2, so the first slot after them is empty.
    EXPECT_EQ(table.GetSlotDescription(3), "");

    // Columns the user picks in a file the import does not know.
    WriteFileBytes("lista.csv", "kto;uwagi;gdzie\r\nAnna;x;600100200\r\n");
    // Columns are counted from 1, the description's first and the number's second: "1,3" takes kto
    // and gdzie and passes over uwagi. The header row does not become a contact, as slot 0 holds
    // Anna.
    EXPECT_EQ(Run({"import", "lista.csv", "--into", "lista.dat", "--columns", "1,3"}),
              cli::Success);
    storage::LoadTable(table, "lista.dat");
    EXPECT_EQ(table.GetSlotDescription(0), "Anna");
    EXPECT_EQ(table.GetSlotNumber(0), "600100200");

    // A file that cannot be written: no row is told as stored.
    EXPECT_EQ(Run({"import", "lista.csv", "--into", "brak/lista.dat", "--columns", "1,3"}),
              cli::FileError);
    // The rows may be printed only once the file is saved; printed earlier, they would stand here
    // although the save failed.
    EXPECT_EQ(m_out.str(), "");
    EXPECT_NE(m_err.str().find("nie ma folderu brak"), std::string::npos) << m_err.str();
}

TEST_F(CommandLineTest, AReplaceThatWouldStoreNothingLeavesTheDataFileAsItWas) {
    // As the preview's "Importuj", which stays disabled: a whole table
    // replaced by no contact at all would only empty it.
    storage::WriteTableFile(SmallTable());
    const std::string before = ReadFileBytes(storage::DataFileName);
    WriteFileBytes("biuro.vcf",
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Biuro\r\nTEL:22 555 11 00 wew. 12\r\n"
                   "END:VCARD\r\n");
    // The only number has an extension and is left out, so nothing remains to store. --replace
    // must then give up before writing, or the two filled slots would be lost.
    EXPECT_EQ(Run({"import", "biuro.vcf", "--replace"}), cli::Failure);
    EXPECT_NE(m_err.str().find("Nie zapisano niczego"), std::string::npos) << m_err.str();
    EXPECT_EQ(ReadFileBytes(storage::DataFileName), before);
}

TEST_F(CommandLineTest, ExportWritesTheFilesAsTheWindowDoes) {
    storage::WriteTableFile(SmallTable());
    // The expected bytes come from the same formatter functions called directly, so the test ties
    // the command to them and leaves the format itself alone. The formatter's flag follows --all.
    EXPECT_EQ(Run({"export", "--csv", "tabela.csv"}), cli::Success);
    EXPECT_EQ(ReadFileBytes("tabela.csv"), contacts::FormatCsvExport(SmallTable(), false));
    // An option's value may also be joined to it with an equals sign.
    EXPECT_EQ(Run({"export", "--csv=wszystkie.csv", "--all"}), cli::Success);
    EXPECT_EQ(ReadFileBytes("wszystkie.csv"), contacts::FormatCsvExport(SmallTable(), true));
    EXPECT_EQ(Run({"export", storage::DataFileName, "--vcard", "tabela.vcf"}), cli::Success);
    EXPECT_EQ(ReadFileBytes("tabela.vcf"), contacts::FormatVCardExport(SmallTable()));
}

TEST_F(CommandLineTest, AnExportNeverWritesOverTheDataFileItReads) {
    storage::WriteTableFile(SmallTable());
    // The folder has to exist for sub/../dane.dat to lead back to the data file on systems that
    // resolve each part of a path.
    std::filesystem::create_directory("sub");
    const std::string before = ReadFileBytes(storage::DataFileName);
    // Four spellings of one file: the plain name, a ./ prefix, the full path and a detour through
    // a folder. Comparing the names as text would miss the last three, so the command has to tell
    // which file a path leads to.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export", "--csv", storage::DataFileName},
          std::vector<std::string>{"export", "--vcard", "./dane.dat"},
          std::vector<std::string>{"export", m_folder.File("dane.dat"), "--csv=dane.dat"},
          std::vector<std::string>{"export", "--csv", "sub/../dane.dat"}}) {
        EXPECT_EQ(Run(arguments), cli::WrongUsage) << arguments[2];
        EXPECT_NE(m_err.str().find("dane.dat"), std::string::npos) << m_err.str();
        EXPECT_EQ(ReadFileBytes(storage::DataFileName), before) << arguments[2];
    }
}

#ifndef _WIN32
TEST_F(CommandLineTest, AnExportIntoAPipeIsRefusedWithTheWindowsReason) {
    storage::WriteTableFile(SmallTable());
    // The pipe has no reader, and opening such a pipe for writing normally blocks. The refusal
    // must come before the open, or the test would hang.
    ASSERT_EQ(::mkfifo("potok.csv", 0600), 0);
    EXPECT_EQ(Run({"export", "--csv", "potok.csv"}), cli::FileError);
    EXPECT_EQ(m_err.str(), "programator-cli: nie można zapisać pliku potok.csv: " +
                               storage::ExportRefusalReason(storage::ExportRefusal::Pipe) + "\n");
}
#endif

TEST_F(CommandLineTest, SendRunsTheWholeTableOutAndKeepsWhatWentOut) {
    storage::WriteTableFile(SmallTable());
    EXPECT_EQ(Run({"send", "--port", "COM2"}), cli::Success);
    EXPECT_EQ(m_serial.calls.front().path, device::PortPath(m_folder.path(), "COM2"));
    // The stream covers the whole table and not just the two filled slots: the progress checked
    // below runs on to position 127.
    EXPECT_EQ(m_serial.Written(), device::RecordStream(SmallTable()));
    // The port must be given back once the run has ended, here after a success and in a later test
    // after an interruption.
    EXPECT_EQ(m_serial.HeldPorts(), 0);
    const std::string err = m_err.str();
    EXPECT_NE(err.find("Wysłano pozycję 0\nWysłano pozycję 1\n"), std::string::npos);
    EXPECT_NE(err.find("Wysłano pozycję 127\nKoniec zapisywania pamięci\n"), std::string::npos);
    const auto copies = m_copies.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].kind, storage::CopyKind::Sent);
    // The copy is a complete table file holding what was sent, so it has the same form as a data
    // file.
    EXPECT_EQ(ReadFileBytes(copies[0].path), storage::FormatTableFile(SmallTable()));
}

TEST_F(CommandLineTest, SendFailsWhenThePortFailsOrARecordDoesNotGoOut) {
    storage::WriteTableFile(SmallTable());
    m_serial.failOpen = true;
    // A port that does not open has an exit code of its own, PortFailure; a failure once records
    // are going out gives Failure.
    EXPECT_EQ(Run({"send", "--port", "COM1"}), cli::PortFailure);
    EXPECT_NE(m_err.str().find("programator-cli: błąd: Niewłaściwa nazwa portu"),
              std::string::npos);
    m_serial.failOpen = false;
    // A record goes out in three writes, so positions 0, 1 and 2 take writes 1 to 9 and write 10
    // belongs to position 3. The last position reported is therefore 2.
    m_serial.failWriteFrom = 10;  // the fourth record's first field
    EXPECT_EQ(Run({"send", "--port", "COM1"}), cli::Failure);
    EXPECT_NE(m_err.str().find("Wysłano pozycję 2\nprogramator-cli: błąd: "), std::string::npos)
        << m_err.str();
    EXPECT_EQ(m_err.str().find("Koniec zapisywania pamięci"), std::string::npos);
    m_serial.failWriteFrom = 0;
    m_serial.failDrain = true;  // the last record stays in the port's queue
    // All the writes succeed here and only the drain fails. The run must still count as failed,
    // since bytes left in the queue have not reached the device.
    EXPECT_EQ(Run({"send", "--port", "COM1"}), cli::Failure);
    // None of the three failed runs keeps a copy, not even the second, which had already sent
    // three records.
    EXPECT_TRUE(m_copies.List().empty());
}

TEST_F(CommandLineTest, AnInterruptedRunStopsAndKeepsTheLastPositionSent) {
    storage::WriteTableFile(SmallTable());
    int asked = 0;
    // Answers false three times and true from the fourth time on. The send asks once before each
    // record, so positions 0, 1 and 2 go out and position 3 does not.
    m_interrupted = [&asked] { return ++asked > 3; };
    EXPECT_EQ(Run({"send", "--port", "COM1"}), cli::Interrupted);
    // A record is 33 bytes, so three whole records make 99. The run stops between records and
    // never inside one.
    EXPECT_EQ(m_serial.Written(), device::RecordStream(SmallTable()).substr(0, 3 * 33));
    EXPECT_EQ(m_serial.HeldPorts(), 0);
    EXPECT_NE(m_err.str().find("Programowanie przerwane po pozycji 2"), std::string::npos);
    const auto copies = m_copies.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].kind, storage::CopyKind::Interrupted);
    // Zero-based: three records sent means the last position is 2, the same number as in the
    // message.
    EXPECT_EQ(copies[0].lastPosition, 2);
}

// Help wins over the command's other demands: send -h works without the port that send needs, and
// export x.dat -h does not look for the file, which is never created.
TEST_F(CommandLineTest, EachCommandHasItsOwnHelp) {
    const struct {
        std::vector<std::string> arguments;
        const char* usage;
    } cases[] = {
        {{"check", "--help"}, "  check [PLIK | -]\n"},
        {{"send", "-h"}, "  send --port NAZWA [--quiet] [PLIK]\n"},
        {{"send", "--port", "COM1", "--help"}, "  send --port NAZWA"},
        {{"import", "--help"}, "  import PLIK | - [--into DANE]"},
        {{"export", "x.dat", "-h"}, "  export [PLIK] --csv WYJŚCIE"},
        {{"ports", "--help"}, "  ports\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(Run(c.arguments), cli::Success);
        // Searching backwards from index 0 can match only at the start, so this checks that the
        // output begins with the usage text.
        EXPECT_EQ(m_out.str().rfind(std::string("Użycie:\n") + c.usage, 0), 0u) << m_out.str();
        EXPECT_NE(m_out.str().find("Kody wyjścia:"), std::string::npos);
        // One command's help, not every command's.
        EXPECT_EQ(m_out.str().find("Polecenia:"), std::string::npos);
        EXPECT_EQ(m_err.str(), "");
    }
    EXPECT_TRUE(m_serial.calls.empty());
}

TEST_F(CommandLineTest, CheckTellsEverySlotBeyondTheLimitsOnTheErrorStream) {
    PhoneBookTable table = SmallTable();
    // One slot for each kind of fault: a number with a letter, a description over 16 characters
    // and a number of 17 digits. They are told in order of position.
    table.SetSlotNumber(7, "12a");
    table.SetSlotDescription(30, "Opis dłuższy niż szesnaście");
    table.SetSlotNumber(127, "12345678901234567");
    storage::WriteTableFile(table, "zepsuty.dat");
    EXPECT_EQ(Run({"check", "zepsuty.dat"}), cli::Failure);
    EXPECT_EQ(m_err.str(),
              "Nr telefonu na pozycji 7 musi być liczbą\n"
              "Opis numeru na pozycji 30 ma więcej niż 16 znaków\n"
              "Nr telefonu na pozycji 127 ma więcej niż 16 cyfr\n");
    // Filled slots are 0, 1, 7, 30 and 127, which makes five: a slot counts once it has either a
    // description or a number. The summary goes to the standard output, the details to the error
    // stream.
    EXPECT_EQ(m_out.str(), "Poza ograniczeniami urządzenia: 3 pozycje ze 128 (wypełnionych: 5)\n");
}

// Neither checked nor sent: a run from an empty file or a pipe would empty
// every slot of the device.
TEST_F(CommandLineTest, CheckOrSendOfAFileThatHoldsNoTableIsAFileError) {
    WriteFileBytes("pusty.dat", "");
    std::filesystem::create_directory("folder");
    // Each file comes with its exact message, as the reason differs: empty, a folder, a pipe or a
    // device.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"pusty.dat", "programator-cli: plik pusty.dat jest pusty\n"},
        {"folder", "programator-cli: folder jest folderem, a nie plikiem\n"},
    };
#ifndef _WIN32
    // A pipe that nobody writes would read as an empty table; never waited on.
    ASSERT_EQ(::mkfifo("potok", 0600), 0);
    cases.emplace_back("potok", "programator-cli: potok to potok (FIFO), a nie plik danych\n");
    cases.emplace_back("/dev/null",
                       "programator-cli: /dev/null to urządzenie, a nie plik danych\n");
#else
    cases.emplace_back("NUL", "programator-cli: NUL to urządzenie, a nie plik danych\n");
#endif
    // Each file goes through both commands, which must refuse it in the same words. The recorded
    // calls add up over the loop, so a port opened in one round would also fail the checks of the
    // rounds after it.
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Run({"check", file}), cli::FileError);
        EXPECT_EQ(m_err.str(), message);
        EXPECT_EQ(m_out.str(), "");
        EXPECT_EQ(Run({"send", "--port", "COM1", file}), cli::FileError);
        EXPECT_EQ(m_err.str(), message);
        EXPECT_TRUE(m_serial.calls.empty()) << "the port was opened";
        EXPECT_EQ(m_serial.Written(), "");
    }
}

TEST_F(CommandLineTest, ADashIsTheStandardInputOfCheckAndImportAndTheOutputOfExport) {
    m_standardInput = storage::FormatTableFile(SmallTable());
    EXPECT_EQ(Run({"check", "-"}), cli::Success);
    EXPECT_EQ(m_out.str(),
              "Wszystkie pozycje mieszczą się w ograniczeniach urządzenia (wypełnionych: 2 ze "
              "128)\n");
    // The first dash is the table to read, the second the file to write. The output must be the
    // export alone, since any status text mixed into it would spoil the CSV.
    EXPECT_EQ(Run({"export", "-", "--csv", "-"}), cli::Success);
    EXPECT_EQ(m_out.str(), contacts::FormatCsvExport(SmallTable(), false));
    storage::WriteTableFile(SmallTable());
    EXPECT_EQ(Run({"export", "--vcard", "-"}), cli::Success);
    EXPECT_EQ(m_out.str(), contacts::FormatVCardExport(SmallTable()));
    // The dash must not be taken as an ordinary file name.
    EXPECT_FALSE(std::filesystem::exists("-"));

    m_standardInput = ContactFixture("nokia_2.1_latin2_cp1250.vcf");
    EXPECT_EQ(Run({"import", "-", "--into", "nowy.dat", "--replace"}), cli::Success);
    PhoneBookTable table;
    storage::LoadTable(table, "nowy.dat");
    EXPECT_EQ(table.GetSlotNumber(2), "609876543");

    // Bounded as a file is.
    m_standardInput = std::string(storage::MaxTableFileBytes + 10, 'a');
    EXPECT_EQ(Run({"check", "-"}), cli::FileError);
    EXPECT_NE(m_err.str().find("jest za duży na tabelę"), std::string::npos) << m_err.str();
    m_standardInput = std::string(contacts::MaxImportFileSize + 10, 'a');
    EXPECT_EQ(Run({"import", "-", "--into", "inny.dat"}), cli::FileError);
    EXPECT_NE(m_err.str().find("standardowe wejście: Plik jest za duży"), std::string::npos)
        << m_err.str();
    m_standardInput.clear();
    EXPECT_EQ(Run({"check", "-"}), cli::FileError);
    EXPECT_EQ(m_err.str(), "programator-cli: standardowe wejście jest puste\n");
    // The import refused for its size must not have created its target.
    EXPECT_FALSE(std::filesystem::exists("inny.dat"));
}

TEST_F(CommandLineTest, ColumnsBeyondTheFilesColumnsAreRefusedBeforeTheTableIsTouched) {
    WriteFileBytes("lista.csv", "kto;uwagi;gdzie\r\nAnna;x;600100200\r\n");
    // The file has three columns. Column 4 is tried in either place, so both numbers are checked,
    // and 9,9 puts both out of range.
    for (const char* columns : {"1,4", "4,1", "9,9"}) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(Run({"import", "lista.csv", "--columns", columns}), cli::WrongUsage);
        EXPECT_NE(m_err.str().find(std::string("--columns ") + columns +
                                   ": kolumn w pliku lista.csv jest 3"),
                  std::string::npos)
            << m_err.str();
        // No data file was written beforehand, so its absence shows that the refused command did
        // not create one.
        EXPECT_FALSE(std::filesystem::exists(storage::DataFileName));
    }
    // The same file passes with columns it has, and the import works without an existing data
    // file.
    EXPECT_EQ(Run({"import", "lista.csv", "--columns", "1,3"}), cli::Success);
}

// Polish has three forms to choose from: 1 pozycja, 4 pozycje and, in the test after this one, 5
// pozycji. The same goes for contacts and numbers.
TEST_F(CommandLineTest, TheImportCountsSlotsContactsAndNumbersInPolish) {
    WriteFileBytes("jeden.vcf",
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:600100200\r\nEND:VCARD\r\n");
    EXPECT_EQ(Run({"import", "jeden.vcf", "--into", "a.dat"}), cli::Success);
    EXPECT_NE(m_err.str().find("Zapisano a.dat: 1 pozycja (w pliku kontaktów 1 kontakt, 1 numer)"),
              std::string::npos)
        << m_err.str();
    // Two contacts, one with three numbers, one with one.
    WriteFileBytes("dwa.vcf",
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL;TYPE=CELL:600100200\r\n"
                   "TEL;TYPE=HOME:221234567\r\nTEL;TYPE=WORK:227654321\r\nEND:VCARD\r\n"
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan\r\nTEL:600300400\r\nEND:VCARD\r\n");
    EXPECT_EQ(Run({"import", "dwa.vcf", "--into", "b.dat"}), cli::Success);
    // Each number takes a slot of its own: three from the first contact and one from the second
    // make four positions out of two contacts.
    EXPECT_NE(
        m_err.str().find("Zapisano b.dat: 4 pozycje (w pliku kontaktów 2 kontakty, 4 numery)"),
        std::string::npos)
        << m_err.str();
}

TEST_F(CommandLineTest, EveryContactLeftOutOfTheImportIsNamedWithItsReason) {
    WriteFileBytes("ksiazka.csv", ContactFixture("thunderbird_pl_cp1250.csv"));
    // The extension keeps one contact out whole: the exit code says so.
    EXPECT_EQ(Run({"import", "ksiazka.csv", "--into", "t.dat"}), cli::Failure);
    // Slots 1 to 3 are three numbers of one contact, told apart by endings that survive the cut to
    // 16 characters.
    EXPECT_EQ(m_out.str(),
              "0\tM. Wójcik\t512345678\t(opis skrócony do 16 znaków, zmieniony numer "
              "kierunkowy)\n"
              "1\tDąbrowski służb.\t226201122\t(opis skrócony do 16 znaków)\n"
              "2\tDąbrowski faks\t226201123\t(opis skrócony do 16 znaków)\n"
              "3\tDąbrowski kom.\t601234567\t(opis skrócony do 16 znaków)\n"
              "4\tHurtownia Łąka\t0801100200\n");
    EXPECT_NE(m_err.str().find("pominięto: Zdzisław Kaczmarek 58 555 12 34 wew. 12: numer z "
                               "numerem wewnętrznym\n"),
              std::string::npos)
        << m_err.str();
    // Four contacts hold 1, 3, 1 and 1 numbers, six in all. The one with the extension drops out,
    // leaving five positions, and as it was that contact's only number the contact counts as left
    // out whole.
    EXPECT_NE(m_err.str().find("Zapisano t.dat: 5 pozycji (w pliku kontaktów 4 kontakty, "
                               "6 numerów; pominięto w całości 1 kontakt)"),
              std::string::npos)
        << m_err.str();
}

TEST_F(CommandLineTest, TheSpreadsheetExportIsTheTableThatTheImportReadsBack) {
    storage::WriteTableFile(SmallTable());
    EXPECT_EQ(Run({"export", "--xlsx", "tabela.xlsx"}), cli::Success);
    PhoneBookTable table;
    storage::LoadTable(table);
    // Comparing bytes works only while the writer gives the same output for the same table, so
    // nothing that changes from run to run may get into the file.
    EXPECT_EQ(ReadFileBytes("tabela.xlsx"), contacts::FormatXlsxExport(table, false));
    EXPECT_EQ(Run({"import", "tabela.xlsx", "--into", "kopia.dat", "--replace"}), cli::Success);
    // The round trip through the spreadsheet must give back the same table file, Polish letters
    // included.
    EXPECT_EQ(ReadFileBytes("kopia.dat"), ReadFileBytes(storage::DataFileName));
}

TEST_F(CommandLineTest, ATableFileIsWrittenAsAnotherFileAndImportedBackWhole) {
    storage::WriteTableFile(SmallTable());
    EXPECT_EQ(Run({"export", "--dat", "pendrive.dat"}), cli::Success);
    EXPECT_EQ(ReadFileBytes("pendrive.dat"), ReadFileBytes(storage::DataFileName));
    // Never over the data file it was made from.
    EXPECT_EQ(Run({"export", "--dat", storage::DataFileName}), cli::WrongUsage);
    // Read back as a table: every slot at its own position.
    EXPECT_EQ(Run({"import", "pendrive.dat", "--into", "drugi.dat", "--replace"}), cli::Success);
    EXPECT_EQ(ReadFileBytes("drugi.dat"), ReadFileBytes(storage::DataFileName));
    const contacts::ImportSource source = contacts::ReadImportFile("pendrive.dat");
    // The format is recognised from the file itself, which is how the import knows to keep the
    // slots in their places.
    EXPECT_EQ(source.format, contacts::SourceFormat::TableFile);
    // A file one line short is no table, nor any contacts file.
    const std::string bytes = ReadFileBytes("pendrive.dat");
    EXPECT_THROW(contacts::ReadImportBytes(bytes.substr(0, bytes.size() - 2)),
                 contacts::ImportError);
}

TEST_F(CommandLineTest, ComNamesAreTakenInAnyCase) {
    storage::WriteTableFile(SmallTable());
    EXPECT_EQ(Run({"send", "--port", "com2"}), cli::Success) << m_err.str();
    // The name is put into capitals before the path is built, so com2 and COM2 open the same port.
    EXPECT_EQ(m_serial.calls.front().path, device::PortPath(m_folder.path(), "COM2"));
}

TEST_F(CommandLineTest, APortNameWithControlCharactersIsShownEscaped) {
    storage::WriteTableFile(SmallTable());
    const std::string name = "zły\nport\x1b[2J";
    EXPECT_EQ(Run({"send", "--port", name}), cli::Success);
    // The path is built from the name as given; only the text shown to the user is escaped.
    // Escaping it earlier would open a different port.
    EXPECT_EQ(m_serial.calls.front().path, device::PortPath(m_folder.path(), name));
    EXPECT_NE(m_err.str().find("Programowanie przez port zły\\nport\\e[2J: "), std::string::npos)
        << m_err.str();
    m_serial.failOpen = true;
    EXPECT_EQ(Run({"send", "--port", name}), cli::PortFailure);
    EXPECT_NE(m_err.str().find("programator-cli: błąd: "), std::string::npos);
    for (const std::string& err : {m_err.str()}) {
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << phonebook::EscapedText(err);
        // One line, its own end alone.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << phonebook::EscapedText(err);
    }
}

TEST_F(CommandLineTest, SendShowsItsProgressAsTheErrorStreamTakesIt) {
    storage::WriteTableFile(SmallTable());
    EXPECT_EQ(Run({"send", "--port", "COM1", "--quiet"}), cli::Success);
    // Quiet drops the port line, the progress and the closing status, but the records still go
    // out.
    EXPECT_EQ(m_err.str(), "");
    EXPECT_EQ(m_serial.Written(), device::RecordStream(SmallTable()));

    m_serial.failWriteFrom = 10;
    EXPECT_EQ(Run({"send", "--quiet", "--port", "COM1"}), cli::Failure);
    // Even with --quiet the error is told, and as nothing comes before it the stream has to begin
    // with it.
    EXPECT_EQ(m_err.str().rfind("programator-cli: błąd: ", 0), 0u) << m_err.str();
    m_serial.failWriteFrom = 0;

    // On a terminal: one line that rewrites itself, ended before the end's
    // status.
    m_errIsTerminal = true;
    EXPECT_EQ(Run({"send", "--port", "COM1"}), cli::Success);
    const std::string err = m_err.str();
    // Each update starts with a carriage return, so it writes over the one before. The position
    // counts from 0 and the number in brackets from 1: position 0 is 1 of 128.
    EXPECT_NE(
        err.find(": 128 pozycji, około 0 s\n\rWysłano pozycję 0 (1 ze 128)\rWysłano pozycję 1 "
                 "(2 ze 128)\r"),
        std::string::npos)
        << phonebook::EscapedText(err);
    // The line is ended only after the last position, or the closing status would be written onto
    // it.
    EXPECT_NE(err.find("\rWysłano pozycję 127 (128 ze 128)\nKoniec zapisywania pamięci\n"),
              std::string::npos)
        << phonebook::EscapedText(err);
    EXPECT_EQ(err.find("Wysłano pozycję 0\n"), std::string::npos);
}

TEST_F(CommandLineTest, AnErrorOnATerminalStartsALineOfItsOwn) {
    storage::WriteTableFile(SmallTable());
    m_errIsTerminal = true;
    m_serial.failWriteFrom = 10;  // the fourth record's first field
    EXPECT_EQ(Run({"send", "--port", "COM1"}), cli::Failure);
    // The progress line is still open when the write fails, so a line end must come first; without
    // it the error would run on after "(3 ze 128)".
    EXPECT_NE(m_err.str().find("\rWysłano pozycję 2 (3 ze 128)\nprogramator-cli: błąd: "),
              std::string::npos)
        << phonebook::EscapedText(m_err.str());
}

// Whatever step a Ctrl+C comes at, the files are as they were unless the
// write had already ended, and the exit code says so.
TEST_F(CommandLineTest, AnInterruptionEndsEveryCommandWithNothingWrittenOrAfterTheWrite) {
    storage::WriteTableFile(SmallTable());
    const std::string before = ReadFileBytes(storage::DataFileName);
    WriteFileBytes("kontakty.vcf", ContactFixture("nokia_2.1_latin2_cp1250.vcf"));
    const struct {
        std::vector<std::string> arguments;
        // Null where the command writes no file, either because it only checks or because its
        // output goes to the standard output.
        const char* written;  // the file the command writes
    } cases[] = {
        {{"import", "kontakty.vcf"}, storage::DataFileName},
        {{"import", "-"}, storage::DataFileName},
        {{"export", "--csv", "tabela.csv"}, "tabela.csv"},
        {{"export", "--vcard", "-"}, nullptr},
        {{"check"}, nullptr},
        {{"check", "-"}, nullptr},
    };
    m_standardInput = ContactFixture("nokia_2.1_latin2_cp1250.vcf");
    for (const auto& c : cases) {
        // Tries an interruption at each point where the command asks: at the first question, then
        // the second and so on, until a run ends without being interrupted. No count of the
        // questions has to be kept here.
        for (int asks = 0;; ++asks) {
            SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back() + ", asked " +
                         std::to_string(asks) + " times");
            // Put back for each round, as a round interrupted after the write has already changed
            // the data file or left a CSV behind.
            storage::WriteTableFile(SmallTable());
            std::filesystem::remove("tabela.csv");
            int asked = 0;
            // Says no the first asks times and yes from then on. With asks at 2 the answers are
            // no, no, yes, yes, so an interruption once given is not taken back.
            m_interrupted = [&asked, asks] { return asked++ >= asks; };
            const int code = Run(c.arguments);
            // For export the closing dash is the output, so only import and check are expected to
            // read standard input. The counter runs on over the whole test.
            if (c.arguments.back() == "-" && c.arguments.front() != "export") {
                EXPECT_GE(m_standardInputReads, 1);
            }
            if (code != cli::Interrupted) {
                // The run ended by itself, so it must have asked exactly asks times. One question
                // more would have been answered yes, and the command would have passed over it.
                EXPECT_EQ(asked, asks) << "never asked";
                EXPECT_TRUE(code == cli::Success || code == cli::Failure) << code;
                break;
            }
            // The message tells which side of the write the interruption fell on, and the checks
            // below hold the files to what it says.
            const bool afterWrite = m_err.str().find("był już zapisany") != std::string::npos;
            EXPECT_NE(m_err.str().find(afterWrite ? "programator-cli: przerwano; plik"
                                                  : "programator-cli: przerwano; nic nie zapisano"),
                      std::string::npos)
                << m_err.str();
            // Before the write both possible targets must be untouched: the data file byte for
            // byte, and the CSV not there at all.
            if (!afterWrite) {
                EXPECT_EQ(ReadFileBytes(storage::DataFileName), before);
                EXPECT_FALSE(std::filesystem::exists("tabela.csv"));
            } else {
                // A command that writes no file can never claim that one was already saved.
                ASSERT_NE(c.written, nullptr);
                EXPECT_NE(m_err.str().find(c.written), std::string::npos);
            }
            // Stops the test if a command goes on being interrupted however late the yes comes,
            // which would otherwise loop without end.
            ASSERT_LT(asks, 20);
        }
    }
}

}  // namespace
