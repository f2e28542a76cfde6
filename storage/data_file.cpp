// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/data_file.h"

#include "phonebook/phone_book_table.h"
#include "storage/input_file.h"
#include "storage/table_file_reader.h"

namespace storage {
namespace {

const char kLineEnd[] = "\r\n";

}  // namespace

void LoadTable(phonebook::PhoneBookTable& table, const std::string& fileName) {
    InputFile file(fileName);
    TableFileReader reader(
        [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); });
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        const std::string description = reader.ReadLine();
        table.SetSlotDescription(p, description);
        const std::string number = reader.ReadLine();
        table.SetSlotNumber(p, number);
    }
}

std::string FormatTableFile(const phonebook::PhoneBookTable& table) {
    std::string content;
    for (int p = 0; p < phonebook::SlotCount; ++p) {
        content += table.GetSlotDescription(p);
        content += kLineEnd;
        content += table.GetSlotNumber(p);
        content += kLineEnd;
    }
    return content;
}

void WriteTableFile(const phonebook::PhoneBookTable& table, const std::string& fileName,
                    const FileWriteCalls& calls) {
    ReplaceFileContent(fileName, FormatTableFile(table), calls);
}

}  // namespace storage
