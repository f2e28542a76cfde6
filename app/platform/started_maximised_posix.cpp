// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/started_maximised.h"

namespace app {

// No system here starts a program with such a request.
bool StartedMaximised() {
    return false;
}

}  // namespace app
