// SPDX-License-Identifier: GPL-3.0-or-later
// programator-cli: the command line's thin entry. It hands the words, the
// system's serial ports and the user's copies folder to cli::Run.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "device/port_list.h"
#include "device/port_paths.h"
#include "device/serial_layer.h"
#include "storage/table_copies.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

#ifdef _WIN32
HANDLE g_mainThread = nullptr;

// Ctrl+C, Ctrl+Break and the console's closing, on a thread of their own:
// the commands see the mark at their next step, and a read of the standard
// input that waits is cancelled so that they get there.
BOOL WINAPI OnConsoleControl(DWORD) {
    g_interrupted = 1;
    if (g_mainThread != nullptr) {
        ::CancelSynchronousIo(g_mainThread);
    }
    return TRUE;
}

void CatchInterrupts() {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                      &g_mainThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool ErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}
#else
extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}

// SIGINT and SIGTERM only mark the wish to stop; without SA_RESTART a
// call that waits (a write into a full pipe) returns, so that the commands
// see it at their next step.
void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool ErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}
#endif

// The words after the program's name, UTF-8. Windows hands a program its
// command line in the system's code page; its UTF-16 form has every name.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> words;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return words;
    }
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), size, nullptr, nullptr);
        word.resize(word.size() - 1);
        words.push_back(word);
    }
    LocalFree(wide);
    return words;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The texts are UTF-8; the console shows them so. The exports written to
    // the standard output keep their CR LF as they are.
    SetConsoleOutputCP(CP_UTF8);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    CatchInterrupts();
    storage::TableCopies copies;
    cli::Environment environment{std::cout, std::cerr, device::SystemSerialLayer(),
                                 device::SystemDeviceFolder(), copies};
    environment.interrupted = [] { return g_interrupted != 0; };
    environment.errIsTerminal = ErrorIsTerminal();
    environment.ports = &device::SystemPortList();
    const int code = cli::Run(Arguments(argc, argv), environment);
    std::cout.flush();
    return code;
}
