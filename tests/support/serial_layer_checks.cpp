// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/serial_layer_checks.h"

#include <gtest/gtest.h>

using device::PortSettings;

// Works on its own copy: the caller's record stays as it was, and fields not set here keep their
// values.
PortSettings DeviceLine(PortSettings settings) {
    settings.BaudRate = 4800;
    settings.ByteSize = 8;
    settings.Parity = PortSettings::NOPARITY;
    settings.StopBits = PortSettings::TWOSTOPBITS;
    settings.Flags = 0;
    return settings;
}

std::string AllByteValues() {
    std::string all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
    }
    return all;
}

void ExpectSpoiltLineSettingsRefused(device::SerialLayer& serial, device::SerialHandle port) {
    PortSettings settings;
    ASSERT_TRUE(serial.ReadSettings(port, settings));
    const struct {
        const char* what;
        void (*spoil)(PortSettings&);
        // A line may take any speed (a wine that sets the speed as a number,
        // as wine 10 does, or a USB adapter's driver): then it must hold it.
        bool mayTake;
    } cases[] = {
        {"speed", [](PortSettings& s) { s.BaudRate = 4801; }, true},
        {"data bits", [](PortSettings& s) { s.ByteSize = 9; }, false},
        {"parity", [](PortSettings& s) { s.Parity = 5; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the good record, so exactly one field is spoilt and a
        // refusal can be put down to it.
        PortSettings spoilt = DeviceLine(settings);
        c.spoil(spoilt);
        const bool applied = serial.ApplySettings(port, spoilt);
        // If speed 4801 is accepted, reading back must give 4801; a line that quietly settled on
        // 4800 fails here. Nine data bits accepted goes to the else branch and fails.
        if (applied && c.mayTake) {
            PortSettings held;
            ASSERT_TRUE(serial.ReadSettings(port, held));
            EXPECT_EQ(held.BaudRate, spoilt.BaudRate) << "taken, but not held";
        } else {
            EXPECT_FALSE(applied);
        }
    }
}
