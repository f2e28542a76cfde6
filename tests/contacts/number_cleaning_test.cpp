// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as address books write them, made dialable for the device.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contacts/import_plan.h"
#include "contacts/number_cleaning.h"

namespace {

using namespace contacts;

// Runs written phone numbers through CleanNumber and CleanPastedNumber and compares the digits
// that remain. CleanNumber takes UTF-8 and returns digits together with flags that say what was
// changed or is wrong, even when the number is of no use. CleanPastedNumber takes Windows-1250 and
// gives either a number or nothing, so it suits a caller that needs a plain yes or no.
TEST(NumberCleaningTest, NumbersBecomeDigitsTheDeviceDials) {
    // The count of digits decides about the country code: +48 600 123 456 has nine after it and
    // becomes 600123456, while +48 600 123 45 has eight and becomes 004860012345.
    const struct {
        const char* text;
        const char* digits;
        // The flags must match exactly, not just be included: +44 7700 900 123 456 becomes 00 and
        // 15 digits, 17 in all, so it is both changed and too long.
        unsigned flags;
    } cases[] = {
        {"600123456", "600123456", 0},
        {"600 123 456", "600123456", 0},
        {"600-123-456", "600123456", 0},
        {"(22) 620.11.22", "226201122", 0},
        {"22/620 11 22", "226201122", 0},
        {"  600 123 456\t", "600123456", 0},
        {"600\xC2\xA0"
         "123\xC2\xA0"
         "456",
         "600123456", 0},  // no-break spaces
        // +48 and 0048 before nine digits: the nine digits.
        {"+48 600 123 456", "600123456", NumberCountryCodeChanged},
        {"+48600123456", "600123456", NumberCountryCodeChanged},
        {"0048 600 123 456", "600123456", NumberCountryCodeChanged},
        {"+48 (0) 22 620 11 22", "226201122", NumberCountryCodeChanged},
        {"tel:+48-22-620-11-22", "226201122", NumberCountryCodeChanged},
        // Any other "+" becomes 00; 48 without nine digits after it too.
        {"+44 20 7946 0958", "00442079460958", NumberCountryCodeChanged},
        {"+1 (555) 010-9999", "0015550109999", NumberCountryCodeChanged},
        {"+48 600 123 45", "004860012345", NumberCountryCodeChanged},
        {"0048 600 123 45", "004860012345", 0},
        // 48 without "+" or "00" stays.
        {"48600123456", "48600123456", 0},
        {"112", "112", 0},
        {"1234567890123456", "1234567890123456", 0},
        // Flagged, not guessed.
        {"12345678901234567", "12345678901234567", NumberTooLong},
        {"+44 7700 900 123 456", "00447700900123456", NumberCountryCodeChanged | NumberTooLong},
        {"0800 FLOWERS", "0800", NumberHasLetters},
        {"brak", "", NumberHasLetters},
        {"*100#", "", NumberHasLetters},
        {"600 100 200 / 201", "600100200201", 0},
        {"22 555 01 00 wew. 204", "225550100", NumberHasExtension},
        {"22 555 01 00 ext 204", "225550100", NumberHasExtension},
        {"22 555 01 00 x204", "225550100", NumberHasExtension},
        {"tel:+48-22-555-0100;ext=204", "48225550100", NumberHasExtension},
        {"225550100,204", "225550100", NumberHasExtension},
        {"225550100#204", "225550100", NumberHasExtension},
        {"600 + 100", "600", NumberHasLetters},
        {"", "", NumberEmpty},
        {" - ", "", NumberEmpty},
        {"+", "", NumberEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CleanedNumber cleaned = CleanNumber(c.text);
        EXPECT_EQ(cleaned.digits, c.digits);
        // On a mismatch the flags are also printed in words, as the bare number is hard to read.
        EXPECT_EQ(cleaned.flags, c.flags) << FlagsText(cleaned.flags);
    }
}

TEST(NumberCleaningTest, APastedNumberIsCleanedAsTheImportCleansOrRefused) {
    const struct {
        const char* pasted;  // Windows-1250, as the table holds it
        // Empty means refused. A changed country code is no ground for that, but letters, an
        // extension, more than 16 digits or no digits at all are.
        std::optional<std::string> number;
    } cases[] = {
        {"601200300", "601200300"},
        {"+48 601-200-300", "601200300"},
        {"(22) 620.11.22", "226201122"},
        {"+44 20 7946 0958", "00442079460958"},
        // A no-break space of the code page is a blank too.
        {"600\xA0"
         "123\xA0"
         "456",
         "600123456"},
        {"22 555 01 00 wew. 204", std::nullopt},
        {"0800 FLOWERS", std::nullopt},
        {"12345678901234567", std::nullopt},
        {"", std::nullopt},
        {" - ", std::nullopt},
        // A letter of the code page is no digit.
        {"600\xB9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        // The whole optional is compared, so a refusal and an empty string would not pass for each
        // other.
        EXPECT_EQ(CleanPastedNumber(c.pasted), c.number);
    }
}

}  // namespace
