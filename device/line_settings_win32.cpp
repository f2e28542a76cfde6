// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/line_settings_win32.h"

#include <windows.h>

#include <cstddef>

namespace device {

static_assert(sizeof(DCB) == PortSettings::Size, "DCBlength is the size of the DCB");
static_assert(offsetof(DCB, BaudRate) == offsetof(PortSettings, BaudRate) &&
                  offsetof(DCB, wReserved) == offsetof(PortSettings, wReserved) &&
                  offsetof(DCB, ByteSize) == offsetof(PortSettings, ByteSize) &&
                  offsetof(DCB, wReserved1) == offsetof(PortSettings, wReserved1),
              "the record keeps the DCB's layout");

void ToDcb(const PortSettings& settings, DCB& dcb) {
    dcb = DCB{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = settings.BaudRate;
    dcb.fBinary = settings.Get(PortSettings::fBinary);
    dcb.fParity = settings.Get(PortSettings::fParity);
    dcb.fOutxCtsFlow = settings.Get(PortSettings::fOutxCtsFlow);
    dcb.fOutxDsrFlow = settings.Get(PortSettings::fOutxDsrFlow);
    dcb.fDtrControl = settings.Get(PortSettings::fDtrControl);
    dcb.fDsrSensitivity = settings.Get(PortSettings::fDsrSensitivity);
    dcb.fTXContinueOnXoff = settings.Get(PortSettings::fTXContinueOnXoff);
    dcb.fOutX = settings.Get(PortSettings::fOutX);
    dcb.fInX = settings.Get(PortSettings::fInX);
    dcb.fErrorChar = settings.Get(PortSettings::fErrorChar);
    dcb.fNull = settings.Get(PortSettings::fNull);
    dcb.fRtsControl = settings.Get(PortSettings::fRtsControl);
    dcb.fAbortOnError = settings.Get(PortSettings::fAbortOnError);
    dcb.fDummy2 = settings.Get(PortSettings::fDummy2);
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

void FromDcb(const DCB& dcb, PortSettings& settings) {
    settings.BaudRate = dcb.BaudRate;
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
