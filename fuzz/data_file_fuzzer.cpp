// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as "dane.dat": the load must not fail or crash, and what a save
// then writes must be what the reading rules give. The rules are applied a
// second time here, independently, on the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"

namespace {

using phonebook::PhoneBookTable;
using namespace storage;

// The file a save writes after a load of `bytes`, straight from the rules:
// the data ends at the first 0x1A; a line ends at CR, and one LF after that
// CR belongs to the line end; lines beyond the data are empty; 256 lines are
// read, each written back with CR LF.
std::string ExpectedSave(const std::string& bytes) {
    const std::string data = bytes.substr(0, bytes.find('\x1a'));
    std::string expected;
    size_t at = 0;
    for (int line = 0; line < 2 * PhoneBookTable::SlotCount; ++line) {
        if (at < data.size()) {
            const size_t cr = data.find('\r', at);
            const size_t end = cr == std::string::npos ? data.size() : cr;
            expected.append(data, at, end - at);
            at = end;
            if (cr != std::string::npos) {
                ++at;
                if (at < data.size() && data[at] == '\n') {
                    ++at;
                }
            }
        }
        expected += "\r\n";
    }
    return expected;
}

// A folder in memory, where files cost no disk work; removed at the end.
class FuzzFolder {
public:
    FuzzFolder() {
        char name[] = "/dev/shm/data-file-fuzz.XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            std::abort();
        }
        path = name;
    }
    ~FuzzFolder() {
        ::unlink((path + "/dane.dat").c_str());
        ::unlink((path + "/saved.dat").c_str());
        ::rmdir(path.c_str());
    }
    std::string path;
};

const std::string& Folder() {
    static const FuzzFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string input = Folder() + "/dane.dat";
    const std::string output = Folder() + "/saved.dat";
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    PhoneBookTable table;
    table.SetSlotDescription(127, "was here");  // every cell is written by a load
    LoadTable(table, input);

    // Flushing to the disk would only slow the runs down.
    static const FileWriteCalls calls{[](int fd, const void* buffer, size_t count) -> std::int64_t {
                                          return ::write(fd, buffer, count);
                                      },
                                      [](int) { return 0; }, nullptr};
    WriteTableFile(table, output, calls);
    std::ifstream saved(output, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(saved)),
                              std::istreambuf_iterator<char>());
    if (written != ExpectedSave(bytes) || written != FormatTableFile(table)) {
        std::abort();
    }
    return 0;
}
