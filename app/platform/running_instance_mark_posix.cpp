// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/running_instance_mark.h"

namespace app {

// No installer looks for a mark here.
RunningInstanceMark::RunningInstanceMark() = default;
RunningInstanceMark::~RunningInstanceMark() = default;

}  // namespace app
