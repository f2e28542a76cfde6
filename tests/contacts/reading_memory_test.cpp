// SPDX-License-Identifier: GPL-3.0-or-later
// The memory that the readers take for files of the shapes that made them
// take gigabytes: the peak of the bytes allocated while one reading runs,
// against the size of its input. A reader that keeps a string or a list
// entry for each line, cell or parameter takes thirty and more times the
// input for these shapes; one that reads in place stays within a few times.
// This program's operator new counts the bytes (every test here).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "contacts/csv_reader.h"
#include "contacts/import_source.h"
#include "contacts/vcard_reader.h"
#include "phonebook/pasted_rows.h"

namespace {

std::size_t g_allocated = 0;
std::size_t g_peak = 0;

// Each block carries its size in front, as much room as malloc's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    g_allocated += size;
    if (g_allocated > g_peak) {
        g_peak = g_allocated;
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kHeader;
    g_allocated -= *static_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Release(pointer);
}
// The forms that give null instead of throwing, which the test framework
// uses too: left to the library (or to AddressSanitizer, which has its own),
// their blocks would come here to be released without their size in front.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    Release(pointer);
}

namespace {

using namespace contacts;

// The peak of the bytes held while `reading` runs, above what was held
// before it, in multiples of `inputSize`.
double PeakPerInputByte(std::size_t inputSize, const std::function<void()>& reading) {
    const std::size_t before = g_allocated;
    g_peak = before;
    try {
        reading();
    } catch (const ImportError&) {
        // A refusal is an outcome too; what it took up to there counts.
    }
    return static_cast<double>(g_peak - before) / static_cast<double>(inputSize);
}

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

const char kCard[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan\r\nTEL:600100200\r\nEND:VCARD\r\n";

TEST(ReadingMemoryTest, EveryShapeTakesAFewTimesItsSize) {
    const std::string manyNumbers = [] {
        std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(1 << 20, 'a') + "\r\n";
        for (int i = 0; i < 100; ++i) {
            file += "TEL;TYPE=CELL:600" + std::to_string(100000 + i) + "\r\n";
        }
        return file + "END:VCARD\r\n";
    }();
    const struct {
        const char* name;
        std::string input;
        std::function<void(const std::string&)> read;
        double bound;  // times the input
    } cases[] = {
        {"vCard: a million empty lines", kCard + std::string(1 << 20, '\n'),
         [](const std::string& text) { ReadVCardRows(text); }, 4},
        {"vCard: CR-only lines", Repeated("BEGIN:VCARD\rFN:Jan\rTEL:600100200\rEND:VCARD\r", 20000),
         [](const std::string& text) { ReadVCardRows(text); }, 8},
        {"vCard: a line of half a million parameters",
         "BEGIN:VCARD\nTEL" + Repeated(";a", 1 << 19) + ":600100200\nEND:VCARD\n",
         [](const std::string& text) { ReadVCardRows(text); }, 4},
        {"vCard: a name of a megabyte with 100 numbers, read and planned", manyNumbers,
         [](const std::string& text) { ReadImportBytes(text); }, 8},
        {"CSV: lines of a thousand empty cells", Repeated(std::string(999, ';') + "\n", 1000),
         [](const std::string& text) { ParseCsv(text, ';'); }, 16},
        {"CSV: a;1 rows", Repeated("a;1\n", 40000),
         [](const std::string& text) { ParseCsv(text, ';'); }, 12},
        {"paste: a million empty lines", std::string(1 << 20, '\n'),
         [](const std::string& text) { phonebook::PlanPaste(text, 0); }, 4},
        {"paste: a line of a million tabs", "Jan\t600100200" + std::string(1 << 20, '\t'),
         [](const std::string& text) { phonebook::PlanPaste(text, 0); }, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(PeakPerInputByte(c.input.size(), [&c] { c.read(c.input); }), c.bound);
    }
}

}  // namespace
