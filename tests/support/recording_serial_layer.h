// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "device/serial_layer.h"

// A serial layer that records every call the program makes of it and fails
// the calls a test chooses. Every call also leaves a line in `log`, where a
// test may log other events (of a fake window, say) to see their order.
class RecordingSerialLayer : public device::SerialLayer {
public:
    using PortSettings = device::PortSettings;
    using SerialHandle = device::SerialHandle;

    struct Call {
        enum class Kind { Open, ReadSettings, ApplySettings, Write, Drain, Close };
        Kind kind;
        std::string path;       // Open
        PortSettings settings;  // ApplySettings: the record applied
        std::string bytes;      // Write
    };

    using device::SerialLayer::Open;
    SerialHandle Open(const std::string& path, device::PortFailure& failure) override;
    bool ReadSettings(SerialHandle port, PortSettings& settings) override;
    bool ApplySettings(SerialHandle port, const PortSettings& settings) override;
    bool Write(SerialHandle port, const void* data, std::size_t size) override;
    bool Drain(SerialHandle port) override;
    void Close(SerialHandle port) override;

    // Everything written to the port, in order.
    std::string Written() const;
    std::vector<Call::Kind> Kinds() const;
    // The records applied, in order.
    std::vector<PortSettings> Applied() const;
    // Ports opened and not closed again.
    int HeldPorts() const { return m_held; }

    // The port's settings before the program sets it up; ReadSettings gives
    // them (DCBlength aside, which it leaves alone).
    PortSettings current;
    bool failOpen = false;
    // The reason a failed Open gives.
    device::PortFailure openFailure{device::PortFailure::Kind::Missing, 2, "No such file", {}, {}};
    bool failRead = false;
    // The ApplySettings call (counted from 1) that fails; 0 for none.
    int failApply = 0;
    // The Write call (counted from 1) from which on every write fails, as
    // when the port goes away; 0 for none.
    int failWriteFrom = 0;
    // Drain fails, as a port whose queue never empties.
    bool failDrain = false;
    // The handle that Open gives.
    SerialHandle handle = 7;
    // A port that Open gives must be used with that handle alone.
    bool wrongHandleSeen = false;

    std::vector<Call> calls;
    std::vector<std::string> log;

private:
    void Check(SerialHandle port);

    int m_held = 0;
    int m_applies = 0;
    int m_writes = 0;
};
