// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <termios.h>

#include "device/port_settings.h"

namespace device {

// The control-mode bits of a terminal line that ToTermios sets from the
// record: character size, parity, stop bits and hardware flow control.
inline constexpr tcflag_t TermiosLineBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

// The record as the line settings of a terminal: a raw line (the bytes go out
// as they are, nothing is edited, echoed, translated or turned into signals)
// with the record's speed, character format, flow control and XON, XOFF and
// EOF characters. What the record does not carry (the other special
// characters, the read limits) keeps its value in `line`. The DTR and RTS
// states are no part of termios: the layer sets them on the port. False, with
// `line` unchanged, for a record that a terminal cannot run: a speed that is
// not in the system's table, data bits other than 5 to 8, a parity that does
// not exist.
bool ToTermios(const PortSettings& settings, termios& line);

// The line settings of a terminal as the record, all but DCBlength and the
// fields that termios keeps nothing for, which are left as they are.
// `modemLines` are the port's TIOCM bits, or negative for a port that has
// no modem lines (a pseudo terminal): DTR and RTS then read as off.
void FromTermios(const termios& line, int modemLines, PortSettings& settings);

}  // namespace device
