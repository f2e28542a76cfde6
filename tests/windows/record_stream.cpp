// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the bytes a programming run sends to the device for a data file:
// the file is read as the window reads dane.dat, and the 128 records of its
// slots are made as the run makes them.
//
//     programator_record_stream DATA_FILE OUTPUT
//
// The checks of the Windows build compare what its run sent with this.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "device/device_record.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: programator_record_stream DATA_FILE OUTPUT\n");
        return 2;
    }
    try {
        phonebook::PhoneBookTable table;
        table.ResetTableLabels();
        storage::LoadTable(table, argv[1]);
        const std::string stream = device::RecordStream(table);
        std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
        output.write(stream.data(), static_cast<std::streamsize>(stream.size()));
        output.close();
        if (!output) {
            std::fprintf(stderr, "programator_record_stream: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const storage::InOutError& error) {
        std::fprintf(stderr, "programator_record_stream: %s: %s\n", argv[1],
                     storage::InOutErrorMessage(error.ErrorCode()).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "programator_record_stream: %s\n", error.what());
        return 1;
    }
    return 0;
}
