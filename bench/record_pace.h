// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// The pace of a programming run as the far end of the line sees it: when
// each record began to arrive, against the run's schedule of one record every
// 500 ms. The benchmark and the checks of the Windows build report the same
// figures from these.

constexpr std::int64_t RecordIntervalNs = 500'000'000;

// One read from the line: when it returned (ns of a monotonic clock), where
// its first byte sits in the stream, and how many bytes it brought.
struct LineRead {
    std::int64_t atNs;
    std::size_t offset;
    std::size_t length;
};

// The time each record began to arrive: that of the read holding its first
// byte. Only the records whose first byte came are listed.
std::vector<std::int64_t> RecordStarts(const std::vector<LineRead>& reads, std::size_t recordSize);

// How far each record came from its due time, in ns (late is positive):
// record p is due at originNs + (p + firstDueTick) x 500 ms.
std::vector<std::int64_t> ScheduleOffsets(const std::vector<std::int64_t>& starts,
                                          std::int64_t originNs, std::int64_t firstDueTick);

struct PaceSummary {
    double medianMs;  // of the two middle offsets when their count is even
    double worstMs;   // the offset farthest from zero, with its sign
    std::size_t worstRecord;
};

// The median and the worst of the offsets; there must be at least one.
PaceSummary SummarizePace(const std::vector<std::int64_t>& offsetsNs);

}  // namespace bench
