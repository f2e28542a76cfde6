// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace device {

// The settings of a serial line as the program sets them up: one record with
// the fields, and the bit fields of the flag word, of the Win32 DCB that the
// device's line protocol was first written for. The serial layer turns it
// into the system's own line settings.
struct PortSettings {
    // The size of the record, which DCBlength carries.
    static constexpr std::uint32_t Size = 28;

    // Parity.
    static constexpr std::uint8_t NOPARITY = 0;
    static constexpr std::uint8_t ODDPARITY = 1;
    static constexpr std::uint8_t EVENPARITY = 2;
    static constexpr std::uint8_t MARKPARITY = 3;
    static constexpr std::uint8_t SPACEPARITY = 4;
    // StopBits.
    static constexpr std::uint8_t ONESTOPBIT = 0;
    static constexpr std::uint8_t ONE5STOPBITS = 1;
    static constexpr std::uint8_t TWOSTOPBITS = 2;
    // fDtrControl.
    static constexpr std::uint32_t DTR_CONTROL_DISABLE = 0;
    static constexpr std::uint32_t DTR_CONTROL_ENABLE = 1;
    static constexpr std::uint32_t DTR_CONTROL_HANDSHAKE = 2;
    // fRtsControl.
    static constexpr std::uint32_t RTS_CONTROL_DISABLE = 0;
    static constexpr std::uint32_t RTS_CONTROL_ENABLE = 1;
    static constexpr std::uint32_t RTS_CONTROL_HANDSHAKE = 2;
    static constexpr std::uint32_t RTS_CONTROL_TOGGLE = 3;

    // A bit field of the flag word: its lowest bit and its width.
    struct Field {
        int shift;
        int width;
    };
    static constexpr Field fBinary{0, 1};
    static constexpr Field fParity{1, 1};
    static constexpr Field fOutxCtsFlow{2, 1};
    static constexpr Field fOutxDsrFlow{3, 1};
    static constexpr Field fDtrControl{4, 2};
    static constexpr Field fDsrSensitivity{6, 1};
    static constexpr Field fTXContinueOnXoff{7, 1};
    static constexpr Field fOutX{8, 1};
    static constexpr Field fInX{9, 1};
    static constexpr Field fErrorChar{10, 1};
    static constexpr Field fNull{11, 1};
    static constexpr Field fRtsControl{12, 2};
    static constexpr Field fAbortOnError{14, 1};
    static constexpr Field fDummy2{15, 17};

    std::uint32_t Get(Field field) const { return (Flags >> field.shift) & Mask(field); }
    void Set(Field field, std::uint32_t value) {
        Flags = (Flags & ~(Mask(field) << field.shift)) | ((value & Mask(field)) << field.shift);
    }

    std::uint32_t DCBlength = 0;
    std::uint32_t BaudRate = 0;
    // The 32 bits that hold the bit fields fBinary to fDummy2.
    std::uint32_t Flags = 0;
    std::uint16_t wReserved = 0;
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t Parity = 0;
    std::uint8_t StopBits = 0;
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    std::uint16_t wReserved1 = 0;

private:
    static constexpr std::uint32_t Mask(Field field) {
        return field.width >= 32 ? ~0u : (1u << field.width) - 1;
    }
};

static_assert(sizeof(PortSettings) == PortSettings::Size, "the record keeps the DCB's layout");

bool operator==(const PortSettings& a, const PortSettings& b);
inline bool operator!=(const PortSettings& a, const PortSettings& b) {
    return !(a == b);
}

}  // namespace device
