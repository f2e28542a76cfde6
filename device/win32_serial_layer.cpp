// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/win32_serial_layer.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>

namespace device {

static_assert(sizeof(DCB) == PortSettings::Size, "DCBlength is the size of the DCB");
static_assert(offsetof(DCB, BaudRate) == offsetof(PortSettings, BaudRate) &&
                  offsetof(DCB, wReserved) == offsetof(PortSettings, wReserved) &&
                  offsetof(DCB, ByteSize) == offsetof(PortSettings, ByteSize) &&
                  offsetof(DCB, wReserved1) == offsetof(PortSettings, wReserved1),
              "the record keeps the DCB's layout");

namespace {

HANDLE Handle(SerialHandle port) {
    return reinterpret_cast<HANDLE>(port);
}

// Claims the port for this program with a mutex named after the port's
// path in the session's namespace; null when another program (a second copy
// of this one) has claimed it already, or no mutex can be made.
HANDLE ClaimPort(const std::wstring& path) {
    std::wstring name = L"Local\\programator-port-";
    for (wchar_t c : path) {
        name += c == L'\\' ? L'_' : c;
    }
    const HANDLE claim = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (claim != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(claim);
        return nullptr;
    }
    return claim;
}

// Port paths are UTF-8, as all the program's names; false for one that is
// not.
bool WidePath(const std::string& path, std::wstring& wide) {
    if (path.empty() || path.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(path.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return false;
    }
    wide.assign(static_cast<std::size_t>(wideLength), L'\0');
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                                 wideLength) == wideLength;
}

}  // namespace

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

SerialHandle Win32SerialLayer::Open(const std::string& path) {
    std::wstring widePath;
    if (!WidePath(path, widePath)) {
        return InvalidSerialHandle;
    }
    const HANDLE claim = ClaimPort(widePath);
    if (claim == nullptr) {
        return InvalidSerialHandle;
    }
    // No sharing: a port that another program holds does not open, and none
    // opens this one while we hold it.
    const HANDLE port = ::CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        ::CloseHandle(claim);
        return InvalidSerialHandle;
    }
    // Reads return at once with what has arrived; a write gives up after the
    // timeout. A handle that takes no time-outs is no port: its writes could
    // hold the window up for good.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    // Both write values zero would mean no time-out at all.
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(m_writeTimeoutMs, 1));
    if (!::SetCommTimeouts(port, &timeouts)) {
        ::CloseHandle(port);
        ::CloseHandle(claim);
        return InvalidSerialHandle;
    }
    const SerialHandle handle = reinterpret_cast<SerialHandle>(port);
    m_claims[handle] = claim;
    return handle;
}

bool Win32SerialLayer::ReadSettings(SerialHandle port, PortSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (!::GetCommState(Handle(port), &dcb)) {
        return false;
    }
    FromDcb(dcb, settings);
    return true;
}

bool Win32SerialLayer::ApplySettings(SerialHandle port, const PortSettings& settings) {
    DCB dcb;
    ToDcb(settings, dcb);
    if (!::SetCommState(Handle(port), &dcb)) {
        return false;
    }
    // A driver may take a speed it cannot run and fall back to another one;
    // a line that does not run the speed and character format asked for is
    // not set up.
    DCB applied{};
    applied.DCBlength = sizeof(DCB);
    return ::GetCommState(Handle(port), &applied) && applied.BaudRate == dcb.BaudRate &&
           applied.ByteSize == dcb.ByteSize && applied.Parity == dcb.Parity &&
           applied.StopBits == dcb.StopBits;
}

bool Win32SerialLayer::Write(SerialHandle port, const void* data, std::size_t size) {
    const char* next = static_cast<const char*>(data);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeTimeoutMs);
    while (size > 0) {
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
        DWORD written = 0;
        if (!::WriteFile(Handle(port), next, count, &written, nullptr)) {
            return false;
        }
        next += written;
        size -= written;
        // A write that ends short has run into the port's time-out.
        if (size > 0 && (written == 0 || std::chrono::steady_clock::now() >= deadline)) {
            // The port takes nothing more: what it holds would only keep the
            // close waiting for it to drain.
            (void)::PurgeComm(Handle(port), PURGE_TXABORT | PURGE_TXCLEAR);
            return false;
        }
    }
    return true;
}

bool Win32SerialLayer::Drain(SerialHandle port) {
    // FlushFileBuffers alone could wait for good on a port that stopped
    // sending (a stalled USB adapter): the output queue is watched instead,
    // and a queue that has not shrunk for as long as a write may wait fails
    // the drain.
    COMSTAT status{};
    DWORD errors = 0;
    if (!::ClearCommError(Handle(port), &errors, &status)) {
        return false;
    }
    constexpr DWORD kStepMs = 5;
    const auto patience = std::chrono::milliseconds(m_writeTimeoutMs);
    auto lastProgress = std::chrono::steady_clock::now();
    DWORD least = status.cbOutQue;
    while (status.cbOutQue > 0) {
        if (std::chrono::steady_clock::now() - lastProgress >= patience) {
            // What the port still holds would only keep the close waiting.
            (void)::PurgeComm(Handle(port), PURGE_TXABORT | PURGE_TXCLEAR);
            return false;
        }
        ::Sleep(kStepMs);
        if (!::ClearCommError(Handle(port), &errors, &status)) {
            return false;
        }
        if (status.cbOutQue < least) {
            least = status.cbOutQue;
            lastProgress = std::chrono::steady_clock::now();
        }
    }
    // The queue is empty; this returns once the port has sent its last byte.
    return ::FlushFileBuffers(Handle(port)) != 0;
}

void Win32SerialLayer::Close(SerialHandle port) {
    ::CloseHandle(Handle(port));
    const auto claim = m_claims.find(port);
    if (claim != m_claims.end()) {
        ::CloseHandle(claim->second);
        m_claims.erase(claim);
    }
}

SerialLayer& SystemSerialLayer() {
    static Win32SerialLayer layer;
    return layer;
}

}  // namespace device
