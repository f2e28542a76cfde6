// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_serial_layer.h"

// Plays a serial port in memory: each method checks the handle, records what was asked and returns
// success unless a test's switch tells it to fail. Structured records go to calls, which
// Written(), Kinds() and Applied() filter afterwards; short lines go to log, for the order of
// events. The count of held ports rises with a successful Open and falls with Close.
RecordingSerialLayer::SerialHandle RecordingSerialLayer::Open(const std::string& path,
                                                              device::PortFailure& failure) {
    calls.push_back({Call::Kind::Open, path, {}, {}});
    log.push_back("open " + path);
    // Cleared first, so that a reason left from an earlier attempt does not survive a successful
    // Open.
    failure = device::PortFailure{};
    if (failOpen) {
        failure = openFailure;
        return device::InvalidSerialHandle;
    }
    ++m_held;
    return handle;
}

bool RecordingSerialLayer::ReadSettings(SerialHandle port, PortSettings& settings) {
    Check(port);
    calls.push_back({Call::Kind::ReadSettings, {}, {}, {}});
    log.push_back("read settings");
    if (failRead) {
        return false;
    }
    // The caller's DCBlength is saved around the copy, since assigning current overwrites the
    // whole record.
    const std::uint32_t length = settings.DCBlength;
    settings = current;
    settings.DCBlength = length;
    return true;
}

bool RecordingSerialLayer::ApplySettings(SerialHandle port, const PortSettings& settings) {
    Check(port);
    calls.push_back({Call::Kind::ApplySettings, {}, settings, {}});
    log.push_back("apply settings");
    // The count goes up before the comparison: with failApply 2 the first call passes, the second
    // fails and the third passes again. It is never 0 here, so 0 fails none. The refused record is
    // already in calls, so Applied() lists it too.
    return ++m_applies != failApply;
}

bool RecordingSerialLayer::Write(SerialHandle port, const void* data, std::size_t size) {
    Check(port);
    ++m_writes;
    // With failWriteFrom 3, writes 1 and 2 pass and the third and later ones fail. A failed write
    // is left out of calls, so its bytes do not show in Written().
    if (failWriteFrom != 0 && m_writes >= failWriteFrom) {
        log.push_back("write failed");
        return false;
    }
    calls.push_back({Call::Kind::Write, {}, {}, std::string(static_cast<const char*>(data), size)});
    log.push_back("write " + std::to_string(size));
    return true;
}

bool RecordingSerialLayer::Drain(SerialHandle port) {
    Check(port);
    calls.push_back({Call::Kind::Drain, {}, {}, {}});
    log.push_back(failDrain ? "drain failed" : "drain");
    return !failDrain;
}

void RecordingSerialLayer::Close(SerialHandle port) {
    Check(port);
    calls.push_back({Call::Kind::Close, {}, {}, {}});
    log.push_back("close");
    --m_held;
}

std::string RecordingSerialLayer::Written() const {
    std::string written;
    for (const Call& call : calls) {
        // Only Write calls carry bytes; the other kinds add an empty string.
        written += call.bytes;
    }
    return written;
}

std::vector<RecordingSerialLayer::Call::Kind> RecordingSerialLayer::Kinds() const {
    std::vector<Call::Kind> kinds;
    for (const Call& call : calls) {
        kinds.push_back(call.kind);
    }
    return kinds;
}

std::vector<RecordingSerialLayer::PortSettings> RecordingSerialLayer::Applied() const {
    std::vector<PortSettings> applied;
    for (const Call& call : calls) {
        if (call.kind == Call::Kind::ApplySettings) {
            applied.push_back(call.settings);
        }
    }
    return applied;
}

void RecordingSerialLayer::Check(SerialHandle port) {
    // Use after the last Close counts as wrong too, even with the right number. The flag is never
    // reset here, and the call itself goes on.
    if (port != handle || m_held <= 0) {
        wrongHandleSeen = true;
    }
}
