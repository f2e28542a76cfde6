// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/line_settings_posix.h"

#include <sys/ioctl.h>

namespace device {

namespace {

// Translates between the port record, which follows the Windows model, and POSIX terminal
// settings. ToTermios looks up speed, character size and parity first, builds the new line in a
// copy and hands it over only when all has succeeded. FromTermios goes the other way and takes DTR
// and RTS from separate modem bits. Both use the same speed table, so a speed that can be set can
// also be read back.
struct Speed {
    std::uint32_t baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Only exact matches count: there is no rounding to a nearby speed, and `code` is left alone when
// none is found.
bool SpeedCode(std::uint32_t baud, speed_t& code) {
    for (const Speed& speed : kSpeeds) {
        if (speed.baud == baud) {
            code = speed.code;
            return true;
        }
    }
    return false;
}

// The B constants are codes that need not equal the speed, hence the search. A code outside the
// table gives 0.
std::uint32_t BaudOf(speed_t code) {
    for (const Speed& speed : kSpeeds) {
        if (speed.code == code) {
            return speed.baud;
        }
    }
    return 0;
}

bool CharacterSize(std::uint8_t byteSize, tcflag_t& size) {
    switch (byteSize) {
        case 5:
            size = CS5;
            return true;
        case 6:
            size = CS6;
            return true;
        case 7:
            size = CS7;
            return true;
        case 8:
            size = CS8;
            return true;
        default:
            return false;
    }
}

// PARENB switches parity on and PARODD selects odd. With CMSPAR the parity bit is constant, and
// PARODD then means mark, its absence space.
bool ParityFlags(std::uint8_t parity, tcflag_t& flags) {
    switch (parity) {
        case PortSettings::NOPARITY:
            flags = 0;
            return true;
        case PortSettings::ODDPARITY:
            flags = PARENB | PARODD;
            return true;
        case PortSettings::EVENPARITY:
            flags = PARENB;
            return true;
        case PortSettings::MARKPARITY:
            flags = PARENB | CMSPAR | PARODD;
            return true;
        case PortSettings::SPACEPARITY:
            flags = PARENB | CMSPAR;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ToTermios(const PortSettings& settings, termios& line) {
    speed_t speed;
    tcflag_t size;
    tcflag_t parity;
    if (!SpeedCode(settings.BaudRate, speed) || !CharacterSize(settings.ByteSize, size) ||
        !ParityFlags(settings.Parity, parity)) {
        return false;
    }
    // Starts from the current line so that settings not touched below survive.
    termios raw = line;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Character size is a field of several bits, so the old value must be cleared before the new
    // one is added; otherwise CS7 put over CS8 would still read as CS8.
    raw.c_cflag &= ~TermiosLineBits;
    // CREAD lets the line receive, and CLOCAL makes it ignore the modem's carrier signal.
    raw.c_cflag |= CREAD | CLOCAL | size | parity;
    // termios has one bit for this, so every setting other than one stop bit becomes two.
    if (settings.StopBits != PortSettings::ONESTOPBIT) {
        raw.c_cflag |= CSTOPB;
    }
    // CRTSCTS covers both directions at once, so asking for either CTS or RTS handshaking switches
    // on both. FromTermios then reports both.
    if (settings.Get(PortSettings::fOutxCtsFlow) != 0 ||
        settings.Get(PortSettings::fRtsControl) == PortSettings::RTS_CONTROL_HANDSHAKE) {
        raw.c_cflag |= CRTSCTS;
    }
    // The parity check and the XON and XOFF flags were cleared above, so each is on only if the
    // record asks for it.
    if (settings.Get(PortSettings::fParity) != 0) {
        raw.c_iflag |= INPCK;
    }
    if (settings.Get(PortSettings::fOutX) != 0) {
        raw.c_iflag |= IXON;
    }
    if (settings.Get(PortSettings::fInX) != 0) {
        raw.c_iflag |= IXOFF;
    }
    raw.c_cc[VSTART] = static_cast<cc_t>(settings.XonChar);
    raw.c_cc[VSTOP] = static_cast<cc_t>(settings.XoffChar);
    raw.c_cc[VEOF] = static_cast<cc_t>(settings.EofChar);
    if (::cfsetispeed(&raw, speed) != 0 || ::cfsetospeed(&raw, speed) != 0) {
        return false;
    }
    line = raw;
    return true;
}

void FromTermios(const termios& line, int modemLines, PortSettings& settings) {
    // The output speed stands for both directions; ToTermios sets the two alike.
    settings.BaudRate = BaudOf(::cfgetospeed(&line));
    switch (line.c_cflag & CSIZE) {
        case CS5:
            settings.ByteSize = 5;
            break;
        case CS6:
            settings.ByteSize = 6;
            break;
        case CS7:
            settings.ByteSize = 7;
            break;
        default:
            settings.ByteSize = 8;
            break;
    }
    if ((line.c_cflag & PARENB) == 0) {
        settings.Parity = PortSettings::NOPARITY;
    } else if ((line.c_cflag & CMSPAR) != 0) {
        settings.Parity =
            (line.c_cflag & PARODD) != 0 ? PortSettings::MARKPARITY : PortSettings::SPACEPARITY;
    } else {
        settings.Parity =
            (line.c_cflag & PARODD) != 0 ? PortSettings::ODDPARITY : PortSettings::EVENPARITY;
    }
    settings.StopBits =
        (line.c_cflag & CSTOPB) != 0 ? PortSettings::TWOSTOPBITS : PortSettings::ONESTOPBIT;

    // The sign is tested before any bit: in -1 all bits are set, so DTR and RTS would otherwise
    // read as on.
    const bool haveModemLines = modemLines >= 0;
    const bool hardwareFlow = (line.c_cflag & CRTSCTS) != 0;
    // Flags without a termios counterpart, such as DSR flow control, end up as 0.
    settings.Flags = 0;
    settings.Set(PortSettings::fBinary, 1);
    settings.Set(PortSettings::fParity, (line.c_iflag & INPCK) != 0);
    settings.Set(PortSettings::fOutxCtsFlow, hardwareFlow);
    settings.Set(PortSettings::fDtrControl, haveModemLines && (modemLines & TIOCM_DTR) != 0
                                                ? PortSettings::DTR_CONTROL_ENABLE
                                                : PortSettings::DTR_CONTROL_DISABLE);
    settings.Set(PortSettings::fOutX, (line.c_iflag & IXON) != 0);
    settings.Set(PortSettings::fInX, (line.c_iflag & IXOFF) != 0);
    // Hardware flow control takes precedence over the momentary RTS state, since the line is then
    // driven by the handshake.
    settings.Set(PortSettings::fRtsControl, hardwareFlow ? PortSettings::RTS_CONTROL_HANDSHAKE
                                            : haveModemLines && (modemLines & TIOCM_RTS) != 0
                                                ? PortSettings::RTS_CONTROL_ENABLE
                                                : PortSettings::RTS_CONTROL_DISABLE);
    settings.XonChar = static_cast<char>(line.c_cc[VSTART]);
    settings.XoffChar = static_cast<char>(line.c_cc[VSTOP]);
    settings.EofChar = static_cast<char>(line.c_cc[VEOF]);
}

}  // namespace device
