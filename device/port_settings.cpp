// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_settings.h"

namespace device {

// Compares field by field, reserved fields and the whole flag word included, so two records that
// differ only in fRtsControl, 0 against 1, are unequal.
bool operator==(const PortSettings& a, const PortSettings& b) {
    return a.DCBlength == b.DCBlength && a.BaudRate == b.BaudRate && a.Flags == b.Flags &&
           a.wReserved == b.wReserved && a.XonLim == b.XonLim && a.XoffLim == b.XoffLim &&
           a.ByteSize == b.ByteSize && a.Parity == b.Parity && a.StopBits == b.StopBits &&
           a.XonChar == b.XonChar && a.XoffChar == b.XoffChar && a.ErrorChar == b.ErrorChar &&
           a.EofChar == b.EofChar && a.EvtChar == b.EvtChar && a.wReserved1 == b.wReserved1;
}

}  // namespace device
