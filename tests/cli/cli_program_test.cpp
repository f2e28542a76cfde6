// SPDX-License-Identifier: GPL-3.0-or-later
// programator-cli as a program: its exit codes and streams, and a run into a
// pseudo terminal standing in for the port, interrupted by Ctrl+C, and a
// whole one on the system's serial layer.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "device/device_record.h"
#include "device/serial_layer.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/table_copies.h"
#include "support/pseudo_terminal_port.h"
#include "support/temporary_directory.h"

namespace {

using phonebook::PhoneBookTable;
namespace fs = std::filesystem;

// Fills the positions 0, 3, 6 up to 126, which makes 43 filled ones; the check command's "43 ze
// 128" below is this count. The contents are the same at each call, so a test can write the table
// once and compare what the program sent with a fresh Table().
PhoneBookTable Table() {
    PhoneBookTable table;
    for (int p = 0; p < PhoneBookTable::SlotCount; p += 3) {
        table.SetSlotDescription(p, "Wpis " + std::to_string(p));
        table.SetSlotNumber(p, std::to_string(600000000 + p));
    }
    return table;
}

// The program started with the words, its output and error output read
// through pipes.
class Program {
public:
    // With `withInput`, its standard input is a pipe that the test writes
    // and closes; else it reads nothing from the test's.
    // With `errorOnTerminal`, its error output is a pseudo terminal.
    explicit Program(const std::vector<std::string>& words, bool withInput = false,
                     bool errorOnTerminal = false) {
        int out[2];
        int err[2];
        // Both stay -1 when no input is asked for, and m_in then keeps its -1, which CloseInput
        // takes as nothing to close.
        int in[2] = {-1, -1};
        // openpty gives the controlling side first and the terminal side second, the same order as
        // the read and write ends of a pipe. The code below can so read err[0] and hand err[1] to
        // the program in both cases.
        const bool errorMade = errorOnTerminal
                                   ? ::openpty(&err[0], &err[1], nullptr, nullptr, nullptr) == 0
                                   : ::pipe(err) == 0;
        if (::pipe(out) != 0 || !errorMade || (withInput && ::pipe(in) != 0)) {
            throw std::runtime_error("no pipe");
        }
        // Without raw mode the terminal's output processing would put "\r" before each "\n", and
        // the texts that the tests look for around a line end would not match.
        if (errorOnTerminal) {
            // The terminal passes the bytes as they are written.
            termios raw{};
            ::tcgetattr(err[1], &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(err[1], TCSANOW, &raw);
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            // The child must drop its copy of the write end. If it kept it, its own standard input
            // would still have a writer after CloseInput, and it would wait for the end of input
            // without getting it.
            if (withInput) {
                ::dup2(in[0], 0);
                ::close(in[1]);
            } else {
                // A read from /dev/null reports the end at once, so a program started without
                // input neither waits nor takes what the test's own input holds.
                const int nothing = ::open("/dev/null", O_RDONLY);
                ::dup2(nothing, 0);
            }
            ::close(out[0]);
            ::close(err[0]);
            // execv wants pointers to writable characters, and the words are const, so they are
            // copied first. The copies must not grow or move once their data pointers are in argv.
            std::vector<char*> argv;
            std::string program = PROGRAMATOR_CLI;
            argv.push_back(program.data());
            std::vector<std::string> copies = words;
            for (std::string& word : copies) {
                argv.push_back(word.data());
            }
            // The null pointer ends the list for execv. That call returns only when it fails; the
            // child then leaves with 127, which Wait hands to the test as the exit code, and no
            // test code runs on in the child.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        if (withInput) {
            ::close(in[0]);
            // As long as the test holds this end open the program sees no end of its input, only a
            // pause.
            m_in = in[1];
        }
        // The two reading ends are made non-blocking so that Collect comes back when nothing is
        // waiting, instead of holding up the test until the program writes again.
        m_out = out[0];
        m_err = err[0];
        ::fcntl(m_out, F_SETFL, O_NONBLOCK);
        ::fcntl(m_err, F_SETFL, O_NONBLOCK);
    }
    // A test that leaves early, at a failed ASSERT for instance, must not leave the program
    // running. After Wait m_pid is -1 and the kill is skipped; the check matters, since kill with
    // -1 addresses all the processes that the user may signal.
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie of the test process.
            Wait();
        }
        ::close(m_out);
        ::close(m_err);
        CloseInput();
    }

