// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the far end of a serial line (a pseudo terminal) and time-stamps
// what arrives, for the checks of a programming run:
//
//     programator_line_reader DEVICE BYTES_FILE TIMES_FILE COUNT SECONDS
//
// It puts the line in raw mode, then writes every byte it reads to
// BYTES_FILE and, for every read, one line "<CLOCK_MONOTONIC ns> <offset>
// <length>" to TIMES_FILE, where offset is the position of the read's first
// byte in the stream. It stops after COUNT bytes (status 0), or once SECONDS
// have passed since the first byte, or since the start when none came
// (status 1). A line "ready" on stdout tells that it is listening.
//
// When COUNT bytes are whole records of a programming run, it then prints
// the run's pace: when each record began to arrive against the first record
// and one record every 500 ms, as one line
//
//     pace: median +0.222 ms, worst +3.603 ms (record 121), last record 63.500 s after the first
//
// and each record's offset in ms on stderr, one "<record> <offset>" a line.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/record_pace.h"
#include "device/device_record.h"

namespace {

std::int64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: programator_line_reader DEVICE BYTES_FILE TIMES_FILE COUNT SECONDS\n");
        return 2;
    }
    const long count = std::strtol(argv[4], nullptr, 10);
    const long seconds = std::strtol(argv[5], nullptr, 10);
    if (count <= 0 || seconds <= 0) {
        std::fprintf(stderr, "programator_line_reader: COUNT and SECONDS must be positive\n");
        return 2;
    }

    const int line = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line < 0) {
        std::fprintf(stderr, "programator_line_reader: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    termios settings;
    if (tcgetattr(line, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(line, TCSANOW, &settings);
    }
    std::FILE* bytes = std::fopen(argv[2], "wb");
    std::FILE* times = std::fopen(argv[3], "w");
    if (!bytes || !times) {
        std::fprintf(stderr, "programator_line_reader: cannot write %s or %s\n", argv[2], argv[3]);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    const std::int64_t limitNs = static_cast<std::int64_t>(seconds) * 1'000'000'000;
    std::int64_t since = NowNs();
    bool started = false;
    long received = 0;
    std::vector<bench::LineRead> reads;
    while (received < count) {
        const std::int64_t left = limitNs - (NowNs() - since);
        if (left <= 0) {
            break;
        }
        pollfd waiting = {line, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left / 1'000'000) + 1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        if (!(waiting.revents & POLLIN)) {
            // The port side is not open (POLLHUP): wait for it to come.
            usleep(10'000);
            continue;
        }
        unsigned char buffer[4096];
        const ssize_t got = read(line, buffer, sizeof buffer);
        const std::int64_t at = NowNs();
        if (got <= 0) {
            if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                std::fprintf(stderr, "programator_line_reader: read: %s\n", std::strerror(errno));
                return 2;
            }
            usleep(10'000);
            continue;
        }
        if (!started) {
            started = true;
            since = at;
        }
        std::fwrite(buffer, 1, static_cast<std::size_t>(got), bytes);
        std::fflush(bytes);
        std::fprintf(times, "%lld %ld %zd\n", static_cast<long long>(at), received, got);
        std::fflush(times);
        reads.push_back({at, static_cast<std::size_t>(received), static_cast<std::size_t>(got)});
        received += got;
    }
    std::fclose(bytes);
    std::fclose(times);
    close(line);
    if (received < count) {
        return 1;
    }

    constexpr long kRecordSize = device::DeviceRecord::Size;
    if (count % kRecordSize == 0) {
        const std::vector<std::int64_t> starts =
            bench::RecordStarts(reads, static_cast<std::size_t>(kRecordSize));
        const std::vector<std::int64_t> offsets = bench::ScheduleOffsets(starts, starts.front(), 0);
        for (std::size_t p = 0; p < offsets.size(); ++p) {
            std::fprintf(stderr, "%zu %.3f\n", p, static_cast<double>(offsets[p]) / 1e6);
        }
        const bench::PaceSummary pace = bench::SummarizePace(offsets);
        std::printf(
            "pace: median %+.3f ms, worst %+.3f ms (record %zu), last record %.3f s after the "
            "first\n",
            pace.medianMs, pace.worstMs, pace.worstRecord,
            static_cast<double>(starts.back() - starts.front()) / 1e9);
    }
    return 0;
}
