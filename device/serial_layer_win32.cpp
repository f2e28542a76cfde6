// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/serial_layer_win32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "device/line_settings_win32.h"
#include "device/wide_text_win32.h"

namespace device {

namespace {

HANDLE Handle(SerialHandle port) {
    return reinterpret_cast<HANDLE>(port);
}

// The system's own message for an error code, UTF-8, without the line break
// at its end.
std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr,
                                               0, nullptr, nullptr);
        if (size > 0) {
            message.assign(static_cast<std::size_t>(size), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size,
                                  nullptr, nullptr);
        }
    }
    if (text != nullptr) {
        ::LocalFree(text);
    }
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

SerialHandle Win32SerialLayer::Open(const std::string& path, PortFailure& failure) {
    failure = PortFailure{};
    std::wstring widePath;
    if (!WidePath(path, widePath)) {
        failure.kind = PortFailure::Kind::Missing;
        return InvalidSerialHandle;
    }
    // No sharing: a port that another program holds does not open, and none
    // opens this one while we hold it.
    const HANDLE port = ::CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        failure.kind = KindOfWindowsError(error);
        failure.systemError = static_cast<long>(error);
        failure.systemMessage = SystemMessage(error);
        return InvalidSerialHandle;
    }
    const SerialHandle handle = reinterpret_cast<SerialHandle>(port);
    PortClaim claim;
    if (!claim.Take(handle, path, {}, failure.holder)) {
        ::CloseHandle(port);
        failure.kind = PortFailure::Kind::Held;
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
        const DWORD error = ::GetLastError();
        failure.kind = PortFailure::Kind::NotSerial;
        failure.systemError = static_cast<long>(error);
        failure.systemMessage = SystemMessage(error);
        claim.Release();
        ::CloseHandle(port);
        return InvalidSerialHandle;
    }
    m_claims[handle] = std::move(claim);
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
    const auto claim = m_claims.find(port);
    if (claim != m_claims.end()) {
        claim->second.Release();
        m_claims.erase(claim);
    }
    ::CloseHandle(Handle(port));
}

SerialLayer& SystemSerialLayer() {
    static Win32SerialLayer layer;
    return layer;
}

}  // namespace device
