// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "device/serial_layer.h"

// What the tests of every platform's serial layer share.

// The record the programming run applies first: 4800 baud 8N2, no flow
// control, DTR and RTS off; the rest as `settings` has it.
device::PortSettings DeviceLine(device::PortSettings settings);

// The 256 byte values, 0 to 255, in this order.
std::string AllByteValues();

// A record that the line cannot take (nine data bits, a parity that does not
// exist, a speed the system has not) is refused by ApplySettings; a system
// that takes any speed must then hold the one it took.
void ExpectSpoiltLineSettingsRefused(device::SerialLayer& serial, device::SerialHandle port);
