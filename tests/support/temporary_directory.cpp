// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temporary_directory.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

// Makes uniquely named temporary folders, lets an object work inside one for its lifetime, and
// reads and writes whole files as raw bytes. TemporaryDirectory remembers the previous current
// directory, enters the new folder, and on destruction goes back before it deletes.
std::string MakeEmptyFolder(const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / (prefix + "-" + std::to_string(random() % 1000000000));
        std::error_code error;
        // False also when the name is already taken, so an existing folder is never reused; the
        // next attempt draws another number.
        if (fs::create_directory(folder, error)) {
            return folder.generic_string();
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TemporaryDirectory::TemporaryDirectory() : m_path(MakeEmptyFolder("programator")) {
    std::error_code error;
    m_previous = fs::current_path(error).string();
    fs::current_path(m_path, error);
    if (error) {
        throw std::runtime_error("cannot enter a temporary directory");
    }
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    if (!m_previous.empty()) {
        // Leave the folder before removing it: some systems refuse to delete a current directory.
        fs::current_path(m_previous, ignored);
    }
    // Gives the owner's rights back in case a test took them away, since without them the folder's
    // entries cannot be removed.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string ReadFileBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends as given, and trunc drops any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
