// SPDX-License-Identifier: GPL-3.0-or-later
// Times the import of contacts files as the preview needs them (the file read
// from the disk and recognised, every row cleaned and placed, once as it
// opens and once more for another placement) and the paste of the same text
// into the grid, and takes the peak memory of each above the size of the
// program before it began. Two sets of files, made here: realistic ones of
// 10,000 contacts as phones and address books write them, and files of about
// 10 MB in the worst shapes that the readers have met (a name of a megabyte,
// a million lines, a line of nothing but separators...).
//
// Each file is read in a process of its own, so that one file's peak is not
// another's; that process is given a memory ceiling and a time limit, so
// that a reader that takes gigabytes or never ends is reported as such.
// Linux only (/proc/self/status). scripts/benchmark-import.sh builds and
// runs it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "contacts/number_cleaning.h"
#include "phonebook/pasted_rows.h"
#include "phonebook/phone_book_table.h"

namespace {

constexpr int kContacts = 10000;
constexpr int kRounds = 3;
constexpr unsigned kSecondsAllowed = 60;
constexpr rlim_t kMemoryCeiling = rlim_t{4} << 30;  // address space of one reading
constexpr std::size_t kShapeSize = 10u * 1000u * 1000u;

// Both lists need at least ten entries, because the generators index them modulo 10.
const char* const kFirstNames[] = {"Grażyna", "Krzysztof", "Łucja",  "Józef",  "Małgorzata",
                                   "Żaneta",  "Ścibor",    "Bożena", "Tomasz", "Zofia"};
const char* const kLastNames[] = {"Żuławska",  "Wierzbięta-Kołodziejczyk",
                                  "Świątek",   "Ślusarz",
                                  "Dąbrowska", "Brzęczyszczykiewicz",
                                  "Kęsicka",   "Wróbel",
                                  "Nowak",     "Grześ"};

// The first name changes with each contact, the last name with every ten, and the index at the end
// keeps names distinct. Contact 123 becomes "Józef Świątek 123".
std::string Name(int i) {
    return std::string(kFirstNames[i % 10]) + " " + kLastNames[(i / 10) % 10] + " " +
           std::to_string(i);
}

// Here k picks the contact's first (0) or second (1) number and shifts the leading group by 100.
// Contact 123 gets "+48 523 001 861" and "+48 623 001 862".
std::string Number(int i, int k) {
    char text[32];
    std::snprintf(text, sizeof text, "+48 %03d %03d %03d", 500 + k * 100 + i % 100,
                  (i / 100) % 1000, (i * 7 + k) % 1000);
    return text;
}

// Encodes bytes, not characters, so "ż" in UTF-8 becomes "=C5=BC". The result holds soft line
// breaks but no final one; the caller ends the line.
std::string QuotedPrintable(const std::string& text) {
    std::string out;
    int width = 0;
    for (const char byte : text) {
        // Without the unsigned cast a byte from 0x80 up could be negative, miss the test below and
        // print as more than two hex digits.
        const auto c = static_cast<unsigned char>(byte);
        char piece[4];
        if (c >= 0x80 || c == '=') {
            std::snprintf(piece, sizeof piece, "=%02X", c);
        } else {
            piece[0] = static_cast<char>(c);
            piece[1] = '\0';
        }
        // The width is checked for the whole piece before it is added, so a break never splits an
        // escape such as "=C5". With the "=" of the soft break a line of the value has at most 75
        // characters.
        if (width + static_cast<int>(std::char_traits<char>::length(piece)) > 74) {
            out += "=\r\n";
            width = 0;
        }
        out += piece;
        width += static_cast<int>(std::char_traits<char>::length(piece));
    }
    return out;
}

// A phone's vCard 2.1 export: names in QUOTED-PRINTABLE UTF-8, two numbers
// each, every tenth with a small photo.
std::string PhoneVCards() {
    std::string file;
    for (int i = 0; i < kContacts; ++i) {
        file += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
        file += "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + QuotedPrintable(Name(i)) + "\r\n";
        file += "TEL;CELL:" + Number(i, 0) + "\r\nTEL;HOME:" + Number(i, 1) + "\r\n";
        // Contacts 0, 10, 20 and so on get a photo, 1,000 in all. Its data runs over an indented
        // second line and ends with an empty one, so a reader has to skip more than one line.
        if (i % 10 == 0) {
            file +=
                "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAg\r\n"
                "  CQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/wAALCAABAAEBAREA/8QAFAA\r\n\r\n";
        }
        file += "END:VCARD\r\n";
    }
    return file;
}

// Google Contacts' CSV: one or two numbers per contact.
std::string GoogleCsv() {
    std::string file =
        "First Name,Middle Name,Last Name,Labels,Phone 1 - Label,Phone 1 - Value,Phone 2 - "
        "Label,Phone 2 - Value\r\n";
    // Each row fills all eight columns. Even contacts have a second number; for odd ones the lone
    // comma leaves the last label and value empty.
    for (int i = 0; i < kContacts; ++i) {
        file += std::string(kFirstNames[i % 10]) + ",," + kLastNames[(i / 10) % 10] + " " +
                std::to_string(i) + ",* myContacts,Mobile," + Number(i, 0) + "," +
                (i % 2 == 0 ? "Home," + Number(i, 1) : ",") + "\r\n";
    }
    return file;
}

// A spreadsheet's CSV: semicolons, one number per line.
std::string SpreadsheetCsv() {
    std::string file = "Nazwisko i imię;Telefon;Uwagi\r\n";
    for (int i = 0; i < kContacts; ++i) {
        // Cutting four characters drops "+48 ", leaving a national number such as "523 001 861".
        // The semicolon inside the quoted note makes the reader honour quotes when it splits the
        // columns.
        file += "\"" + Name(i) + "\";" + Number(i, 0).substr(4) + ";\"uwaga; " + std::to_string(i) +
                "\"\r\n";
    }
    return file;
}

// `head`, then `piece` as often as it fits in `size` bytes with `tail`.
std::string Repeated(const std::string& head, const std::string& piece, const std::string& tail,
                     std::size_t size = kShapeSize) {
    std::string file = head;
    const std::size_t room = size - head.size() - tail.size();
    file.reserve(size);
    for (std::size_t i = 0; i + piece.size() <= room; i += piece.size()) {
        file += piece;
    }
    return file + tail;
}

const char kCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan Kowalski\r\nTEL:600100200\r\nEND:VCARD\r\n";

std::string NameWithManyNumbers() {
    std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(1000 * 1000, 'a') + "\r\n";
    for (int i = 0; i < 1000; ++i) {
        file += "TEL;TYPE=CELL:600" + std::to_string(100000 + i) + "\r\n";
    }
    return file + "END:VCARD\r\n";
}

std::string CardWithMillionNumbers() {
    std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan\r\n";
    for (int i = 0; i < 1000 * 1000 && file.size() < kShapeSize - 20; ++i) {
        file += "TEL:" + std::to_string(i) + "\n";
    }
    return file + "END:VCARD\r\n";
}

std::string GoogleCell(int numbers) {
    std::string file = "Name,Phone 1 - Label,Phone 1 - Value\r\nJan Kowalski,Mobile,";
    for (int i = 0; i < numbers; ++i) {
        file += (i > 0 ? ":::" : "") + std::to_string(1000000 + i);
    }
    return file + "\r\n";
}

struct File {
    const char* name;
    std::function<std::string()> make;
};

const std::vector<File>& Files() {
    static const std::vector<File> files = {
        {"vCard 2.1 (QP, 2 TEL)", PhoneVCards},
        {"Google CSV (1-2 numbers)", GoogleCsv},
        {"spreadsheet CSV (;)", SpreadsheetCsv},
        {"vCard: 1 MB name, 1000 TEL", NameWithManyNumbers},
        {"vCard: 10 MB name",
         [] { return Repeated("BEGIN:VCARD\nFN:", "a", "\nTEL:1\nEND:VCARD\n"); }},
        {"vCard: many parameters",
         [] { return Repeated("BEGIN:VCARD\nTEL", ";a", ":600100200\nEND:VCARD\n"); }},
        {"vCard: 1M numbers, one card", CardWithMillionNumbers},
        {"vCard: 10M empty lines", [] { return Repeated(kCard, "\n", ""); }},
        {"vCard: CR-only lines",
         [] { return Repeated("", "BEGIN:VCARD\rFN:Jan\rTEL:600100200\rEND:VCARD\r", ""); }},
        {"vCard: many folds",
         [] { return Repeated("BEGIN:VCARD\nFN:a", "\n b", "\nTEL:1\nEND:VCARD\n"); }},
        {"CSV: a\\n x 5.2M", [] { return Repeated("", "a\n", ""); }},
        {"CSV: a;1 rows", [] { return Repeated("", "a;1\n", ""); }},
        {"CSV: one line of ;", [] { return Repeated("", ";", ""); }},
        {"CSV: many columns",
         [] {
             return Repeated("", "k;", "").substr(0, kShapeSize / 2) + "\n" +
                    Repeated("", "1;", "", kShapeSize / 2 - 1);
         }},
        {"CSV: 1M empty lines",
         [] { return Repeated("Imię;Telefon\r\nJan;600100200\r\n", "\r\n", ""); }},
        {"CSV: 10 MB cell", [] { return Repeated("Imię;Telefon\r\n\"", "a", "\";600100200\r\n"); }},
        {"Google: 50,000 in one cell", [] { return GoogleCell(50000); }},
        {"Google: 900,000 in one cell", [] { return GoogleCell(900000); }},
        {"paste: a\\t1 rows", [] { return Repeated("", "a\t1\n", ""); }},
        {"paste: one line of tabs", [] { return Repeated("Jan\t600100200", "\t", ""); }},
    };
    return files;
}

// One figure of /proc/self/status, in kB.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::atol(line.c_str() + length + 1);
        }
    }
    return -1;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// In the reading process: one import (or paste) of the file, its outcome in
