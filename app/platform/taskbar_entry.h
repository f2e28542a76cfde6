// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWindow>
#include <functional>
#include <memory>

class QWidget;

namespace app {

// The program's entry in the task bar shows the application title, while
// the window keeps its caption as its title.
//
// On X11 the window's icon name is the task bar's text. Windows shows a
// window's own text there, so the entry belongs to a window of its own: an
// invisible window titled with the application title, with the program's
// icon, which owns the program's window (an owned window has no entry of its
// own). A click on the entry brings the program's window up, and minimising
// the window minimises the entry. The entry's close runs `endProgram`, which
// ends the program also while the window takes no input (during a run).
class TaskbarEntry {
public:
    // After the window's first show: Windows gives the first show the
    // request the program was started with (maximised, minimised).
    TaskbarEntry(QWidget& window, const QString& title, std::function<void()> endProgram);
    ~TaskbarEntry();
    TaskbarEntry(const TaskbarEntry&) = delete;
    TaskbarEntry& operator=(const TaskbarEntry&) = delete;

    // The window whose task-bar button is the entry: the entry's own window
    // on Windows, the program's window elsewhere.
    WId EntryWindow() const;

    class Owner;

private:
    std::unique_ptr<Owner> m_owner;
};

}  // namespace app