    // Interrupt and Signal belong before Wait, because Wait gives up the process id.
    void Interrupt() const { ::kill(m_pid, SIGINT); }
    void Signal(int signal) const { ::kill(m_pid, signal); }
    // For a program started with `withInput`. One write call has to take all the bytes, which
    // holds for texts far shorter than a pipe's buffer.
    void Input(const std::string& bytes) const {
        EXPECT_EQ(::write(m_in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Ends the program's standard input. It may be called again, as the destructor does after a
    // test has closed the input itself: the second call finds -1 and does nothing.
    void CloseInput() {
        if (m_in >= 0) {
            ::close(m_in);
            m_in = -1;
        }
    }

    // Waits for the end; the exit code.
    int Wait() {
        int status = 0;
        // Asks without blocking and empties the streams between the questions. A blocking wait
        // could hang for good: a program that fills a pipe stops in its write until somebody
        // reads.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            Collect();
            ::usleep(2000);
        }
        // The id is free for another process once the child is reaped, so it is forgotten here and
        // the destructor will not signal it.
        m_pid = -1;
        // What the program wrote between the last round and its end is still in the pipes, so they
        // are read once more.
        Collect();
        // -1 stands for an end by a signal. A test that expects 130 thus tells a program that
        // handled the signal and exited from one that the signal killed.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Out() {
        Collect();
        return m_outText;
    }
    std::string Err() {
        Collect();
        return m_errText;
    }

private:
    // Moves what has arrived into the two texts, which grow over the program's life, so Out and
    // Err return everything so far and not just the news. Each loop stops at 0, the end of the
    // stream, and at -1, which a non-blocking read gives when nothing is waiting.
    void Collect() {
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(m_out, buffer, sizeof buffer)) > 0) {
            m_outText.append(buffer, static_cast<std::size_t>(count));
        }
        while ((count = ::read(m_err, buffer, sizeof buffer)) > 0) {
            m_errText.append(buffer, static_cast<std::size_t>(count));
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outText;
    std::string m_errText;
};

// A pseudo terminal of which the test holds the line side alone, its port
// side set to 9600 baud, which the run must change.
class LineOnlyTerminal {
public:
    // openpty opens both sides; the port side is set up and closed again, and its path is kept for
    // the program to open by name. The terminal lives on through m_line, and so do the settings.
    LineOnlyTerminal() {
        int port = -1;
        char name[128];
        if (::openpty(&m_line, &port, name, nullptr, nullptr) != 0) {
            throw std::runtime_error("no pseudo terminal");
        }
        m_path = name;
        termios settings{};
        ::tcgetattr(port, &settings);
        ::cfmakeraw(&settings);
        ::cfsetospeed(&settings, B9600);
        ::tcsetattr(port, TCSANOW, &settings);
        ::close(port);
        ::fcntl(m_line, F_SETFL, O_NONBLOCK);
    }
    ~LineOnlyTerminal() { ::close(m_line); }

    const std::string& Path() const { return m_path; }
    // Returns what has arrived since the last call, and an empty string when there is nothing, so
    // callers poll it and add up the pieces.
    std::string Take() const {
        std::string bytes;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(m_line, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }
    // On Linux a query on the line side answers with the settings of the port side, so the test
    // sees what the program set even after the program has closed the port.
    termios LineSettings() const {
        termios settings{};
        ::tcgetattr(m_line, &settings);
        return settings;
    }

private:
    int m_line = -1;
    std::string m_path;
};

class CliProgramTest : public ::testing::Test {
protected:
    // A started program inherits the environment at the fork, so the variable has to be set before
    // a test makes its first Program.
    void SetUp() override {
        // The copies go into the test's folder, not the user's.
        ::setenv("XDG_DATA_HOME", m_folder.File("dane-uzytkownika").c_str(), 1);
    }
    // The tests share one process, and the variable would otherwise point later ones to a folder
    // that is gone.
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    TemporaryDirectory m_folder;
};

TEST_F(CliProgramTest, ExitCodesAndStreams) {
    {
        Program program({"--help"});
        EXPECT_EQ(program.Wait(), 0);
        EXPECT_EQ(program.Out().rfind("Programator elektronicznej książki telefonicznej", 0), 0u);
        EXPECT_EQ(program.Err(), "");
    }
    {
        Program program({});
        EXPECT_EQ(program.Wait(), 2);
        EXPECT_EQ(program.Out(), "");
        EXPECT_NE(program.Err().find("Użycie:"), std::string::npos);
    }
    {
        // This has to run before the table file is written below, since it expects the file to be
        // absent.
        Program program({"check"});
        EXPECT_EQ(program.Wait(), 3);
        EXPECT_EQ(program.Err(), "programator-cli: nie ma pliku dane.dat\n");
    }
    storage::WriteTableFile(Table());
    {
        Program program({"check"});
        EXPECT_EQ(program.Wait(), 0);
        EXPECT_EQ(program.Out(),
                  "Wszystkie pozycje mieszczą się w ograniczeniach urządzenia (wypełnionych: 43 "
                  "ze 128)\n");
    }
    {
        // A port that is not there; never one of the machine's own.
        Program program({"send", "--port", m_folder.File("nie-ma-portu")});
        EXPECT_EQ(program.Wait(), 4);
        EXPECT_NE(program.Err().find("Niewłaściwa nazwa portu"), std::string::npos);
    }
}

TEST_F(CliProgramTest, ARunIntoAPseudoTerminalStopsAtCtrlCAndKeepsItsCopy) {
    storage::WriteTableFile(Table());
    // The test keeps only the line side: a port that another program holds
    // open is not taken.
    LineOnlyTerminal line;

    Program program({"send", "--port", line.Path()});
    std::string received;
    // A limit of 20 s, so that a program that sends nothing fails the test instead of hanging it.
    // 128 positions in about 64 s are half a second a record, so three records need far less.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A record is 33 bytes, so the loop waits for 99 bytes, three records.
    while (received.size() < 3 * 33 && std::chrono::steady_clock::now() < guard) {
        received += line.Take();
        ::usleep(5000);
    }
    program.Interrupt();
    // 130 is 128 plus 2, the number of SIGINT, as shells report such an end.
    EXPECT_EQ(program.Wait(), 130);
    // Taken after the end, when nothing more can be added: the count of records below must include
    // one that was sent between the last poll and the interrupt.
    received += line.Take();
    const std::string stream = device::RecordStream(Table());
    ASSERT_GE(received.size(), 3u * 33u);
    // Fewer bytes than the whole stream show that the run was cut short; the comparison after it
    // shows that what did arrive is the stream's beginning, unchanged.
    ASSERT_LT(received.size(), stream.size());
    EXPECT_EQ(received, stream.substr(0, received.size()));
    const termios settings = line.LineSettings();
    // The line began at 9600 baud, so 4800 can only come from the run, as must the two stop bits
    // that CSTOPB stands for.
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B4800));
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(settings.c_cflag & CSTOPB, 0u);

    const std::string err = program.Err();
    EXPECT_EQ(err.rfind("Programowanie przez port " + line.Path() +
                            ": 128 pozycji, około 64 s\n"
                            "Wysłano pozycję 0\nWysłano pozycję 1\nWysłano pozycję 2\n",
                        0),
              0u)
        << err;
    // The count comes from the bytes, since the interrupt may fall after more than three records.
    // With 99 bytes sent is 3 and the last position 2, because positions count from 0.
    const int sent = static_cast<int>(received.size() / 33);
    EXPECT_NE(err.find("Programowanie przerwane po pozycji " + std::to_string(sent - 1)),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Koniec zapisywania pamięci"), std::string::npos);

    // The folder under XDG_DATA_HOME in which the program, a separate process, left its copy; the
    // test opens it by path to look inside.
    storage::TableCopies copies(m_folder.File("dane-uzytkownika/programator/kopie"));
    const auto list = copies.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, storage::CopyKind::Interrupted);
    EXPECT_EQ(list[0].lastPosition, sent - 1);
    EXPECT_EQ(ReadFileBytes(list[0].path), storage::FormatTableFile(Table()));
}

TEST_F(CliProgramTest, AWholeRunOnTheSystemsSerialLayerSendsEveryRecord) {
    storage::WriteTableFile(Table());
    PseudoTerminalPort line;
    std::ostringstream out;
    std::ostringstream err;
    storage::TableCopies copies(m_folder.File("kopie"));
    // Here cli::Run is called within the test process, with string streams and a copies folder of
    // its own, so no signal and no pipe is involved.
    cli::Environment environment{out, err, device::SystemSerialLayer(), "/dev", copies};
    // At 2 ms a record the 128 records take about a quarter of a second instead of 64 s.
    environment.recordInterval = std::chrono::milliseconds(2);
    std::string received;
    // The pseudo terminal's buffer is smaller than a run: the line side is
    // read while the run goes on.
    environment.interrupted = [&] {
        received += line.Take();
        // The run asks this whether to stop; false lets it go on, and the question serves only as
        // a chance to empty the line.
        return false;
    };
    EXPECT_EQ(cli::Run({"send", "--port", line.Path()}, environment), cli::Success) << err.str();
    // Adds the bytes that came after the last time the run asked.
    received += line.ReceiveUntil([] { return true; });
    EXPECT_EQ(received, device::RecordStream(Table()));
    EXPECT_NE(err.str().find("Wysłano pozycję 127\nKoniec zapisywania pamięci\n"),
              std::string::npos);
    ASSERT_EQ(copies.List().size(), 1u);
    EXPECT_EQ(copies.List()[0].kind, storage::CopyKind::Sent);
}

// A command that waits on its standard input ends at SIGINT or SIGTERM
// within a moment, with nothing written, as a run does.
TEST_F(CliProgramTest, SigintAndSigtermEndACommandThatWaitsForItsInput) {
    storage::WriteTableFile(Table());
    const std::string before = ReadFileBytes(storage::DataFileName);
    const struct {
        std::vector<std::string> words;
        int signal;
    } cases[] = {
        {{"import", "-"}, SIGINT},
        {{"import", "-", "--into", "nowy.dat"}, SIGTERM},
        {{"check", "-"}, SIGTERM},
        {{"check", "-"}, SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + std::to_string(c.signal));
        // The input pipe is needed here: with /dev/null the command would meet the end of its
        // input at once and not wait.
        Program program(c.words, true);
        // Half a card, and then the writer keeps the pipe open.
        program.Input("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\n");
        ::usleep(200 * 1000);
        // The pause before this gives the program time to start and to block in its read. A signal
        // that came before its handling is in place would end it the default way, and Wait would
        // return -1. The clock starts after the pause, so it measures the reaction alone.
        const auto sent = std::chrono::steady_clock::now();
        program.Signal(c.signal);
        // SIGTERM gives 130 as well, not 143, the sum of 128 and its own number.
        EXPECT_EQ(program.Wait(), 130);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
        EXPECT_EQ(program.Err(), "programator-cli: przerwano; nic nie zapisano\n");
        EXPECT_EQ(program.Out(), "");
        EXPECT_EQ(ReadFileBytes(storage::DataFileName), before);
        EXPECT_FALSE(fs::exists("nowy.dat"));
    }
    // The same input, ended, goes in.
    Program program({"import", "-", "--into", "nowy.dat"}, true);
    program.Input("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL:600100200\r\nEND:VCARD\r\n");
    // Must come before Wait: the program reads to the end of its input, and with the pipe open
    // both sides would wait for each other.
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0) << program.Err();
    EXPECT_EQ(program.Out(), "0\tAnna\t600100200\n");
}

