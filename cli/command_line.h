// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/input_bytes.h"

namespace device {
class PortList;
class SerialLayer;
}  // namespace device
namespace storage {
class TableCopies;
}

// programator-cli: the window's work without the window, on the same code:
// the slot check, a programming run, the import and the exports.
namespace cli {

// The program's exit codes; ExitCodeTable() says what each means.
enum ExitCode : int {
    Success = 0,
    // The check found a slot beyond the limits; a run did not send every
    // record; an import left rows out; ports found none.
    Failure = 1,
    WrongUsage = 2,
    // A file could not be read or written, or is no data or contacts file.
    FileError = 3,
    // The port could not be opened or set up.
    PortFailure = 4,
    // Ctrl+C, SIGINT or SIGTERM ended the command, as shells count a
    // program ended by SIGINT (128 + 2).
    Interrupted = 130,
};

// One row of the exit codes' table, as --help, the manual pages and README
// give it: the code and what it means, Polish, UTF-8.
struct ExitCodeRow {
    int code;
    const char* meaning;
};
const std::vector<ExitCodeRow>& ExitCodeTable();

// What the commands reach the world through; tests hand in their own.
struct Environment {
    std::ostream& out;
    std::ostream& err;
    device::SerialLayer& serial;
    // Where port names lead (the system's "/dev").
    std::string deviceFolder;
    storage::TableCopies& copies;
    // The pace of a run: one record per interval.
    std::chrono::milliseconds recordInterval{500};
    // Asked between the records of a run and the steps of every other
    // command: true once the user asked it to stop (Ctrl+C).
    std::function<bool()> interrupted = [] { return false; };
    // The standard input, read whole as "-" names it: at most the limit and
    // one byte more; nullopt when interrupted.
    std::function<std::optional<std::string>(std::size_t limit,
                                             const std::function<bool()>& interrupted)>
        readStandardInput = storage::ReadStandardInput;
    // Whether the error stream is a terminal, where a run's progress is one
    // line that rewrites itself.
    bool errIsTerminal = false;
    // The system's serial ports, in the port chooser's order; none without
    // a list.
    device::PortList* ports = nullptr;
};

// Runs the command line (the words after the program's name, UTF-8) and
// gives the exit code.
int Run(const std::vector<std::string>& arguments, Environment& environment);

// The text of --help, Polish, UTF-8.
std::string HelpText();
// The text of "COMMAND --help"; empty for no such command.
std::string CommandHelpText(const std::string& command);

}  // namespace cli
