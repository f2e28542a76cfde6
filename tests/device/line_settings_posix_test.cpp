// SPDX-License-Identifier: GPL-3.0-or-later
// The record as a terminal's line settings and back, without any terminal:
// every speed of the table, the character formats, parities, stop bits, flow
// control and the raw line.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <string>

#include "device/line_settings_posix.h"

namespace {

using namespace device;

// A line as a terminal starts: cooked, echoing, 9600 baud 7E1 with flow
// control, and special characters of its own.
termios CookedLine() {
    termios line{};
    // The flags set here are ones that ToTermios must clear for the device's record. Starting from
    // zero would hide a flag it forgot.
    line.c_iflag = ICRNL | IXON | IXOFF | IXANY | INPCK | ISTRIP | BRKINT;
    line.c_oflag = OPOST | ONLCR;
    line.c_lflag = ICANON | ECHO | ECHONL | ISIG | IEXTEN;
    line.c_cflag = CS7 | PARENB | CRTSCTS | HUPCL;
    // These three values are not in the record, so they can later show that ToTermios leaves them
    // alone.
    line.c_cc[VINTR] = 0x03;
    line.c_cc[VMIN] = 3;
    line.c_cc[VTIME] = 9;
    // The speeds come after c_cflag because Linux keeps speed bits in that field, and assigning it
    // later would wipe them.
    cfsetispeed(&line, B9600);
    cfsetospeed(&line, B9600);
    return line;
}

// The device's line: 4800 baud 8N2, no flow control.
PortSettings DeviceRecord() {
    PortSettings settings;
    settings.BaudRate = 4800;
    settings.ByteSize = 8;
    settings.Parity = PortSettings::NOPARITY;
    settings.StopBits = PortSettings::TWOSTOPBITS;
    // Both characters and the one for end of file must reach the line even though flow control is
    // off.
    settings.XonChar = 0x11;
    settings.XoffChar = 0x13;
    settings.EofChar = 0x04;
    return settings;
}

// Each speed goes from the record to the line and back into a fresh record, so an entry that is
// wrong in just one direction is found too.
TEST(TermiosLineTest, EverySpeedOfTheTableGoesBothWaysAndOthersAreRefused) {
    const struct {
        std::uint32_t baud;
        speed_t code;
    } speeds[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& speed : speeds) {
        SCOPED_TRACE(speed.baud);
        PortSettings settings = DeviceRecord();
        settings.BaudRate = speed.baud;
        termios line = CookedLine();
        ASSERT_TRUE(ToTermios(settings, line));
        EXPECT_EQ(cfgetospeed(&line), speed.code);
        // termios keeps an input speed of its own, so setting the output speed alone would leave
        // the line receiving at the old one.
        EXPECT_EQ(cfgetispeed(&line), speed.code);
        PortSettings back;
        // The -1 stands for a port without modem lines, which do not matter for the speed.
        FromTermios(line, -1, back);
        EXPECT_EQ(back.BaudRate, speed.baud);
    }
    // An unlisted speed is refused and not rounded: 4801 does not become 4800. Zero needs care
    // because B0 tells a terminal to hang up, and 1000000 lies above the highest speed of the
    // table.
    for (const std::uint32_t baud : {0u, 4801u, 14400u, 1000000u}) {
        SCOPED_TRACE(baud);
        PortSettings settings = DeviceRecord();
        settings.BaudRate = baud;
        termios line = CookedLine();
        EXPECT_FALSE(ToTermios(settings, line));
        EXPECT_EQ(cfgetospeed(&line), B9600) << "the line is left as it was";
        // Together with the speed this shows that the refusal comes before the first change, so
        // the caller never gets a half-converted line.
        EXPECT_NE(line.c_lflag & ICANON, 0u);
    }
}

// Mark and space parity both use CMSPAR and differ in PARODD, which is set for mark and clear for
// space. Mixing them up would still give a valid line, but with the wrong parity bit.
TEST(TermiosLineTest, CharacterFormatsGoBothWays) {
    const struct {
        const char* what;
        std::uint8_t byteSize;
        std::uint8_t parity;
        std::uint8_t stopBits;
        tcflag_t bits;  // of TermiosLineBits
        bool valid;
        // Kept apart from stopBits because one case does not come back as it went: 1.5 stop bits
        // set CSTOPB, and CSTOPB reads as two. The value 0 means one stop bit and 2 means two.
        std::uint8_t stopBitsBack;
    } cases[] = {
        {"8N2", 8, PortSettings::NOPARITY, PortSettings::TWOSTOPBITS, CS8 | CSTOPB, true, 2},
        {"8N1", 8, PortSettings::NOPARITY, PortSettings::ONESTOPBIT, CS8, true, 0},
        {"7O1", 7, PortSettings::ODDPARITY, PortSettings::ONESTOPBIT, CS7 | PARENB | PARODD, true,
         0},
        {"6E1", 6, PortSettings::EVENPARITY, PortSettings::ONESTOPBIT, CS6 | PARENB, true, 0},
        {"5M2", 5, PortSettings::MARKPARITY, PortSettings::TWOSTOPBITS,
         CS5 | PARENB | PARODD | CMSPAR | CSTOPB, true, 2},
        {"8S1", 8, PortSettings::SPACEPARITY, PortSettings::ONESTOPBIT, CS8 | PARENB | CMSPAR, true,
         0},
        // A terminal knows one or two stop bits: 1.5 runs as two.
        {"5N1.5", 5, PortSettings::NOPARITY, PortSettings::ONE5STOPBITS, CS5 | CSTOPB, true, 2},
        {"4 data bits", 4, PortSettings::NOPARITY, PortSettings::ONESTOPBIT, 0, false, 0},
        {"9 data bits", 9, PortSettings::NOPARITY, PortSettings::ONESTOPBIT, 0, false, 0},
        {"a parity that does not exist", 8, 5, PortSettings::ONESTOPBIT, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortSettings settings = DeviceRecord();
        settings.ByteSize = c.byteSize;
        settings.Parity = c.parity;
        settings.StopBits = c.stopBits;
        termios line = CookedLine();
        // An assertion, because after a wrong answer the checks below would look at a line that
        // was not converted.
        ASSERT_EQ(ToTermios(settings, line), c.valid);
        if (!c.valid) {
            // The whole field is compared, so the speed bits and flow control are covered too.
            EXPECT_EQ(line.c_cflag, CookedLine().c_cflag) << "the line is left as it was";
            continue;
        }
        // Compares just size, parity and stop bits, but all of them at once, so a leftover CS7 or
        // PARENB from the cooked line is noticed.
        EXPECT_EQ(line.c_cflag & TermiosLineBits, c.bits);
        EXPECT_NE(line.c_cflag & CLOCAL, 0u) << "the line does not wait for carrier";
        EXPECT_NE(line.c_cflag & CREAD, 0u);
        PortSettings back;
        FromTermios(line, -1, back);
        EXPECT_EQ(back.ByteSize, c.byteSize);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stopBitsBack);
    }
}

// Each row switches on one field of a record that has no flow control. The terminal has a single
// bit for hardware flow control, so CTS flow and the RTS handshake both set CRTSCTS, and either of
// them reads back with fOutxCtsFlow on.
TEST(TermiosLineTest, FlowControlAndParityCheckingGoBothWays) {
    using Field = PortSettings::Field;
    const struct {
        const char* what;
        Field field;
        std::uint32_t value;
        tcflag_t cflag;  // of CRTSCTS
        tcflag_t iflag;  // of IXON, IXOFF, INPCK
    } cases[] = {
        {"none", PortSettings::fBinary, 1, 0, 0},
        {"CTS", PortSettings::fOutxCtsFlow, 1, CRTSCTS, 0},
        {"RTS handshake", PortSettings::fRtsControl, PortSettings::RTS_CONTROL_HANDSHAKE, CRTSCTS,
         0},
        {"XON/XOFF out", PortSettings::fOutX, 1, 0, IXON},
        {"XON/XOFF in", PortSettings::fInX, 1, 0, IXOFF},
        {"parity checking", PortSettings::fParity, 1, 0, INPCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortSettings settings = DeviceRecord();
        settings.Set(c.field, c.value);
        termios line = CookedLine();
        ASSERT_TRUE(ToTermios(settings, line));
        // The cooked line starts with CRTSCTS set, so a 0 in the row proves that it was cleared
        // and not merely never set.
        EXPECT_EQ(line.c_cflag & CRTSCTS, c.cflag);
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF | INPCK), c.iflag);
        PortSettings back;
        FromTermios(line, -1, back);
        // Expected from the terminal's bit and not from the field that was set, since that bit is
        // all FromTermios can see.
        EXPECT_EQ(back.Get(PortSettings::fOutxCtsFlow), c.cflag != 0 ? 1u : 0u);
        EXPECT_EQ(back.Get(PortSettings::fOutX), (c.iflag & IXON) != 0 ? 1u : 0u);
        EXPECT_EQ(back.Get(PortSettings::fInX), (c.iflag & IXOFF) != 0 ? 1u : 0u);
        EXPECT_EQ(back.Get(PortSettings::fParity), (c.iflag & INPCK) != 0 ? 1u : 0u);
    }
}

