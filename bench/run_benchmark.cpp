// SPDX-License-Identifier: GPL-3.0-or-later
// Times one real programming run: the window's "&Programowanie" with its
// 500 ms timer, into a pseudo terminal. A second process listens on the other
// end of the line and time-stamps where each record arrives; the run's own
// process measures the CPU time it spends. Start it through
// scripts/benchmark-run.sh, which makes the line with socat.
//
//   programator_run_benchmark <device folder> <listening end>
//
// The device folder must hold a link COM1 to a pseudo terminal; the run opens
// COM1 through it and never any other port. The data file of the run's save
// is written into the same folder.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QProperty>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/common/message_boxes.h"
#include "app/window/form1.h"
#include "bench/record_pace.h"
#include "device/device_record.h"
#include "device/port_paths.h"
#include "device/serial_layer.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"

namespace {

using app::MessageBoxes;
using app::TForm1;
using device::DeviceRecord;
using device::PortPath;
using phonebook::PhoneBookTable;
using storage::DataFileName;
using storage::FormatTableFile;
using storage::ReplaceFileContent;

constexpr int kRecords = PhoneBookTable::SlotCount;
constexpr int kStreamBytes = kRecords * DeviceRecord::Size;
constexpr int kListenTimeoutMs = 90'000;

std::int64_t Now(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "programator_run_benchmark: %s\n", why.c_str());
    std::exit(1);
}

// The boxes of the run go to the terminal; none waits for a user.
class PrintedMessageBoxes : public MessageBoxes {
public:
    void ShowError(const std::string& text) override { Print("error", text); }
    void ShowInformation(const std::string& text) override { Print("information", text); }
    void ShowActionError(const std::string& text) override { Print("error", text); }
    void ShowActionInformation(const std::string& text) override { Print("information", text); }
    void ShowException(const std::string& text) override { Print("exception", text); }

private:
    static void Print(const char* kind, std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::fprintf(stderr, "[%s box] %s\n", kind, text.c_str());
    }
};

