// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/line_settings_win32.h"

#include <windows.h>

#include <cstddef>

namespace device {

// Copies serial port settings field by field between the portable record and the Windows DCB.
// ToDcb starts from a zeroed DCB and fills in its length itself; FromDcb clears the record's flag
// word and sets each flag anew. The two mirror each other, so a field added to one has to be added
// to the other. The compile-time checks here guard the shared layout, though the copies go by
// member name and not by memory.
static_assert(sizeof(DCB) == PortSettings::Size, "DCBlength is the size of the DCB");
// offsetof cannot be applied to bit fields, so ordinary members are compared instead. BaudRate and
// wReserved lie on either side of the flag bits and so fix their place.
static_assert(offsetof(DCB, BaudRate) == offsetof(PortSettings, BaudRate) &&
                  offsetof(DCB, wReserved) == offsetof(PortSettings, wReserved) &&
                  offsetof(DCB, ByteSize) == offsetof(PortSettings, ByteSize) &&
                  offsetof(DCB, wReserved1) == offsetof(PortSettings, wReserved1),
              "the record keeps the DCB's layout");

// Each bit field takes the bits of its width (Get gives no more).
void ToDcb(const PortSettings& settings, DCB& dcb) {
    // Get gives each field within its width already; the masks show the
    // compiler that it fits the DCB's bit-field.
    dcb = DCB{};
    // Windows expects the structure's own size here. It comes from the DCB, not from the record.
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = settings.BaudRate;
    dcb.fBinary = settings.Get(PortSettings::fBinary) & 1u;
    dcb.fParity = settings.Get(PortSettings::fParity) & 1u;
    dcb.fOutxCtsFlow = settings.Get(PortSettings::fOutxCtsFlow) & 1u;
    dcb.fOutxDsrFlow = settings.Get(PortSettings::fOutxDsrFlow) & 1u;
    // DTR and RTS control are two bits wide because they hold a mode, not just on or off; a mask
    // of 1 would lose the handshake setting.
    dcb.fDtrControl = settings.Get(PortSettings::fDtrControl) & 3u;
    dcb.fDsrSensitivity = settings.Get(PortSettings::fDsrSensitivity) & 1u;
    dcb.fTXContinueOnXoff = settings.Get(PortSettings::fTXContinueOnXoff) & 1u;
    dcb.fOutX = settings.Get(PortSettings::fOutX) & 1u;
    dcb.fInX = settings.Get(PortSettings::fInX) & 1u;
    dcb.fErrorChar = settings.Get(PortSettings::fErrorChar) & 1u;
    dcb.fNull = settings.Get(PortSettings::fNull) & 1u;
    dcb.fRtsControl = settings.Get(PortSettings::fRtsControl) & 3u;
    dcb.fAbortOnError = settings.Get(PortSettings::fAbortOnError) & 1u;
    // The remaining 17 bits: the named fields above take 15, which makes up the 32-bit flag word.
    // They are carried along so that a record passes through unchanged.
    dcb.fDummy2 = settings.Get(PortSettings::fDummy2) & 0x1FFFFu;
    dcb.wReserved = settings.wReserved;
    dcb.XonLim = settings.XonLim;
    dcb.XoffLim = settings.XoffLim;
    dcb.ByteSize = settings.ByteSize;
    dcb.Parity = settings.Parity;
    dcb.StopBits = settings.StopBits;
    dcb.XonChar = settings.XonChar;
    dcb.XoffChar = settings.XoffChar;
    dcb.ErrorChar = settings.ErrorChar;
    dcb.EofChar = settings.EofChar;
    dcb.EvtChar = settings.EvtChar;
    dcb.wReserved1 = settings.wReserved1;
}

// The record's DCBlength is left as it was; all other fields are replaced.
void FromDcb(const DCB& dcb, PortSettings& settings) {
    settings.BaudRate = dcb.BaudRate;
    // Starts from zero so that no bit of the earlier flags remains; the calls below then fill in
    // every field.
    settings.Flags = 0;
    settings.Set(PortSettings::fBinary, dcb.fBinary);
    settings.Set(PortSettings::fParity, dcb.fParity);
    settings.Set(PortSettings::fOutxCtsFlow, dcb.fOutxCtsFlow);
    settings.Set(PortSettings::fOutxDsrFlow, dcb.fOutxDsrFlow);
    settings.Set(PortSettings::fDtrControl, dcb.fDtrControl);
    settings.Set(PortSettings::fDsrSensitivity, dcb.fDsrSensitivity);
    settings.Set(PortSettings::fTXContinueOnXoff, dcb.fTXContinueOnXoff);
    settings.Set(PortSettings::fOutX, dcb.fOutX);
    settings.Set(PortSettings::fInX, dcb.fInX);
    settings.Set(PortSettings::fErrorChar, dcb.fErrorChar);
    settings.Set(PortSettings::fNull, dcb.fNull);
    settings.Set(PortSettings::fRtsControl, dcb.fRtsControl);
    settings.Set(PortSettings::fAbortOnError, dcb.fAbortOnError);
    settings.Set(PortSettings::fDummy2, dcb.fDummy2);
    settings.wReserved = dcb.wReserved;
    settings.XonLim = dcb.XonLim;
    settings.XoffLim = dcb.XoffLim;
    settings.ByteSize = dcb.ByteSize;
    settings.Parity = dcb.Parity;
    settings.StopBits = dcb.StopBits;
    settings.XonChar = dcb.XonChar;
    settings.XoffChar = dcb.XoffChar;
    settings.ErrorChar = dcb.ErrorChar;
    settings.EofChar = dcb.EofChar;
    settings.EvtChar = dcb.EvtChar;
    settings.wReserved1 = dcb.wReserved1;
}

}  // namespace device