// The completion knows every command and every option that --help names.
TEST_F(CliProgramTest, TheBashCompletionOffersTheCommandsAndTheirOptions) {
    if (::access("/bin/bash", X_OK) != 0) {
        GTEST_SKIP() << "no bash";
    }
    // The words of a command line as bash splits them, the last the one
    // being completed; the offers, sorted, one a line.
    auto complete = [this](const std::string& words) {
        const std::string script = m_folder.File("complete.sh");
        // The script plays bash's part: it sets the words and the index of the last one, then
        // calls the completion function and prints what it left in COMPREPLY. For "programator-cli
        // send --" there are three words and the index is 2. The words go in unquoted, so ''
        // becomes an empty word that still counts, as when Tab is pressed after a blank.
        WriteFileBytes(script, "source '" + std::string(PROGRAMATOR_COMPLETION) +
                                   "'\nCOMP_WORDS=(" + words +
                                   ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                   "_programator_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\" | sort\n");
        FILE* pipe = ::popen(("/bin/bash --norc " + script).c_str(), "r");
        std::string offers;
        char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            offers.append(buffer, count);
        }
        ::pclose(pipe);
        return offers;
    };
    EXPECT_EQ(complete("programator-cli ''"),
              "--help\n--version\ncheck\nexport\nimport\nports\nsend\n");
    EXPECT_EQ(complete("programator-cli send --"), "--help\n--port\n--quiet\n");
    EXPECT_EQ(complete("programator-cli import x.vcf --"),
              "--columns\n--from\n--help\n--into\n--replace\n");
    EXPECT_EQ(complete("programator-cli export --"),
              "--all\n--csv\n--dat\n--help\n--vcard\n--xlsx\n");
    EXPECT_EQ(complete("programator-cli check --"), "--help\n");
    // The value of --port is completed without regard to case: "co" brings the names in capitals.
    EXPECT_EQ(complete("programator-cli send --port co"), "COM1\nCOM2\nCOM3\n");
}

