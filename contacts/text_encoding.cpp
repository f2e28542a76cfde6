// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/text_encoding.h"

#include <cctype>

#include "phonebook/utf8.h"
#include "phonebook/windows1250.h"

namespace contacts::encoding {

namespace utf8 = phonebook::utf8;
namespace {

// Unicode code points of the ISO-8859-2 bytes 0xA0 to 0xFF; below 0xA0 the
// bytes are their own code points.
const char32_t kLatin2Upper[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Stands in for input that cannot be decoded, so that damage stays visible in the text and the
// output remains valid UTF-8.
constexpr char32_t kReplacement = 0xFFFD;

// Brings the spellings of a charset name together: "ISO-8859-2" and "iso_8859-2" both give
// "iso88592". The cast matters, as std::tolower is undefined for negative values other than EOF.
std::string Lowered(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != '-' && c != '_' && c != ' ') {
            result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return result;
}

}  // namespace

// Like the other loops over DecodeAt here, it moves on by the decoded length, and those that carry
// on past an invalid byte need that length to be at least 1 there too. Empty text is valid.
bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded c = utf8::DecodeAt(text, i);
        if (!c.valid) {
            return false;
        }
        i += c.length;
    }
    return true;
}

// Weighs sequences of several bytes against invalid ones; ASCII counts for neither side. Three
// well-formed and one stray give true, so a little damage doesn't turn UTF-8 into another charset.
// Equal counts, as in plain ASCII with 0 and 0, give `tie`.
bool LooksLikeUtf8(const std::string& bytes, bool tie) {
    std::size_t wellFormed = 0;
    std::size_t stray = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const utf8::Decoded c = utf8::DecodeAt(bytes, i);
        if (!c.valid) {
            ++stray;
        } else if (c.length > 1) {
            ++wellFormed;
        }
        i += c.length;
    }
    return wellFormed == stray ? tie : wellFormed > stray;
}

// Valid input comes back as it is; otherwise the valid sequences are copied and each invalid one
// becomes U+FFFD.
std::string FromUtf8(const std::string& bytes) {
    if (IsValidUtf8(bytes)) {
        return bytes;
    }
    std::string out;
    out.reserve(bytes.size() + 16);
    for (std::size_t i = 0; i < bytes.size();) {
        const utf8::Decoded c = utf8::DecodeAt(bytes, i);
        if (c.valid) {
            out.append(bytes, i, c.length);
        } else {
            utf8::Append(out, kReplacement);
        }
        i += c.length;
    }
    return out;
}

std::string FromLatin2(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Byte 0xB1 takes entry 17 of the table, 0x0105, which is "ą".
        utf8::Append(out, byte < 0xA0 ? char32_t{byte} : kLatin2Upper[byte - 0xA0]);
    }
    return out;
}

std::string FromWindows1250(const std::string& bytes) {
    return phonebook::windows1250::ToUtf8(bytes);
}

std::string FromUtf16(const std::string& bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    // Whole units only; an odd last byte is dealt with after the loop. A byte order mark is not
    // taken off here but comes out as U+FEFF.
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? char32_t((first << 8) | second) : char32_t((second << 8) | first);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        // A character above U+FFFF comes as two units: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra ++i steps over the second one.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner is no character and is replaced. The unit after it is
        // still read on its own, so one bad unit doesn't swallow its neighbour.
        utf8::Append(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (bytes.size() % 2 != 0) {
        utf8::Append(out, kReplacement);
    }
    return out;
}

// A charset that is named and known is taken at its word. An empty or unknown name leads to a
// guess from the bytes, between UTF-8 and Windows-1250, where `utf8ByDefault` decides when the
// evidence is even.
std::string FromCharset(const std::string& bytes, const std::string& charset, bool utf8ByDefault) {
    const std::string name = Lowered(charset);
    if (name == "utf8") {
        return FromUtf8(bytes);
    }
    if (name == "iso88592" || name == "latin2") {
        return FromLatin2(bytes);
    }
    if (name == "windows1250" || name == "cp1250") {
        return FromWindows1250(bytes);
    }
    if (name == "iso88591" || name == "latin1") {
        std::string out;
        for (char b : bytes) {
            // The bytes of ISO-8859-1 are their own code points. The cast keeps those from 0x80 up
            // from turning negative where char is signed.
            utf8::Append(out, static_cast<unsigned char>(b));
        }
        return out;
    }
    return LooksLikeUtf8(bytes, utf8ByDefault) ? FromUtf8(bytes) : FromWindows1250(bytes);
}

}  // namespace contacts::encoding
