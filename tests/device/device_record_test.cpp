// SPDX-License-Identifier: GPL-3.0-or-later
// The record that the device receives for a slot, and the run's messages.
#include <gtest/gtest.h>

#include <stdexcept>

#include "device/device_record.h"
#include "device/run_messages.h"
#include "phonebook/phone_book_table.h"

namespace {

using namespace phonebook;
using namespace device;

std::string Repeat(int count, char byte) {
    return std::string(static_cast<std::size_t>(count), byte);
}

std::string Spaces(int count) {
    return Repeat(count, '\x20');
}
// Digits are stored as their values, so a zero byte means the digit 0. Unused places need another
// filler, and 0xFF cannot be mistaken for a digit.
std::string Unused(int count) {
    return Repeat(count, '\xFF');
}

// A record is 33 bytes: 16 of description padded with blanks, 16 of digits and one for the
// position. Slot 5 with "Dom" and "0123" gives the name and 13 blanks, then 00 01 02 03 and twelve
// FF, then 05.
TEST(DeviceRecordTest, BytesOfOneSlot) {
    const struct {
        const char* what;
        int position;
        std::string description;
        std::string number;
        // Holds zero bytes, so the rows build those parts with an explicit length; a plain literal
        // would end at the first zero.
        std::string bytes;
    } cases[] = {
        {"empty slot", 0, "", "", Spaces(16) + Unused(16) + std::string(1, '\0')},
        {"worked example", 5, "Dom", "0123",
         "Dom" + Spaces(13) + std::string("\x00\x01\x02\x03", 4) + Unused(12) + "\x05"},
        {"15 characters get one space", 1, "Biuro Warszawa1", "",
         "Biuro Warszawa1 " + Unused(16) + "\x01"},
        {"16 characters get none", 2, "Biuro Warszawa12", "",
         "Biuro Warszawa12" + Unused(16) + "\x02"},
        {"the number 0", 3, "", "0", Spaces(16) + std::string(1, '\x00') + Unused(15) + "\x03"},
        {"16 digits fill the field", 4, "", "9876543210987654",
         Spaces(16) + "\x09\x08\x07\x06\x05\x04\x03\x02\x01" + std::string(1, '\x00') +
             "\x09\x08\x07\x06\x05\x04" + "\x04"},
        {"Windows-1250 letters", 6, "\xB3\xB9\xF3\xA3", "",
         "\xB3\xB9\xF3\xA3" + Spaces(12) + Unused(16) + "\x06"},
        {"position 10 is a line feed byte", 10, "", "", Spaces(16) + Unused(16) + "\x0A"},
        {"last position", 127, "Koniec", "112",
         "Koniec" + Spaces(10) + "\x01\x01\x02" + Unused(13) + "\x7F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the row and not the code: a miscounted expectation stops here instead of looking
        // like a wrong record.
        ASSERT_EQ(c.bytes.size(), 33u);
        const DeviceRecord record = BuildDeviceRecord(c.position, c.description, c.number);
        EXPECT_EQ(record.Bytes(), c.bytes);
        // The fields are compared one by one as well, since other code may read them without going
        // through Bytes().
        EXPECT_EQ(std::string(record.Description.begin(), record.Description.end()),
                  c.bytes.substr(0, 16));
        EXPECT_EQ(std::string(record.Digits.begin(), record.Digits.end()), c.bytes.substr(16, 16));
        EXPECT_EQ(record.SlotIndex, c.position);
    }
}

// Goes one past each limit: 17 characters where 16 fit, a letter among the digits, and position
// 128 where 127 is the last.
TEST(DeviceRecordTest, ASlotBeyondTheLimitsMakesNoRecord) {
    EXPECT_THROW(BuildDeviceRecord(0, Repeat(17, 'a'), ""), std::invalid_argument);
    EXPECT_THROW(BuildDeviceRecord(0, "", "12a"), std::invalid_argument);
    EXPECT_THROW(BuildDeviceRecord(128, "", ""), std::invalid_argument);
}

// Positions are shown as they are counted inside, from 0, and not shifted by one for the reader.
TEST(RunMessagesTest, MessagesNameThePosition) {
    EXPECT_EQ(SlotBeyondLimitsMessage({40, SlotFault::DescriptionTooLong}),
              "Opis numeru na pozycji 40\nma więcej niż 16 znaków");
    EXPECT_EQ(SlotBeyondLimitsMessage({0, SlotFault::NumberTooLong}),
              "Nr telefonu na pozycji 0\nma więcej niż 16 cyfr");
    EXPECT_EQ(SlotBeyondLimitsMessage({127, SlotFault::NumberNotDigits}),
              "Nr telefonu na pozycji 127\nmusi być liczbą");
    EXPECT_EQ(AtPosition(WriteFailedMessage, 9),
              "Błąd przesyłania danych do urządzenia\nna pozycji 9");
}

}  // namespace
