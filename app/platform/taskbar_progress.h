// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWindow>
#include <memory>

namespace app {

// A programming run's progress on the program's task-bar entry, where users
// look while the run goes on behind other windows. The window itself shows
// the run as it always has; this is the task bar's part only.
class TaskbarProgress {
public:
    virtual ~TaskbarProgress() = default;

    // A run has started: an empty bar.
    virtual void Start() = 0;
    // `done` of `total` records have gone out.
    virtual void SetValue(int done, int total) = 0;
    // The run ended before the device had the whole table: a write failed,
    // or the program ends during the run.
    virtual void ShowError() = 0;
    // No bar any more.
    virtual void End() = 0;
};

// A task bar that shows nothing of a run.
class NoTaskbarProgress : public TaskbarProgress {
public:
    void Start() override {}
    void SetValue(int, int) override {}
    void ShowError() override {}
    void End() override {}
};

// The system's own: on Windows the task-bar button of the window `entry`
// (the task-bar entry's window, TaskbarEntry::EntryWindow), where the system
// has the interface for it; on Linux the launcher entry of the program's
// desktop file, on the session bus, which docks and task managers show.
// Where there is neither, nothing is shown.
std::unique_ptr<TaskbarProgress> SystemTaskbarProgress(WId entry);

// A run as the task bar shows it: its start, every record that went out, and
// its end, with the error first where the run failed. A run that never
// started shows nothing.
class RunOnTaskbar {
public:
    RunOnTaskbar();

    void SetProgress(std::unique_ptr<TaskbarProgress> progress);

    void Started();
    // `sent` of the table's records have gone out.
    void Sent(int sent);
    // Shown until Ended, once however often it is told; nothing when no run
    // is shown.
    void Failed();
    void Ended();

private:
    std::unique_ptr<TaskbarProgress> m_progress;
    bool m_shown = false;
    bool m_failed = false;
};

}  // namespace app
