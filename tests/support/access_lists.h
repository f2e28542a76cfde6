// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

// Access lists and other extended attributes of files, for the tests of the
// save on POSIX systems.
namespace access_lists {

inline constexpr char kAccessList[] = "system.posix_acl_access";
inline constexpr char kDefaultAccessList[] = "system.posix_acl_default";

// An access list as the system keeps it in system.posix_acl_access and
// system.posix_acl_default: version 2, then entries of tag, permissions and
// id, sorted by tag and id, little-endian.
enum AclTag : std::uint16_t {
    kUserObj = 0x01,
    kUser = 0x02,
    kGroupObj = 0x04,
    kMask = 0x10,
    kOtherEntry = 0x20,
};
struct AclEntry {
    AclTag tag;
    std::uint16_t permissions;
    std::uint32_t id = 0xFFFFFFFF;
};

inline std::string AccessListBlob(std::initializer_list<AclEntry> entries) {
    std::string blob;
    const auto put = [&blob](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            blob.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return blob;
}

// The attribute's value, nothing where the file has none of that name.
inline std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0) {
        return std::nullopt;
    }
    return std::string(value, static_cast<size_t>(size));
}

inline bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

}  // namespace access_lists
