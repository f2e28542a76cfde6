// SPDX-License-Identifier: GPL-3.0-or-later
// The claim's header first: windows.h names the record's constants as macros.
#include "device/port_claim.h"

#include <windows.h>

#include <utility>

#include "device/wide_text_win32.h"

namespace device {

// Represents a claim by an open handle to a named mutex: that the name exists marks the port as
// taken, and nothing here waits on the mutex or locks it. Take creates it and keeps the handle in
// m_mutex, a move passes the handle on and leaves null behind, and Release closes it, so each
// handle has one owner.
PortClaim::PortClaim(PortClaim&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}

PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

bool PortClaim::Take(SerialHandle, const std::string& path, const PortClaimPlaces&,
                     PortHolder& holder) {
    // An earlier claim goes first: its mutex would otherwise make a second Take of the same port
    // fail.
    Release();
    holder = PortHolder{};
    std::wstring widePath;
    if (!WidePath(path, widePath)) {
        return false;
    }
    std::wstring name = L"Local\\programator-port-";
    for (wchar_t c : widePath) {
        name += c == L'\\' ? L'_' : c;
    }
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return false;
    }
    // CreateMutexW succeeds for an existing name too, so only the error code, read before any
    // other call, tells the two apart.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        // A second copy of the program holds the port.
        ::CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
}

void PortClaim::Release() {
    if (m_mutex != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(m_mutex));
        m_mutex = nullptr;
    }
}

}  // namespace device