// Cooked processing would change binary data: ICRNL turns CR into LF, ISTRIP drops the eighth bit
// and OPOST rewrites output. All of it must go, while settings without a place in the record stay.
TEST(TermiosLineTest, TheLineIsRawAndKeepsWhatTheRecordDoesNotCarry) {
    termios line = CookedLine();
    ASSERT_TRUE(ToTermios(DeviceRecord(), line));
    EXPECT_EQ(line.c_iflag & (ICRNL | IXON | IXOFF | IXANY | INPCK | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    // The first three characters come from the record; VINTR, VMIN and VTIME below still have the
    // values of the cooked line.
    EXPECT_EQ(line.c_cc[VSTART], 0x11);
    EXPECT_EQ(line.c_cc[VSTOP], 0x13);
    EXPECT_EQ(line.c_cc[VEOF], 0x04);
    EXPECT_EQ(line.c_cc[VINTR], 0x03);
    EXPECT_EQ(line.c_cc[VMIN], 3);
    EXPECT_EQ(line.c_cc[VTIME], 9);
    EXPECT_NE(line.c_cflag & HUPCL, 0u) << "control bits the record does not carry stay";
}

// DTR and RTS are not part of termios, so they are passed in as a bit mask. The value -1 has all
// bits set, so it must be recognised before the mask is tested, or a port without modem lines
// would read as both on.
TEST(TermiosLineTest, ModemLinesReadAsTheRecordsDtrAndRtsStates) {
    const struct {
        const char* what;
        int modemLines;
        bool hardwareFlow;
        std::uint32_t dtr;
        std::uint32_t rts;
    } cases[] = {
        {"a port without modem lines", -1, false, PortSettings::DTR_CONTROL_DISABLE,
         PortSettings::RTS_CONTROL_DISABLE},
        {"both off", 0, false, PortSettings::DTR_CONTROL_DISABLE,
         PortSettings::RTS_CONTROL_DISABLE},
        {"both on", TIOCM_DTR | TIOCM_RTS, false, PortSettings::DTR_CONTROL_ENABLE,
         PortSettings::RTS_CONTROL_ENABLE},
        {"RTS under hardware flow control", TIOCM_RTS, true, PortSettings::DTR_CONTROL_DISABLE,
         PortSettings::RTS_CONTROL_HANDSHAKE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        termios line = CookedLine();
        // The cooked line has hardware flow control on. Where it stays on, RTS reads as the
        // handshake state and not as plain enabled, although TIOCM_RTS is set.
        if (!c.hardwareFlow) {
            line.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        }
        PortSettings settings;
        // This and the error character are marker values, set before the call to show that
        // FromTermios fills in an existing record and does not reset it.
        settings.DCBlength = 99;
        settings.ErrorChar = '?';
        FromTermios(line, c.modemLines, settings);
        EXPECT_EQ(settings.Get(PortSettings::fDtrControl), c.dtr);
        EXPECT_EQ(settings.Get(PortSettings::fRtsControl), c.rts);
        EXPECT_EQ(settings.Get(PortSettings::fBinary), 1u);
        EXPECT_EQ(settings.DCBlength, 99u) << "left as it was";
        EXPECT_EQ(settings.ErrorChar, '?') << "termios keeps no error character";
    }
}

}  // namespace
