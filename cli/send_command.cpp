// SPDX-License-Identifier: GPL-3.0-or-later
// A whole programming run without the window: the same run, paced by the
// command line itself, its progress one line per record.
#include <thread>

#include "cli/commands.h"
#include "device/programming_run.h"
#include "device/run_messages.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/table_copies.h"

namespace cli {
namespace {

// Works on its own copy, so the caller's text keeps its line breaks; each becomes one space.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// What the run shows in the window, as lines: each record sent, what went
// wrong, and whether the run came to its end.
class StreamRunWindow : public device::RunWindow {
public:
    explicit StreamRunWindow(std::ostream& err) : m_err(err) {}
    // Empty text is skipped, since std::stoi would throw on it; any other text has to begin with
    // the slot's number, which LastSent gives back later. The flush shows each record at once even
    // on a buffered stream.
    void SetProgress(const std::string& text) override {
        if (!text.empty()) {
            m_err << "Wysłano pozycję " << text << "\n" << std::flush;
            m_lastSent = std::stoi(text);
        }
    }
    // The end of a run is recognised by this exact text alone; other statuses are dropped.
    void SetStatus(const std::string& text) override {
        if (text == device::ProgrammingEndStatus) {
            m_ended = true;
        }
    }
    void SetInputBlocked(bool) override {}
    // Agrees without starting anything, because the loop in SendCommand does the pacing.
    bool StartTimer() override { return true; }
    void StopTimer() override {}
    void ReportError(const std::string& text, const std::string& details) override {
        m_err << "programator-cli: błąd: " << OneLine(text);
        if (!details.empty()) {
            m_err << " (" << OneLine(details) << ")";
        }
        m_err << "\n";
    }

    bool Ended() const { return m_ended; }
    int LastSent() const { return m_lastSent; }

private:
    std::ostream& m_err;
    bool m_ended = false;
    // -1 means nothing sent yet, as 0 is a slot of its own.
    int m_lastSent = -1;
};

}  // namespace

// The words, the file and the slot limits are all checked before the port is opened, so a failure
// in any of them ends the command with nothing sent. After that the run reports through the
// window, and the window's record decides the exit code.
int SendCommand(const CommandWords& words, Environment& environment) {
    if (!words.Error().empty()) {
        return Usage(environment, words.Error());
    }
    const auto port = words.Option("--port");
    if (!port || port->empty()) {
        return Usage(environment, "send wymaga opcji --port NAZWA");
    }
    if (words.Rest().size() > 1) {
        return Usage(environment, "za dużo plików: " + words.Rest()[1]);
    }
    const std::string fileName =
        words.Rest().empty() ? std::string(storage::DataFileName) : words.Rest().front();
    phonebook::PhoneBookTable table;
    try {
        storage::LoadTable(table, fileName);
    } catch (const storage::InOutError& error) {
        environment.err << "programator-cli: nie można odczytać pliku " << fileName << ": "
                        << error.what() << "\n";
        return FileError;
    }

    // Declared outside the block below, because LastSent and Ended are still read after the run is
    // gone.
    StreamRunWindow window(environment.err);
    bool interrupted = false;
    {
        device::ProgrammingRun run(environment.serial, environment.deviceFolder, window);
        if (!run.CheckSlots(table)) {
            return Failure;
        }
        run.OpenPort(*port);
        if (run.PortError()) {
            return PortFailure;
        }
        run.Start();
        // The seconds are rounded up: at 500 ms, (64000 + 999) / 1000 gives 64; at 10 ms, (1280 +
        // 999) / 1000 gives 2.
        environment.err << "Programowanie przez port " << *port << ": 128 pozycji, około "
                        << (128 * environment.recordInterval.count() + 999) / 1000 << " s\n"
                        << std::flush;
        auto next = std::chrono::steady_clock::now() + environment.recordInterval;
        while (run.Running()) {
            // Waits for a fixed point in time rather than for a duration, so the time spent
            // sending does not add up over the records. A stop request is looked at only after the
            // wait and so may take up to one interval to be noticed.
            std::this_thread::sleep_until(next);
            if (environment.interrupted()) {
                interrupted = true;
                break;  // the run's end closes the port
            }
            run.SendRecord(table);
            next += environment.recordInterval;
        }
    }
    // A run that stopped without the end status and without a stop request takes neither branch:
    // no copy is asked for, and the command gives Failure.
    if (interrupted) {
        environment.copies.KeepInterrupted(table, window.LastSent(), fileName);
        environment.err << "Programowanie przerwane"
                        << (window.LastSent() < 0
                                ? std::string(" przed pierwszą pozycją")
                                : " po pozycji " + std::to_string(window.LastSent()))
                        << "\n";
    } else if (window.Ended()) {
        environment.copies.KeepSent(table, fileName);
        environment.err << device::ProgrammingEndStatus << "\n";
    }
    // A copy that could not be kept is only a note; the exit code still speaks of the run alone.
    if (const auto message = environment.copies.TakeFailureMessage()) {
        environment.err << "programator-cli: uwaga: " << OneLine(*message) << "\n";
    }
    return window.Ended() && !interrupted ? Success : Failure;
}

}  // namespace cli
