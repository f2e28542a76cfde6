// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "phonebook/phone_book_table.h"

// The commands of the command line, each with its words after the command's
// name. Each gives the exit code.
namespace cli {

// The words of a command: options with a value ("--port COM1"), flags
// ("--replace") and the rest in order.
class CommandWords {
public:
    CommandWords(std::vector<std::string> words, std::vector<std::string> optionsWithValue,
                 std::vector<std::string> flags);

    // Empty when the words were fine; else what was wrong, Polish.
    const std::string& Error() const { return m_error; }
    std::optional<std::string> Option(const std::string& name) const;
    bool Flag(const std::string& name) const;
    const std::vector<std::string>& Rest() const { return m_rest; }

private:
    std::vector<std::pair<std::string, std::string>> m_options;
    std::vector<std::string> m_flags;
    std::vector<std::string> m_rest;
    std::string m_error;
};

int CheckCommand(const CommandWords& words, Environment& environment);
int SendCommand(const CommandWords& words, Environment& environment);
int ImportCommand(const CommandWords& words, Environment& environment);
int ExportCommand(const CommandWords& words, Environment& environment);
int PortsCommand(const CommandWords& words, Environment& environment);

// Loads the table that a command reads from the data file `fileName`, or
// from the standard input for "-": Success, or the exit code after telling
// why not. A pipe, a device, a folder or an empty file holds no table.
int LoadCommandTable(phonebook::PhoneBookTable& table, const std::string& fileName,
                     Environment& environment);

// Reports a wrong command line on the error stream and gives WrongUsage.
int Usage(Environment& environment, const std::string& problem);

}  // namespace cli
