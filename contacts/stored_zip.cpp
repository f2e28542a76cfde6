// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/stored_zip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace contacts {
namespace {

// Writes and reads ZIP archives held whole in memory. StoredZip puts each entry behind a local
// header and builds the central directory alongside, then appends the directory and the end
// record. ReadZipEntries goes the other way: it finds the end record from the back, walks the
// directory, and follows its offsets to the wanted entries. The checksum from Crc32, whose table
// is built once on first use, is written with each entry and compared again on reading.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                // The polynomial is in its reflected form, so bits leave at the low end. For n =
                // 128 seven plain shifts give 1, and the eighth step gives 0xEDB88320.
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The CRC-32 that ZIP prescribes, inverted at the start and at the end. No bytes give 0;
// "123456789" gives 0xCBF43926.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc = CrcTable()[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// ZIP numbers have their low byte first: 0x04034B50 goes out as 50 4B 03 04, which begins with
// "PK". Bits above the 16th are cut off.
void Put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

// Has no bounds test: the caller makes sure that both bytes exist. The cast to unsigned char keeps
// a byte from 0x80 up from spreading its sign over the upper bits.
std::uint32_t Get16(const std::string& in, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(in[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + 1])) << 8;
}

std::uint32_t Get32(const std::string& in, std::size_t at) {
    return Get16(in, at) | Get16(in, at + 2) << 16;
}

// The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0. Month and day
// count from 1, so an all-zero value would be no date.
constexpr std::uint32_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01

}  // namespace

std::string StoredZip(const std::vector<ZipEntry>& entries) {
    std::string archive;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        const std::uint32_t crc = Crc32(entry.bytes);
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        // Taken before the header is appended, as the directory must point at the header's first
        // byte.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
        Put32(archive, 0x04034B50u);
        Put16(archive, 20);  // version needed: 2.0
        Put16(archive, 0);   // flags
        Put16(archive, 0);   // stored
        Put16(archive, 0);   // time
        Put16(archive, kDosDate);
        Put32(archive, crc);
        // Packed and unpacked size are the same, as the bytes are stored uncompressed.
        Put32(archive, size);
        Put32(archive, size);
        Put16(archive, nameLength);
        Put16(archive, 0);
        archive += entry.name;
        archive += entry.bytes;

        // The directory record repeats what the local header says, so the two blocks must be
        // changed together. Its fixed part is 46 bytes, the length that ReadZipEntries steps over.
        Put32(directory, 0x02014B50u);
        Put16(directory, 20);  // made by: 2.0
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameLength);
        Put16(directory, 0);  // extra
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, offset);
        directory += entry.name;
    }
    // Must be taken before the directory is appended: the end record names the place where the
    // directory starts.
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054B50u);
    Put16(archive, 0);
    Put16(archive, 0);
    // The count goes in twice, for this disk and for the whole archive, which are the same in an
    // archive of one piece.
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return archive;
}

namespace {

const char kDamaged[] = "Plik arkusza jest uszkodzony";

enum class Inflating { Done, TooBig, Damaged };

// The bytes of a deflated entry into `out`, at most `room` of them.
Inflating Inflate(const char* data, std::size_t size, std::size_t room, std::string& out) {
    z_stream stream{};
    // Negative window bits tell zlib to expect bare deflate data, without the zlib header and
    // checksum, as a ZIP entry holds it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return Inflating::Damaged;
    }
    Inflating result = Inflating::Done;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    // Each turn yields up to 64 KB. Input that breaks off makes inflate report that it can get no
    // further, which ends the loop with a status other than Z_STREAM_END and so counts as damaged.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - stream.avail_out;
        // Tested before the append, so `out` doesn't grow past `room`, whatever size the archive
        // claims.
        if (out.size() + produced > room) {
            result = Inflating::TooBig;
            break;
        }
        out.append(buffer, produced);
    }
    inflateEnd(&stream);
    if (result == Inflating::Done && status != Z_STREAM_END) {
        result = Inflating::Damaged;
    }
    return result;
}

}  // namespace

