// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// Marks, as long as it lives, that an instance of the program runs, so that the
// Windows installer and uninstaller do not replace or remove the program's
// files while they are in use. On Windows the mark is the named mutex
// "Global\programator-running" of the whole computer, which
// packaging/windows/programator.nsi looks for; elsewhere there is none.
class RunningInstanceMark {
public:
    RunningInstanceMark();
    ~RunningInstanceMark();
    RunningInstanceMark(const RunningInstanceMark&) = delete;
    RunningInstanceMark& operator=(const RunningInstanceMark&) = delete;

private:
    [[maybe_unused]] void* m_handle = nullptr;  // the mutex, on Windows only
};

}  // namespace app