// The exit codes as the manual pages give them: `.B code` and the meaning on
// the lines after it, up to the next paragraph.
std::vector<std::pair<int, std::string>> ManualPageExitCodes(const std::string& page,
                                                             const std::string& section) {
    std::istringstream lines(ReadFileBytes(page));
    std::vector<std::pair<int, std::string>> codes;
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0) {
            // The heading must match the whole line; any other .SH line ends the section.
            inSection = line == ".SH " + section;
        } else if (inSection && line.rfind(".B ", 0) == 0 && line.size() > 3 &&
                   std::isdigit(static_cast<unsigned char>(line[3]))) {
            // stoi stops at the first character that is no digit, so the rest of the line does not
            // matter. The meaning starts empty and is filled by the lines that follow.
            codes.emplace_back(std::stoi(line.substr(3)), "");
        } else if (inSection && !codes.empty() && line.rfind(".", 0) != 0) {
            std::string& meaning = codes.back().second;
            // A meaning broken over several lines is joined with single blanks, to compare equal
            // to the table's one string.
            meaning += (meaning.empty() ? "" : " ") + line;
        } else if (line.rfind(".", 0) == 0 && !codes.empty()) {
            // After the first code, .TP, which opens the next entry, is the one other request that
            // keeps the section going; .PP, for example, closes it, so the text behind it is not
            // added to the last meaning. Requests before the first code have no effect.
            inSection = inSection && line == ".TP";
        }
    }
    return codes;
}