std::vector<ZipEntry> ReadZipEntries(const std::string& archive,
                                     const std::vector<std::string>& names, std::size_t maxInflated,
                                     std::string& error) {
    const std::string tooBig = "Arkusz po rozpakowaniu jest za duży (ponad " +
                               std::to_string(maxInflated / (1024 * 1024)) +
                               " MB)\ni nie może być plikiem kontaktów";
    std::vector<ZipEntry> entries;
    error.clear();
    // The end record: 22 bytes, after at most a 64 kB comment.
    std::size_t end = std::string::npos;
    // Starts at the last place where 22 bytes still fit and goes back over a possible comment. An
    // archive shorter than that starts at npos and is not searched.
    for (std::size_t at = archive.size() >= 22 ? archive.size() - 22 : std::string::npos;
         at != std::string::npos && archive.size() - at <= 22 + 0xFFFF; --at) {
        if (Get32(archive, at) == 0x06054B50u) {
            end = at;
            break;
        }
        // Position 0 has been looked at by now; one more step down would wrap the unsigned value.
        if (at == 0) {
            break;
        }
    }
    if (end == std::string::npos) {
        error = kDamaged;
        return {};
    }
    const std::uint32_t count = Get16(archive, end + 10);
    std::size_t at = Get32(archive, end + 16);
    std::size_t room = maxInflated;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The fixed 46 bytes of a record must end before the end record, which keeps the reads
        // below inside the archive.
        if (at + 46 > end || Get32(archive, at) != 0x02014B50u) {
            error = kDamaged;
            return {};
        }
        const std::uint32_t flags = Get16(archive, at + 8);
        const std::uint32_t method = Get16(archive, at + 10);
        // Checksum and sizes come from the directory, because a writer that streams its output may
        // leave them zero in the local header.
        const std::uint32_t crc = Get32(archive, at + 16);
        const std::size_t packedSize = Get32(archive, at + 20);
        const std::size_t size = Get32(archive, at + 24);
        const std::uint32_t nameLength = Get16(archive, at + 28);
        const std::uint32_t extra = Get16(archive, at + 30);
        const std::uint32_t comment = Get16(archive, at + 32);
        const std::size_t offset = Get32(archive, at + 42);
        if (at + 46 + nameLength > end) {
            error = kDamaged;
            return {};
        }
        ZipEntry entry{archive.substr(at + 46, nameLength), ""};
        // Moves on before the name is looked up, so that the `continue` for an unwanted entry
        // already stands at the next record.
        at += 46 + nameLength + extra + comment;
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) {
            continue;
        }
        if ((flags & 1u) != 0) {
            error = "Arkusz jest zaszyfrowany;\nzapisz go bez hasła albo jako CSV";
            return {};
        }
        // Method 0 is stored, 8 is deflated.
        if (method != 0 && method != 8) {
            error =
                "Arkusz spakowano w sposób, którego import nie zna;\n"
                "zapisz go jako CSV i zaimportuj plik CSV";
            return {};
        }
        // The size that the directory claims is refused before anything is
        // unpacked; the inflater is held to the room left all the same, as
        // the claim may be false.
        if (size > room) {
            error = tooBig;
            return {};
        }
        if (offset + 30 > archive.size() || Get32(archive, offset) != 0x04034B50u) {
            error = kDamaged;
            return {};
        }
        // The lengths of name and extra field are read again from the local header, as its extra
        // field may differ from the one in the directory.
        const std::size_t data = offset + 30 + Get16(archive, offset + 26) +
                                 static_cast<std::size_t>(Get16(archive, offset + 28));
        if (data + packedSize > archive.size()) {
            error = kDamaged;
            return {};
        }
        if (method == 0) {
            entry.bytes = archive.substr(data, packedSize);
        } else {
            const Inflating result = Inflate(archive.data() + data, packedSize, room, entry.bytes);
            if (result != Inflating::Done) {
                error = result == Inflating::TooBig ? tooBig : kDamaged;
                return {};
            }
        }
        // Catches a stored entry whose two sizes disagree, and bytes that unpacked without
        // complaint but are not those the archive describes.
        if (entry.bytes.size() != size || Crc32(entry.bytes) != crc) {
            error = kDamaged;
            return {};
        }
        // The limit is shared: with 10 MB allowed, a first entry of 7 MB leaves 3 MB for the next.
        // It can't drop below zero, as the entry has just been held to `room`.
        room -= entry.bytes.size();
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace contacts
