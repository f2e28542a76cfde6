// SPDX-License-Identifier: GPL-3.0-or-later
// programator-cli: the command line's thin entry. It hands the words, the
// system's serial ports and the user's copies folder to cli::Run.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "device/port_list.h"
#include "device/port_paths.h"
#include "device/serial_layer.h"
#include "storage/table_copies.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}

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
    // The texts are UTF-8; the console shows them so.
    SetConsoleOutputCP(CP_UTF8);
#endif
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    storage::TableCopies copies;
    cli::Environment environment{std::cout, std::cerr, device::SystemSerialLayer(),
                                 device::SystemDeviceFolder(), copies};
    environment.interrupted = [] { return g_interrupted != 0; };
#ifdef _WIN32
    environment.ports = &device::SystemPortList();
#endif
    const int code = cli::Run(Arguments(argc, argv), environment);
    std::cout.flush();
    return code;
}