// And as the Markdown pages' tables give them: "| code | meaning |", the
// first table after `heading`.
std::vector<std::pair<int, std::string>> MarkdownExitCodes(const std::string& path,
                                                           const std::string& heading) {
    std::istringstream lines(ReadFileBytes(path));
    std::vector<std::pair<int, std::string>> codes;
    std::string line;
    bool after = false;
    while (std::getline(lines, line)) {
        if (line.rfind(heading, 0) == 0) {
            after = true;
        } else if (after && line.rfind("| ", 0) == 0 && line.size() > 2 &&
                   std::isdigit(static_cast<unsigned char>(line[2]))) {
            const std::size_t bar = line.find(" | ", 2);
            // For "| 0 | ok |", ten characters long, bar is 3: the code is the one character from
            // 2, and the meaning starts at 6 and has 10 - 3 - 5 = 2 characters. The 5 covers the "
            // | " before it and the " |" after it, so a row must end right at its last bar.
            codes.emplace_back(std::stoi(line.substr(2, bar - 2)),
                               line.substr(bar + 3, line.size() - bar - 5));
        } else if (after && !codes.empty()) {
            // The table's header and its dashes come before the first code and are passed over;
            // once a code is found, the first line that is no row ends the table, and later tables
            // are not read.
            break;
        }
    }
    return codes;
}

