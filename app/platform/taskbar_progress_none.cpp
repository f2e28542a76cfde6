// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/taskbar_progress.h"

namespace app {

// Systems with neither Windows' task bar nor a session bus's launcher entry.
std::unique_ptr<TaskbarProgress> SystemTaskbarProgress(WId) {
    return std::make_unique<NoTaskbarProgress>();
}

}  // namespace app
