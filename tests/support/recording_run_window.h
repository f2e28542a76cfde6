// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "device/programming_run.h"

// The parts of the window that a programming run drives, as the run leaves
// them: Label4 and Label5 as their texts, whether the window takes input, Timer1 and the
// errors reported. Every change is logged in `log` (the recording serial
// layer's, say), to see the order of the window's and the port's events.
class RecordingRunWindow : public device::RunWindow {
public:
    struct Report {
        std::string text;
        std::string details;
        bool operator==(const Report& other) const {
            return text == other.text && details == other.details;
        }
    };

    RecordingRunWindow() : RecordingRunWindow(m_ownLog) {}
    explicit RecordingRunWindow(std::vector<std::string>& log) : m_log(log) {}
    RecordingRunWindow(const RecordingRunWindow&) = delete;
    RecordingRunWindow& operator=(const RecordingRunWindow&) = delete;

    void ShowRecordSent(int position) override;
    void ClearProgress() override;
    void SetStatus(device::RunStatus status) override;
    void SetInputBlocked(bool blocked) override;
    bool StartTimer() override;
    void StopTimer() override;
    void ReportError(const std::string& text, const std::string& details) override;

    // The texts of the errors reported, in order.
    std::vector<std::string> ErrorTexts() const;

    std::string progress;
    std::string status;
    bool inputBlocked = false;
    bool timerRunning = false;
    // Whether the system gives the timer.
    bool timerWorks = true;
    std::vector<Report> errors;

private:
    std::vector<std::string> m_ownLog;
    std::vector<std::string>& m_log;
};

std::ostream& operator<<(std::ostream& out, const RecordingRunWindow::Report& report);
