// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/port_settings.h"

struct _DCB;

namespace device {

// The record as the port's DCB: every field, and every bit field of the flag
// word, in the DCB's field of the same name. DCBlength is the DCB's own size.
void ToDcb(const PortSettings& settings, _DCB& dcb);
// The DCB as the record, all but DCBlength, which is left as it is.
void FromDcb(const _DCB& dcb, PortSettings& settings);

}  // namespace device