TEST_F(CliProgramTest, OneTableOfExitCodesInTheHelpTheManualPagesAndTheManual) {
    std::vector<std::pair<int, std::string>> table;
    for (const cli::ExitCodeRow& row : cli::ExitCodeTable()) {
        table.emplace_back(row.code, row.meaning);
    }
    // Keeps the order and any repeats, so the comparison of the English pages covers the sequence
    // of the codes too.
    auto codesOf = [](const std::vector<std::pair<int, std::string>>& rows) {
        std::vector<int> codes;
        for (const auto& row : rows) {
            codes.push_back(row.first);
        }
        return codes;
    };
    // The Polish ones word for word, the English ones code for code.
    EXPECT_EQ(
        ManualPageExitCodes(PROGRAMATOR_SOURCE_DIR "/packaging/programator.pl.1", "KOD WYJŚCIA"),
        table);
    EXPECT_EQ(MarkdownExitCodes(PROGRAMATOR_SOURCE_DIR "/docs/pl/podrecznik.md", "Kody wyjścia"),
              table);
    const auto english =
        ManualPageExitCodes(PROGRAMATOR_SOURCE_DIR "/packaging/programator.1", "EXIT STATUS");
    EXPECT_EQ(codesOf(english), codesOf(table));
    EXPECT_EQ(codesOf(MarkdownExitCodes(PROGRAMATOR_SOURCE_DIR "/docs/dev/architecture.md",
                                        "Exit codes")),
              codesOf(table));
    // The program itself, with every code the table has.
    Program program({"--help"});
    EXPECT_EQ(program.Wait(), 0);
    for (const auto& [code, meaning] : table) {
        std::string row = std::to_string(code);
        // Pads the code to five characters: "0" gets four blanks and "130" two, so the meanings
        // start in one column. The line ends on both sides of the searched text make it match a
        // whole line of the help.
        row.resize(5, ' ');
        EXPECT_NE(program.Out().find("\n  " + row + meaning + "\n"), std::string::npos) << code;
    }
}

// On a terminal the run's progress is one line that rewrites itself.
TEST_F(CliProgramTest, ARunsProgressOnATerminalIsOneRewrittenLine) {
    storage::WriteTableFile(Table());
    LineOnlyTerminal line;
    // No input, but the error output on a terminal, which is what switches the progress to the
    // rewritten line.
    Program program({"send", "--port", line.Path()}, false, true);
    std::string received;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.size() < 2 * 33 && std::chrono::steady_clock::now() < guard) {
        received += line.Take();
        ::usleep(5000);
    }
    // The second record's line is written after the record itself.
    ::usleep(100 * 1000);
    program.Interrupt();
    EXPECT_EQ(program.Wait(), 130);
    const std::string err = program.Err();
    // Each progress text starts with "\r", which takes the cursor back to the line's beginning,
    // and has no "\n" after it, so the next one covers it. The number in brackets counts from 1,
    // the position from 0.
    EXPECT_NE(err.find(": 128 pozycji, około 64 s\n\rWysłano pozycję 0 (1 ze 128)\rWysłano "
                       "pozycję 1 (2 ze 128)"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Wysłano pozycję 0\n"), std::string::npos) << err;
    // The interrupted run first ends the progress line with "\n"; otherwise its last message would
    // be written on to that line.
    EXPECT_NE(err.find(")\nProgramowanie przerwane po pozycji "), std::string::npos) << err;
}

}  // namespace
