// SPDX-License-Identifier: GPL-3.0-or-later
// Times the import of 10,000 contacts as the preview needs them: the file
// read from the disk and recognised, every row cleaned and placed, once as
// it opens and once more for another placement. Files of three kinds, made
// here as phones and address books write them. Prints the best and the
// median of several rounds; scripts/benchmark-import.sh builds and runs it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "phonebook/phone_book_table.h"

namespace {

constexpr int kContacts = 10000;
// An odd count gives the median a true middle value: of 7 sorted times, the one at index 3.
constexpr int kRounds = 7;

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

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Writes the file once, then times reading and planning in separate rounds. The bytes are built by
// the caller beforehand, so making them is not part of any time.
void Measure(const char* name, const std::string& bytes, const std::filesystem::path& path) {
    {
        // The inner block closes the stream, so the content is flushed to the file before the
        // first round reads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<double> reads;
    std::vector<double> plans;
    std::size_t rows = 0;
    int placed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const contacts::ImportSource source = contacts::ReadImportFile(path.u8string());
        const auto read = std::chrono::steady_clock::now();
        // A fresh table and plan each round, so no round profits from the placement of the one
        // before.
        phonebook::PhoneBookTable table;
        contacts::ImportPlan plan(table, source.rows);
        plan.SetPlacement({contacts::Placement::Mode::ReplaceTable, 0});
        // Asked for inside the timed span, so that listing the rows without room counts towards
        // the preview's time.
        const std::size_t notFitting = plan.RowsThatDoNotFit().size();
        const auto planned = std::chrono::steady_clock::now();
        reads.push_back(Milliseconds(read - start));
        plans.push_back(Milliseconds(planned - read));
        // The row and placed counts are overwritten each round; the line printed shows those of
        // the last one, taken after the clock was read.
        rows = plan.Rows().size();
        placed = plan.PlacedCount();
        (void)notFitting;
    }
    std::vector<double> totals;
    for (int i = 0; i < kRounds; ++i) {
        // Totals are summed per round, so the best total may exceed the best read plus the best
        // preview when these fall in different rounds.
        totals.push_back(reads[static_cast<std::size_t>(i)] + plans[static_cast<std::size_t>(i)]);
    }
    auto best = [](std::vector<double> values) {
        return *std::min_element(values.begin(), values.end());
    };
    // Sorts its own copy, so the caller's times stay in round order.
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf(
        "%-26s %6.2f MB  %5zu rows (%d placed)  read %7.1f ms  preview %6.1f ms  "
        "total %7.1f ms best, %7.1f ms median\n",
        name, static_cast<double>(bytes.size()) / 1e6, rows, placed, best(reads), best(plans),
        best(totals), median(totals));
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "programator-import-benchmark";
    std::filesystem::create_directories(folder);
    std::printf("%d contacts per file, %d rounds each\n", kContacts, kRounds);
    Measure("vCard 2.1 (QP, 2 TEL)", PhoneVCards(), folder / "kontakty.vcf");
    Measure("Google CSV (1-2 numbers)", GoogleCsv(), folder / "google.csv");
    Measure("spreadsheet CSV (;)", SpreadsheetCsv(), folder / "arkusz.csv");
    // Removes the folder with everything in it, so nothing else should be kept there.
    std::filesystem::remove_all(folder);
    return 0;
}
