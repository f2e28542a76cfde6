// SPDX-License-Identifier: GPL-3.0-or-later
// The record as the port's DCB and back, field by field.
#include <gtest/gtest.h>

#include <string>

#include "device/line_settings_win32.h"
#include "support/windows_for_line_settings.h"

namespace {

using namespace device;

// Checks the conversion between PortSettings and the Windows DCB in both directions. The table
// pairs a field of the flag word with a reader for the DCB bit-field of the same name; it takes a
// function because C++ has no pointers to bit-fields. The first test sets one field at a time,
// converts with ToDcb, reads every table entry and goes back with FromDcb. The second gives the
// remaining fields values of their own and makes the same round trip, where DCBlength is the one
// field that neither direction carries over.
struct FlagField {
    const char* name;
    PortSettings::Field field;
    unsigned (*get)(const DCB&);
};
// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. A bit-field without an entry here is neither set nor checked for stray bits by the
// first test.
constexpr FlagField kFlagFields[] = {
    {"fBinary", PortSettings::fBinary, [](const DCB& d) -> unsigned { return d.fBinary; }},
    {"fParity", PortSettings::fParity, [](const DCB& d) -> unsigned { return d.fParity; }},
    {"fOutxCtsFlow", PortSettings::fOutxCtsFlow,
     [](const DCB& d) -> unsigned { return d.fOutxCtsFlow; }},
    {"fOutxDsrFlow", PortSettings::fOutxDsrFlow,
     [](const DCB& d) -> unsigned { return d.fOutxDsrFlow; }},
    {"fDtrControl", PortSettings::fDtrControl,
     [](const DCB& d) -> unsigned { return d.fDtrControl; }},
    {"fDsrSensitivity", PortSettings::fDsrSensitivity,
     [](const DCB& d) -> unsigned { return d.fDsrSensitivity; }},
    {"fTXContinueOnXoff", PortSettings::fTXContinueOnXoff,
     [](const DCB& d) -> unsigned { return d.fTXContinueOnXoff; }},
    {"fOutX", PortSettings::fOutX, [](const DCB& d) -> unsigned { return d.fOutX; }},
    {"fInX", PortSettings::fInX, [](const DCB& d) -> unsigned { return d.fInX; }},
    {"fErrorChar", PortSettings::fErrorChar, [](const DCB& d) -> unsigned { return d.fErrorChar; }},
    {"fNull", PortSettings::fNull, [](const DCB& d) -> unsigned { return d.fNull; }},
    {"fRtsControl", PortSettings::fRtsControl,
     [](const DCB& d) -> unsigned { return d.fRtsControl; }},
    {"fAbortOnError", PortSettings::fAbortOnError,
     [](const DCB& d) -> unsigned { return d.fAbortOnError; }},
    {"fDummy2", PortSettings::fDummy2, [](const DCB& d) -> unsigned { return d.fDummy2; }},
};

TEST(DcbTest, EachBitFieldOfTheFlagWordIsTheDcbBitFieldOfItsName) {
    for (const FlagField& set : kFlagFields) {
        // A field two bits wide is tried with 1 and with (1 << 2) - 1 = 3; a field of one bit gets
        // 1 twice. The shift needs a width below 32.
        const std::uint32_t widest = (1u << set.field.width) - 1;
        for (const std::uint32_t value : {1u, widest}) {
            SCOPED_TRACE(std::string(set.name) + " = " + std::to_string(value));
            PortSettings settings;
            settings.Set(set.field, value);
            // Left uninitialized on purpose of the check below: the zeros expected there hold only
            // if ToDcb writes every one of these bit-fields itself.
            DCB dcb;
            ToDcb(settings, dcb);
            for (const FlagField& other : kFlagFields) {
                // Entries are told apart by address, so both loops must bind references into the
                // same array; a copy would never match.
                EXPECT_EQ(other.get(dcb), &other == &set ? value : 0u) << other.name;
            }
            PortSettings back;
            FromDcb(dcb, back);
            EXPECT_EQ(back.Flags, settings.Flags);
        }
    }
}

TEST(DcbTest, EveryOtherFieldIsTheDcbFieldOfItsNameAndComesBackAsItWas) {
    PortSettings settings;
    settings.DCBlength = 99;
    settings.BaudRate = 4800;
    // Ones and zeros mixed over all 32 bits. No DCB bit-field is read in this test, so the word is
    // checked only by the comparison after the way back.
    settings.Flags = 0xA5A5A5A5u;
    settings.wReserved = 0x1112;
    settings.XonLim = 0x2122;
    settings.XoffLim = 0x3132;
    settings.ByteSize = 7;
    settings.Parity = PortSettings::MARKPARITY;
    settings.StopBits = PortSettings::ONE5STOPBITS;
    settings.XonChar = 0x11;
    settings.XoffChar = 0x13;
    settings.ErrorChar = '?';
    settings.EofChar = 0x1A;
    settings.EvtChar = 0x0D;
    settings.wReserved1 = 0x4142;

    DCB dcb;
    ToDcb(settings, dcb);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB)) << "the DCB's own size, whatever the record says";
    EXPECT_EQ(dcb.BaudRate, 4800u);
    EXPECT_EQ(dcb.wReserved, 0x1112);
    EXPECT_EQ(dcb.XonLim, 0x2122);
    EXPECT_EQ(dcb.XoffLim, 0x3132);
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.Parity, 3) << "mark parity";
    EXPECT_EQ(dcb.StopBits, 1) << "1.5 stop bits";
    EXPECT_EQ(dcb.XonChar, 0x11);
    EXPECT_EQ(dcb.XoffChar, 0x13);
    EXPECT_EQ(dcb.ErrorChar, '?');
    EXPECT_EQ(dcb.EofChar, 0x1A);
    EXPECT_EQ(dcb.EvtChar, 0x0D);
    EXPECT_EQ(dcb.wReserved1, 0x4142);

    PortSettings back;
    // FromDcb does not touch DCBlength, and the comparison covers the whole record, so the value
    // has to be put in beforehand. Had FromDcb copied it, sizeof(DCB) would stand here instead of
    // 99.
    back.DCBlength = 99;
    FromDcb(dcb, back);
    EXPECT_EQ(back, settings) << "DCBlength is left as it was";
}

}  // namespace
