// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>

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

bool SameLeaf(const std::string& one, const std::string& other) {
#ifdef _WIN32
    // Windows' names do not tell case apart.
    return std::equal(
        one.begin(), one.end(), other.begin(), other.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
#else
    return one == other;
#endif
}

}  // namespace

bool NamesTheFile(const std::string& name, const std::string& file) {
    if (IsSameFile(name, file)) {
        return true;
    }
    // A file not made yet (a data file before its first save) is known by
    // its place: the same folder and the same name in it.
    if (!IsPlainFileOrAbsent(file) || !IsPlainFileOrAbsent(name)) {
        return false;
    }
    const FolderAndLeaf first = Split(name);
    const FolderAndLeaf second = Split(file);
    return !first.leaf.empty() && SameLeaf(first.leaf, second.leaf) &&
           IsSameFile(first.folder, second.folder);
}

}  // namespace storage
