// SPDX-License-Identifier: GPL-3.0-or-later
// The pace figures of a run, as the benchmark and the line reader of the
// Windows checks print them.
#include "bench/record_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using bench::LineRead;
using bench::RecordStarts;
using bench::ScheduleOffsets;
using bench::SummarizePace;

constexpr std::int64_t kMs = 1'000'000;

TEST(RecordPaceTest, EachRecordStartsWithTheReadOfItsFirstByte) {
    struct Case {
        const char* what;
        std::vector<LineRead> reads;
        std::vector<std::int64_t> starts;
    };
    const Case cases[] = {
        {"one read a record", {{10, 0, 33}, {20, 33, 33}, {30, 66, 33}}, {10, 20, 30}},
        {"a record split over two reads", {{10, 0, 20}, {15, 20, 13}, {20, 33, 33}}, {10, 20}},
        {"a read that ends one record and starts the next", {{10, 0, 40}, {20, 40, 26}}, {10, 10}},
        {"two records and a half in one read", {{10, 0, 83}}, {10, 10, 10}},
        {"a read that starts past a boundary", {{10, 0, 10}, {20, 10, 30}, {30, 40, 26}}, {10, 20}},
        {"nothing read", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordStarts(c.reads, 33), c.starts);
    }
}

TEST(RecordPaceTest, OffsetsCountFromTheOriginAndTheFirstDueTick) {
    const std::vector<std::int64_t> starts = {1000 * kMs, 1502 * kMs, 1999 * kMs};
    EXPECT_EQ(ScheduleOffsets(starts, 1000 * kMs, 0),
              (std::vector<std::int64_t>{0, 2 * kMs, -1 * kMs}));
    // The run's first record is due one tick after the timer starts.
    EXPECT_EQ(ScheduleOffsets(starts, 500 * kMs, 1),
              (std::vector<std::int64_t>{0, 2 * kMs, -1 * kMs}));
    EXPECT_EQ(ScheduleOffsets(starts, 0, 1),
              (std::vector<std::int64_t>{500 * kMs, 502 * kMs, 499 * kMs}));
}

TEST(RecordPaceTest, MedianAndWorstOffset) {
    // Odd count: the middle one; even: between the two middle ones.
    EXPECT_DOUBLE_EQ(SummarizePace({3 * kMs, -1 * kMs, 2 * kMs}).medianMs, 2.0);
    EXPECT_DOUBLE_EQ(SummarizePace({4 * kMs, 1 * kMs, 2 * kMs, 8 * kMs}).medianMs, 3.0);
    // The worst is the one farthest from its time, early or late, with its
    // sign and its record.
    const bench::PaceSummary early = SummarizePace({1 * kMs, -7 * kMs, 5 * kMs});
    EXPECT_DOUBLE_EQ(early.worstMs, -7.0);
    EXPECT_EQ(early.worstRecord, 1u);
    const bench::PaceSummary late = SummarizePace({0, 250 * kMs + 1, -250 * kMs});
    EXPECT_DOUBLE_EQ(late.worstMs, 250.000001);
    EXPECT_EQ(late.worstRecord, 1u);
    EXPECT_THROW(SummarizePace({}), std::invalid_argument);
}

}  // namespace
