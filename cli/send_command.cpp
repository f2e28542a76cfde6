// SPDX-License-Identifier: GPL-3.0-or-later
// A whole programming run without the window: the same run, paced by the
// command line itself, its progress one line per record, or one line that
// rewrites itself on a terminal.
#include <thread>

#include "cli/commands.h"
#include "device/run_messages.h"
#include "operations/run_operation.h"
#include "phonebook/escaped_text.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"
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

// A run as lines: each record sent, what went wrong, and how the run ended.
class StreamRunObserver : public operations::RunObserver {
public:
    StreamRunObserver(std::ostream& err, Progress progress, std::string port)
        : m_err(err), m_progress(progress), m_port(std::move(port)) {}
    void ShowRecordSent(int position) override {
        if (m_progress == Progress::Lines) {
            m_err << "Wysłano pozycję " << position << "\n" << std::flush;
        } else if (m_progress == Progress::Rewritten) {
            // The line only grows, so nothing of the last one stays behind.
            m_err << "\rWysłano pozycję " << position << " (" << position + 1 << " ze "
                  << phonebook::SlotCount << ")" << std::flush;
            m_lineOpen = true;
        }
    }
    void ClearProgress() override {}
    void SetStatus(device::RunStatus) override {}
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
    void RunEnded(const operations::RunOutcome& outcome) override { m_outcome = outcome; }

    // Ends the rewritten line, so that what follows starts a line of its own.
    void EndLine() {
        if (m_lineOpen) {
            m_err << "\n";
            m_lineOpen = false;
        }
    }
    const operations::RunOutcome& Outcome() const { return m_outcome; }

private:
    std::ostream& m_err;
    Progress m_progress;
    std::string m_port;
    bool m_lineOpen = false;
    operations::RunOutcome m_outcome;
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
    StreamRunObserver observer(environment.err,
                               quiet                       ? Progress::None
                               : environment.errIsTerminal ? Progress::Rewritten
                                                           : Progress::Lines,
                               *port);
    {
        operations::RunOperation run(environment.serial, environment.deviceFolder, observer);
        if (run.Begin(table, *port, {environment.copies, fileName})) {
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
                    run.Interrupt();
                    break;
                }
                run.Tick();
                next += environment.recordInterval;
            }
        }
    }
    observer.EndLine();
    using Outcome = operations::RunOutcome;
    const Outcome& outcome = observer.Outcome();
    if (outcome.cause == Outcome::Cause::Interrupted) {
        environment.err << "Programowanie przerwane"
                        << (outcome.lastSent < 0
                                ? std::string(" przed pierwszą pozycją")
                                : " po pozycji " + std::to_string(outcome.lastSent))
                        << "\n";
    } else if (outcome.kind == Outcome::Kind::Completed && !quiet) {
        environment.err << device::ProgrammingEndStatus << "\n";
    }
    if (const auto message = environment.copies.TakeFailureMessage()) {
        environment.err << "programator-cli: uwaga: " << OneLine(*message) << "\n";
    }
    if (outcome.cause == Outcome::Cause::Interrupted) {
        return Interrupted;
    }
    if (outcome.cause == Outcome::Cause::PortFailed) {
        return PortFailure;
    }
    return outcome.kind == Outcome::Kind::Completed ? Success : Failure;
}

}  // namespace cli