struct Arrivals {
    std::string bytes;
    std::vector<std::int64_t> recordStarts;  // CLOCK_MONOTONIC, ns
};

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, next, size);
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
    char* next = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t count = read(fd, next, size);
        if (count <= 0) {
            return false;
        }
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// The listening process: reads the line until the whole stream has come, and
// notes the time at which the first byte of each record arrived.
[[noreturn]] void Listen(const char* linePath, int ready, int results) {
    const int line = open(linePath, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const char started = line >= 0 ? 1 : 0;
    (void)!write(ready, &started, 1);
    close(ready);
    Arrivals arrivals;
    std::vector<bench::LineRead> reads;
    const std::int64_t deadline = Now(CLOCK_MONOTONIC) + kListenTimeoutMs * 1'000'000LL;
    while (line >= 0 && arrivals.bytes.size() < static_cast<std::size_t>(kStreamBytes) &&
           Now(CLOCK_MONOTONIC) < deadline) {
        pollfd waiting{line, POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t count = read(line, buffer, sizeof buffer);
        const std::int64_t arrived = Now(CLOCK_MONOTONIC);
        if (count <= 0) {
            continue;
        }
        reads.push_back({arrived, arrivals.bytes.size(), static_cast<std::size_t>(count)});
        arrivals.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    arrivals.recordStarts = bench::RecordStarts(reads, DeviceRecord::Size);
    const std::uint64_t byteCount = arrivals.bytes.size();
    const std::uint64_t startCount = arrivals.recordStarts.size();
    const bool sent =
        WriteAll(results, &byteCount, sizeof byteCount) &&
        WriteAll(results, arrivals.bytes.data(), arrivals.bytes.size()) &&
        WriteAll(results, &startCount, sizeof startCount) &&
        WriteAll(results, arrivals.recordStarts.data(), startCount * sizeof(std::int64_t));
    _exit(sent ? 0 : 1);
}

Arrivals ReceiveArrivals(int results) {
    Arrivals arrivals;
    std::uint64_t count = 0;
    if (!ReadAll(results, &count, sizeof count)) {
        Fail("the listening process sent nothing");
    }
    arrivals.bytes.resize(count);
    if (!ReadAll(results, arrivals.bytes.data(), count) ||
        !ReadAll(results, &count, sizeof count)) {
        Fail("the listening process broke off");
    }
    arrivals.recordStarts.resize(count);
    if (!ReadAll(results, arrivals.recordStarts.data(), count * sizeof(std::int64_t))) {
        Fail("the listening process broke off");
    }
    return arrivals;
}

// A table with something in every slot, as a full phone book would have.
void FillTable(PhoneBookTable& table) {
    for (int p = 0; p < kRecords; ++p) {
        table.SetSlotDescription(p, "Numer " + std::to_string(p) + " \xB3\xB9\xF3");
        table.SetSlotNumber(p, std::to_string(48'000'000'000LL + p * 1'234'567LL));
    }
}

double Ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 3) {
        Fail("usage: programator_run_benchmark <device folder> <listening end>");
    }
    const std::string devices = argv[1];
    // The run may reach a pseudo terminal only: never a real serial port.
    char* port = realpath(PortPath(devices, "COM1").c_str(), nullptr);
    if (port == nullptr || std::string(port).rfind("/dev/pts/", 0) != 0) {
        Fail(devices + "/COM1 must be a link to a pseudo terminal (/dev/pts/N)");
    }
    std::printf("port            %s/COM1 -> %s\n", devices.c_str(), port);
    std::free(port);
    if (chdir(devices.c_str()) != 0) {
        Fail("cannot enter " + devices);
    }

    int ready[2];
    int results[2];
    if (pipe(ready) != 0 || pipe(results) != 0) {
        Fail("no pipes");
    }
    const pid_t listener = fork();
    if (listener < 0) {
        Fail("cannot start the listening process");
    }
    if (listener == 0) {
        close(ready[0]);
        close(results[0]);
        Listen(argv[2], ready[1], results[1]);
    }
    close(ready[1]);
    close(results[1]);
    char started = 0;
    if (read(ready[0], &started, 1) != 1 || started != 1) {
        Fail(std::string("cannot listen on ") + argv[2]);
    }
    close(ready[0]);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    PrintedMessageBoxes boxes;
    // The program's own serial layer, with the system's lock folder and
    // process folder: socat, which keeps the port side of its line open, is
    // the line's far end and holds no port of its own.
    TForm1 window(boxes, device::SystemSerialLayer(), devices);
    FillTable(window.Table());
    // The window loads the data file when it first comes up: the same table.
    ReplaceFileContent(DataFileName, FormatTableFile(window.Table()));
    window.show();
    QCoreApplication::processEvents();

    QEventLoop run;
    QObject::connect(window.Timer1, &QTimer::timeout, &run, [&] {
        if (!window.Timer1->isActive()) {
            run.quit();
        }
    });
    // The run's schedule counts from the moment Timer1 starts.
    std::int64_t timerStarted = 0;
    const auto timerNotifier = window.Timer1->bindableActive().onValueChanged([&] {
        if (window.Timer1->isActive() && timerStarted == 0) {
            timerStarted = Now(CLOCK_MONOTONIC);
        }
    });
    const std::int64_t clicked = Now(CLOCK_MONOTONIC);
    const std::int64_t cpuAtStart = Now(CLOCK_PROCESS_CPUTIME_ID);
    window.Button1->click();
    const std::int64_t clickReturned = Now(CLOCK_MONOTONIC);
    if (window.Timer1->isActive()) {
        run.exec();
    }
    const std::int64_t end = Now(CLOCK_MONOTONIC);
    const std::int64_t cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpuAtStart;

    const Arrivals arrivals = ReceiveArrivals(results[0]);
    int status = 0;
    waitpid(listener, &status, 0);

    const std::string expected = device::RecordStream(window.Table());
    std::printf("received        %zu bytes, %zu records, %s\n", arrivals.bytes.size(),
                arrivals.recordStarts.size(),
                arrivals.bytes == expected ? "the stream as sent" : "NOT the stream sent");
    if (arrivals.recordStarts.empty()) {
        return 1;
    }

    if (timerStarted == 0) {
        Fail("the run did not start");
    }
    std::printf(
        "start           Timer1 started %.3f ms after the click began (slot check, port "
        "set-up, input blocked); the click took %.3f ms with the save\n",
        Ms(timerStarted - clicked), Ms(clickReturned - clicked));
    // Where each record arrived against where it is due: (p + 1) x 500 ms.
    auto report = [&](const char* what, std::int64_t start) {
        const std::vector<std::int64_t> offsets =
            bench::ScheduleOffsets(arrivals.recordStarts, start, 1);
        const bench::PaceSummary pace = bench::SummarizePace(offsets);
        std::printf(
            "start offset    from %s: median %+.3f ms, worst %+.3f ms (record %zu), "
            "first %+.3f ms, last %+.3f ms\n",
            what, pace.medianMs, pace.worstMs, pace.worstRecord, Ms(offsets.front()),
            Ms(offsets.back()));
    };
    report("Timer1's start", timerStarted);
    report("the click     ", clicked);
    std::printf(
        "duration        %.3f s from the click to the last record, %.3f s to the end of "
        "the run\n",
        Ms(arrivals.recordStarts.back() - clicked) / 1000.0, Ms(end - clicked) / 1000.0);
    std::printf(
        "cpu time        %.1f ms in the program's process from the click to the end "
        "(%.3f %% of the run)\n",
        Ms(cpu), 100.0 * static_cast<double>(cpu) / static_cast<double>(end - clicked));
    return arrivals.bytes == expected && status == 0 ? 0 : 1;
}
