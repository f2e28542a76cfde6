// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/record_pace.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

double Ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

// The reads must be in stream order for the result's index to be the record's number, and
// recordSize must not be zero.
std::vector<std::int64_t> RecordStarts(const std::vector<LineRead>& reads, std::size_t recordSize) {
    std::vector<std::int64_t> starts;
    for (const LineRead& read : reads) {
        // The first record boundary at or after the read's first byte.
        std::size_t boundary = (read.offset + recordSize - 1) / recordSize * recordSize;
        // With records of 10 bytes, a read of 20 bytes at offset 15 holds the boundaries 20 and 30
        // and gives two starts with the same time; one of 4 bytes at offset 16 gives none.
        for (; boundary < read.offset + read.length; boundary += recordSize) {
            starts.push_back(read.atNs);
        }
    }
    return starts;
}

std::vector<std::int64_t> ScheduleOffsets(const std::vector<std::int64_t>& starts,
                                          std::int64_t originNs, std::int64_t firstDueTick) {
    std::vector<std::int64_t> offsets;
    offsets.reserve(starts.size());
    for (std::size_t p = 0; p < starts.size(); ++p) {
        // With firstDueTick 1, record 0 is due 500 ms after the origin; arriving at 501.2 ms it
        // gets an offset of +1.2 ms.
        const std::int64_t due =
            originNs + (static_cast<std::int64_t>(p) + firstDueTick) * RecordIntervalNs;
        offsets.push_back(starts[p] - due);
    }
    return offsets;
}

PaceSummary SummarizePace(const std::vector<std::int64_t>& offsetsNs) {
    if (offsetsNs.empty()) {
        throw std::invalid_argument("no records to take the pace of");
    }
    // A copy is sorted, because the worst record's index below needs the original order.
    std::vector<std::int64_t> sorted = offsetsNs;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const double median = sorted.size() % 2 == 1
                              ? Ms(sorted[middle])
                              : (Ms(sorted[middle - 1]) + Ms(sorted[middle])) / 2;
    // Compared by size without sign, so -3 ms beats +2 ms. Among equals the earliest record is
    // reported.
    const auto worst = std::max_element(
        offsetsNs.begin(), offsetsNs.end(),
        [](std::int64_t a, std::int64_t b) { return std::llabs(a) < std::llabs(b); });
    return {median, Ms(*worst), static_cast<std::size_t>(worst - offsetsNs.begin())};
}

}  // namespace bench
