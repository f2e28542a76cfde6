// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "storage/file_identity.h"

namespace storage {
namespace {

#ifdef _WIN32
constexpr char Separators[] = "/\\";
#else
constexpr char Separators[] = "/";
#endif

struct FolderAndLeaf {
    std::string folder;
    std::string leaf;
};

FolderAndLeaf Split(const std::string& name) {
    const std::string::size_type cut = name.find_last_of(Separators);
    if (cut == std::string::npos) {
#ifdef _WIN32
        // "C:dane.dat" is dane.dat in the current folder of drive C.
        if (name.size() >= 2 && name[1] == ':') {
            return {name.substr(0, 2), name.substr(2)};
        }
#endif
        return {".", name};
    }
    return {cut == 0 ? name.substr(0, 1) : name.substr(0, cut + 1), name.substr(cut + 1)};
}

#ifdef _WIN32
// Windows drops the dots and blanks at the end of a name: "dane.dat." and
// "dane.dat " are dane.dat.
std::string WithoutTrailingDotsAndBlanks(std::string name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.pop_back();
    }
    return name;
}
#endif

bool SameLeaf(const std::string& one, const std::string& other) {
#ifdef _WIN32
    // Windows' names do not tell case apart.
    const std::string first = WithoutTrailingDotsAndBlanks(one);
    const std::string second = WithoutTrailingDotsAndBlanks(other);
    return std::equal(
        first.begin(), first.end(), second.begin(), second.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
#else
    return one == other;
#endif
}

// Where a name leads through its symbolic links, also where the last of
// them leads to nothing yet: a write through the name makes that file.
std::string FinalTarget(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path path = fs::u8path(name);
    std::error_code error;
    // As many links as the system follows before it gives up.
    for (int hop = 0; hop < 40 && fs::is_symlink(path, error); ++hop) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.u8string();
}

}  // namespace

bool NamesTheFile(const std::string& name, const std::string& file) {
    if (IsSameFile(name, file)) {
        return true;
    }
    // A file not made yet (a data file before its first save) is known by
    // its place: the same folder and the same name in it, where the name's
    // links lead.
    if (!IsPlainFileOrAbsent(file)) {
        return false;
    }
    const FolderAndLeaf first = Split(FinalTarget(name));
    const FolderAndLeaf second = Split(file);
    return !first.leaf.empty() && SameLeaf(first.leaf, second.leaf) &&
           IsSameFile(first.folder, second.folder);
}

}  // namespace storage
