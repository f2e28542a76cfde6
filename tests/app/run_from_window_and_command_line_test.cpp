// SPDX-License-Identifier: GPL-3.0-or-later
// The same run from the window and from the command line, over the same
// recording port: the same records go out, the same errors are told, and
// the same copy of the table is kept, whether the run ends, stops, is
// interrupted or does not start.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/copies/copies_actions.h"
#include "app/window/form1.h"
#include "cli/command_line.h"
#include "device/programming_run.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/table_copies.h"
#include "support/recording_message_boxes.h"
#include "support/recording_serial_layer.h"
#include "support/temporary_directory.h"

namespace {

using phonebook::PhoneBookTable;

struct RunCase {
    const char* what;
    // The slot number of position 77 in the data file.
    const char* number77;
    bool failOpen;
    int failWriteFrom;
    // The tick before which the program is ended; -1 for none.
    int endBefore;
    // What the run leaves: the records that went out whole, the copies kept.
    std::size_t records;
    std::size_t copies;
};

// What a run left behind.
struct RunResult {
    std::string written;
    // The errors' texts on one line each.
    std::vector<std::string> errors;
    // The copies kept, newest first: their kind and last position.
    std::vector<std::pair<storage::CopyKind, int>> copies;
    int heldPorts = 0;
};

PhoneBookTable TableOf(const RunCase& c) {
    PhoneBookTable table;
    table.SetSlotDescription(0, "Dom");
    table.SetSlotNumber(0, "0123");
    table.SetSlotDescription(77, "Praca");
    table.SetSlotNumber(77, c.number77);
    return table;
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

void KeepCopies(RunResult& result, const storage::TableCopies& copies) {
    for (const storage::TableCopy& copy : copies.List()) {
        result.copies.emplace_back(copy.kind, copy.lastPosition);
    }
}

// Both runs look their ports up in `devices`, so that the errors' details
// name the same paths.
RunResult FromTheWindow(const RunCase& c, const std::string& devices) {
    TemporaryDirectory folder;
    // The save at the start changes nothing, and keeps no copy of its own.
    storage::WriteTableFile(TableOf(c));
    RecordingSerialLayer serial;
    serial.failOpen = c.failOpen;
    serial.failWriteFrom = c.failWriteFrom;
    RecordingMessageBoxes boxes;
    auto window = std::make_unique<app::TForm1>(boxes, serial, devices);
    window->DataFileCopies().SetCopiesRoot(folder.File("kopie"));
    window->FormActivate();
    // The ticks are the test's own.
    window->Timer1->setInterval(3600 * 1000);

    window->Button1->click();
    for (int tick = 0; tick < 130 && window->Programming().Running(); ++tick) {
        if (tick == c.endBefore) {
            window->EndProgram();
            break;
        }
        window->Timer1Timer();
    }

    RunResult result;
    result.written = serial.Written();
    for (const RecordingMessageBoxes::Shown& box : boxes.shown) {
        if (box.kind == RecordingMessageBoxes::Kind::Error) {
            result.errors.push_back(
                OneLine(box.details.empty() ? box.text : box.text + " (" + box.details + ")"));
        }
    }
    KeepCopies(result, window->DataFileCopies().Copies());
    result.heldPorts = serial.HeldPorts();
    return result;
}

RunResult FromTheCommandLine(const RunCase& c, const std::string& devices) {
    TemporaryDirectory folder;
    storage::WriteTableFile(TableOf(c));
    RecordingSerialLayer serial;
    serial.failOpen = c.failOpen;
    serial.failWriteFrom = c.failWriteFrom;
    storage::TableCopies copies(folder.File("kopie"));
    std::ostringstream out;
    std::ostringstream err;
    cli::Environment environment{out, err, serial, devices, copies};
    environment.recordInterval = std::chrono::milliseconds(0);
    int asked = 0;
    // Asked before each tick, as Ctrl+C would be seen.
    environment.interrupted = [&asked, &c] { return c.endBefore >= 0 && asked++ >= c.endBefore; };

    cli::Run({"send", "--port", "COM1", "--quiet"}, environment);

    RunResult result;
    result.written = serial.Written();
    std::istringstream lines(err.str());
    const std::string errorMark = "programator-cli: błąd: ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(errorMark, 0) == 0) {
            result.errors.push_back(line.substr(errorMark.size()));
        }
    }
    KeepCopies(result, copies);
    result.heldPorts = serial.HeldPorts();
    return result;
}

TEST(RunFromWindowAndCommandLineTest, BothSendTellAndKeepTheSame) {
    const RunCase cases[] = {
        {"a whole run", "600", false, 0, -1, 128, 1},
        {"a write fails at position 3", "600", false, 3 * 3 + 1, -1, 3, 0},
        {"the program ends after three records", "600", false, 0, 3, 3, 1},
        {"the program ends before the first record", "600", false, 0, 0, 0, 1},
        {"the port does not open", "600", true, 0, -1, 0, 0},
        {"a slot beyond the limits", "12-34", false, 0, -1, 0, 0},
    };
    const std::string devices = MakeEmptyFolder("programator-ports");
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult window = FromTheWindow(c, devices);
        const RunResult commandLine = FromTheCommandLine(c, devices);

        EXPECT_EQ(window.written.size(), 33 * c.records);
        EXPECT_EQ(window.copies.size(), c.copies);
        EXPECT_EQ(window.written, commandLine.written);
        EXPECT_EQ(window.errors, commandLine.errors);
        EXPECT_EQ(window.copies, commandLine.copies);
        EXPECT_EQ(window.heldPorts, 0);
        EXPECT_EQ(commandLine.heldPorts, 0);
    }
    std::filesystem::remove_all(devices);
}

}  // namespace