// one line on stdout: milliseconds, megabytes above idle, what came out.
int ReadOnce(const std::string& mode, const std::string& path) {
    std::string text;
    if (mode == "paste") {
        // The clipboard's text is there before the paste begins.
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The peak from here on (Linux 4.0 and later): the clipboard's reading
    // is not the paste's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long idle = StatusKilobytes("VmRSS");
    std::string outcome;
    const auto start = std::chrono::steady_clock::now();
    try {
        if (mode == "import") {
            const contacts::ImportSource source = contacts::ReadImportFile(path);
            phonebook::PhoneBookTable table;
            contacts::ImportPlan plan(table, source.rows);
            plan.SetPlacement({contacts::Placement::Mode::ReplaceTable, 0});
            outcome = std::to_string(plan.Rows().size()) + " rows, " +
                      std::to_string(plan.PlacedCount()) + " placed, " +
                      std::to_string(plan.RowsThatDoNotFit().size()) + " not fitting";
        } else {
            const phonebook::PastePlan plan = phonebook::PlanPaste(
                text, 0, phonebook::PastePlacement::FromFirstSlot,
                [](const std::string& number) -> std::optional<std::string> {
                    const contacts::CleanedNumber cleaned = contacts::CleanNumber(number);
                    if ((cleaned.flags & contacts::BlockingFlags) != 0) {
                        return std::nullopt;
                    }
                    return cleaned.digits;
                });
            outcome = plan.Refused() ? "refused: " + FirstLine(plan.refusal)
                                     : std::to_string(plan.placed.size()) + " slots";
        }
    } catch (const contacts::ImportError& error) {
        outcome = "refused: " + FirstLine(error.what());
    } catch (const std::bad_alloc&) {
        outcome = "std::bad_alloc";
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKilobytes("VmHWM");
    std::printf("%.1f %.1f %s\n", milliseconds, static_cast<double>(peak - idle) / 1024.0,
                outcome.c_str());
    return 0;
}

struct Reading {
    double milliseconds = 0;
    double megabytes = 0;
    std::string outcome;  // or why the process ended
};

// The file read in a process of its own, under the ceiling and the limit.
Reading ReadInChild(const std::string& self, const std::string& mode, const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {0, 0, "no pipe"};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        const rlimit memory{kMemoryCeiling, kMemoryCeiling};
        setrlimit(RLIMIT_AS, &memory);
        alarm(kSecondsAllowed);
        execl(self.c_str(), self.c_str(), mode.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return {0, 0,
                WTERMSIG(status) == SIGALRM
                    ? "did not end within " + std::to_string(kSecondsAllowed) + " s"
                    : std::string("killed by ") + strsignal(WTERMSIG(status))};
    }
    Reading reading;
    std::istringstream line(output);
    line >> reading.milliseconds >> reading.megabytes;
    std::getline(line >> std::ws, reading.outcome);
    return reading;
}

void Measure(const std::string& self, const File& file, const std::filesystem::path& path) {
    const std::string bytes = file.make();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::printf("%-30s %6.2f MB\n", file.name, static_cast<double>(bytes.size()) / 1e6);
    for (const char* mode : {"import", "paste"}) {
        std::optional<Reading> best;
        double peak = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Reading reading = ReadInChild(self, mode, path.string());
            peak = std::max(peak, reading.megabytes);
            if (!best || reading.milliseconds < best->milliseconds) {
                best = reading;
            }
            if (reading.milliseconds == 0) {
                break;  // killed: once is enough
            }
        }
        std::printf("    %-6s %8.1f ms %8.1f MB   %s\n", mode, best->milliseconds, peak,
                    best->outcome.c_str());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        return ReadOnce(argv[1], argv[2]);
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "programator-import-benchmark";
    std::filesystem::create_directories(folder);
    std::printf(
        "Per file: import (read, preview, another placement) and paste into the grid;\n"
        "best time of %d rounds, peak memory above the size before it began (VmHWM - VmRSS).\n",
        kRounds);
    for (const File& file : Files()) {
        Measure(self, file, folder / "kontakty");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
