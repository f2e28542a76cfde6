// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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

// The program's exit codes.
enum ExitCode : int {
    Success = 0,
    // The check found a slot beyond the limits; a run did not send every
    // record; an import left rows out.
    Failure = 1,
    WrongUsage = 2,
    // A file could not be read or written, or is no contacts file.
    FileError = 3,
    // The port could not be opened or set up.
    PortFailure = 4,
};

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
    // Asked between the records of a run: true once the user asked it to
    // stop (Ctrl+C).
    std::function<bool()> interrupted = [] { return false; };
    // The system's serial ports, where the program can list them.
    device::PortList* ports = nullptr;
};

// Runs the command line (the words after the program's name, UTF-8) and
// gives the exit code.
int Run(const std::vector<std::string>& arguments, Environment& environment);

// The text of --help, Polish, UTF-8.
std::string HelpText();

}  // namespace cli
