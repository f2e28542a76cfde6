// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_run_window.h"

#include <ostream>

// Stands in for the window of a programming run: public fields keep the latest state, and each
// change also adds a line to a log that another recorder may share. The fields tell how the run
// left the window, the log in what order things happened.
void RecordingRunWindow::SetProgress(const std::string& text) {
    progress = text;
    m_log.push_back("progress " + text);
}

void RecordingRunWindow::SetStatus(const std::string& text) {
    status = text;
    m_log.push_back("status " + text);
}

void RecordingRunWindow::SetInputBlocked(bool blocked) {
    inputBlocked = blocked;
    m_log.push_back(blocked ? "block input" : "take input");
}

bool RecordingRunWindow::StartTimer() {
    m_log.push_back("start timer");
    // With timerWorks false the attempt is still logged, but timerRunning ends up false and the
    // caller gets the refusal.
    timerRunning = timerWorks;
    return timerWorks;
}

void RecordingRunWindow::StopTimer() {
    m_log.push_back("stop timer");
    timerRunning = false;
}

void RecordingRunWindow::ReportError(const std::string& text, const std::string& details) {
    errors.push_back({text, details});
    // The log line has the text alone; the details are found in errors.
    m_log.push_back("error " + text);
}

std::vector<std::string> RecordingRunWindow::ErrorTexts() const {
    std::vector<std::string> texts;
    for (const Report& report : errors) {
        texts.push_back(report.text);
    }
    return texts;
}

std::ostream& operator<<(std::ostream& out, const RecordingRunWindow::Report& report) {
    return out << '"' << report.text << "\" (details \"" << report.details << "\")";
}
