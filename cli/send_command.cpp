// SPDX-License-Identifier: GPL-3.0-or-later
// A whole programming run without the window: the same run, paced by the
// command line itself, its progress one line per record, or one line that
// rewrites itself on a terminal.
#include <thread>

#include "cli/commands.h"
#include "device/programming_run.h"
#include "device/run_messages.h"
#include "phonebook/escaped_text.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"
#include "storage/table_copies.h"

namespace cli {
namespace {

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// A text of the run on one line, the port's name in it escaped: a name may
// hold a line break or a terminal's control characters, which would
// otherwise reach the terminal as they are.
std::string Shown(std::string text, const std::string& port) {
    if (phonebook::HasControlCharacters(port)) {
        const std::string escaped = phonebook::EscapedText(port);
        for (std::size_t at = text.find(port); at != std::string::npos;
             at = text.find(port, at + escaped.size())) {
            text.replace(at, port.size(), escaped);
        }
    }
    return phonebook::EscapedText(OneLine(text));
}

// How a run's progress is shown.
enum class Progress {
    None,      // --quiet: errors only
    Lines,     // one line per record, for a file or a pipe
    Rewritten  // one line that rewrites itself, on a terminal
};

// What the run shows in the window, as lines: each record sent, what went
// wrong, and whether the run came to its end.
class StreamRunWindow : public device::RunWindow {
public:
    StreamRunWindow(std::ostream& err, Progress progress, std::string port)
        : m_err(err), m_progress(progress), m_port(std::move(port)) {}
    void SetProgress(const std::string& text) override {
        if (text.empty()) {
            return;
        }
        m_lastSent = std::stoi(text);
        if (m_progress == Progress::Lines) {
            m_err << "Wysłano pozycję " << text << "\n" << std::flush;
        } else if (m_progress == Progress::Rewritten) {
            // The line only grows, so nothing of the last one stays behind.
            m_err << "\rWysłano pozycję " << text << " (" << m_lastSent + 1 << " ze "
                  << phonebook::SlotCount << ")" << std::flush;
            m_lineOpen = true;
        }
    }
    void SetStatus(const std::string& text) override {
        if (text == device::ProgrammingEndStatus) {
            m_ended = true;
        }
    }
    void SetInputBlocked(bool) override {}
    bool StartTimer() override { return true; }
    void StopTimer() override {}
    void ReportError(const std::string& text, const std::string& details) override {
        EndLine();
        m_err << "programator-cli: błąd: " << Shown(text, m_port);
        if (!details.empty()) {
            m_err << " (" << Shown(details, m_port) << ")";
        }
        m_err << "\n";
    }

    // Ends the rewritten line, so that what follows starts a line of its own.
    void EndLine() {
        if (m_lineOpen) {
            m_err << "\n";
            m_lineOpen = false;
        }
    }
    bool Ended() const { return m_ended; }
    int LastSent() const { return m_lastSent; }

private:
    std::ostream& m_err;
    Progress m_progress;
    std::string m_port;
    bool m_ended = false;
    bool m_lineOpen = false;
    int m_lastSent = -1;
};

}  // namespace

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
    // The same table as check and export read: an empty file or a pipe
    // would otherwise empty every slot of the device.
    phonebook::PhoneBookTable table;
    if (const int code = LoadCommandTable(table, fileName, environment); code != Success) {
        return code;
    }

    const bool quiet = words.Flag("--quiet");
    StreamRunWindow window(environment.err,
                           quiet                       ? Progress::None
                           : environment.errIsTerminal ? Progress::Rewritten
                                                       : Progress::Lines,
                           *port);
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
        if (!quiet) {
            environment.err << "Programowanie przez port " << phonebook::EscapedText(*port)
                            << ": 128 pozycji, około "
                            << (128 * environment.recordInterval.count() + 999) / 1000 << " s\n"
                            << std::flush;
        }
        auto next = std::chrono::steady_clock::now() + environment.recordInterval;
        while (run.Running()) {
            std::this_thread::sleep_until(next);
            if (environment.interrupted()) {
                interrupted = true;
                break;  // the run's end closes the port
            }
            run.SendRecord(table);
            next += environment.recordInterval;
        }
    }
    window.EndLine();
    if (interrupted) {
        environment.copies.KeepInterrupted(table, window.LastSent(), fileName);
        environment.err << "Programowanie przerwane"
                        << (window.LastSent() < 0
                                ? std::string(" przed pierwszą pozycją")
                                : " po pozycji " + std::to_string(window.LastSent()))
                        << "\n";
    } else if (window.Ended()) {
        environment.copies.KeepSent(table, fileName);
        if (!quiet) {
            environment.err << device::ProgrammingEndStatus << "\n";
        }
    }
    if (const auto message = environment.copies.TakeFailureMessage()) {
        environment.err << "programator-cli: uwaga: " << OneLine(*message) << "\n";
    }
    if (interrupted) {
        return Interrupted;
    }
    return window.Ended() ? Success : Failure;
}

}  // namespace cli
