// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_run_window.h"

#include <ostream>

// Each call updates the public field that holds the window's present state and appends a line to
// the log, so a test can check both the final state and the order of events.
void RecordingRunWindow::ShowRecordSent(int position) {
    progress = std::to_string(position);
    m_log.push_back("progress " + progress);
}

void RecordingRunWindow::ClearProgress() {
    progress.clear();
    // The bare "progress " marks a cleared label, where position 12 would log "progress 12".
    m_log.push_back("progress ");
}

void RecordingRunWindow::SetStatus(device::RunStatus shown) {
    status = device::StatusText(shown);
    m_log.push_back("status " + status);
}

void RecordingRunWindow::SetInputBlocked(bool blocked) {
    inputBlocked = blocked;
    m_log.push_back(blocked ? "block input" : "take input");
}

bool RecordingRunWindow::StartTimer() {
    m_log.push_back("start timer");
    // With timerWorks false the attempt is still logged, but timerRunning ends up false as well.
    timerRunning = timerWorks;
    return timerWorks;
}

void RecordingRunWindow::StopTimer() {
    m_log.push_back("stop timer");
    timerRunning = false;
}

void RecordingRunWindow::ReportError(const std::string& text, const std::string& details) {
    errors.push_back({text, details});
    // The log gets the text alone; the details are kept in errors.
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
