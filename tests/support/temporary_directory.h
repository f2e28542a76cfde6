// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A fresh folder that becomes the current directory for the lifetime of the
// object, so that "dane.dat" lands in it; removed with all it holds afterwards.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_previous;
};

// Makes a fresh empty folder named after `prefix` in the system's temporary
// folder and gives its path. Unlike TemporaryDirectory it leaves the current
// directory alone, and nothing removes it by itself.
std::string MakeEmptyFolder(const std::string& prefix);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
