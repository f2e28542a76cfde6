// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "phonebook/phone_book_table.h"
#include "storage/in_out_error.h"
#include "support/temporary_directory.h"

// What the data file's tests share: the table's cells in file order, files
// made of cells, and the error that an action raised.
namespace data_file_support {

using phonebook::PhoneBookTable;
using storage::InOutError;

inline constexpr int kLineCount = 2 * PhoneBookTable::SlotCount;

// The 256 cells in file order: description of slot 0, its number, ...
inline std::vector<std::string> CellsInFileOrder(const PhoneBookTable& table) {
    std::vector<std::string> cells;
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        cells.push_back(table.GetSlotDescription(p));
        cells.push_back(table.GetSlotNumber(p));
    }
    return cells;
}

inline std::vector<std::string> Padded(std::vector<std::string> lines) {
    lines.resize(kLineCount);
    return lines;
}

inline std::string FileOf(const std::vector<std::string>& cells) {
    std::string bytes;
    for (const auto& cell : cells) {
        bytes += cell + "\r\n";
    }
    return bytes;
}

inline void FillTable(PhoneBookTable& table, const std::string& prefix) {
    for (int p = 0; p < PhoneBookTable::SlotCount; ++p) {
        table.SetSlotDescription(p, prefix + "opis" + std::to_string(p));
        table.SetSlotNumber(p, std::to_string(1000 + p));
    }
}

inline std::vector<std::string> LeftoverFiles(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name != "dane.dat") {
            names.push_back(name);
        }
    }
    return names;
}

inline int ErrorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const InOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

inline std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const InOutError& error) {
        return error.what();
    }
    return "";
}

// A test in a fresh current folder, with an empty table.
class DataFileTest : public ::testing::Test {
protected:
    TemporaryDirectory m_directory;
    PhoneBookTable m_table;
};

}  // namespace data_file_support
