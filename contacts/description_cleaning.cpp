// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/description_cleaning.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "contacts/import_plan.h"
#include "phonebook/slot_limits.h"
#include "phonebook/utf8.h"
#include "phonebook/windows1250.h"

namespace contacts {
namespace {

// The letters without their marks of U+00C0 to U+017F; '\0' where the
// character is not a letter with a mark, '*' where it needs two letters.
const char kBaseLetters[] =
    "AAAAAA*CEEEEIIII"   // U+00C0
    "DNOOOOO\0OUUUUY*s"  // U+00D0: ß keeps its own byte in the code page
    "aaaaaa*ceeeeiiii"   // U+00E0
    "dnooooo\0ouuuuy*y"  // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "Ii**JjKkkLlLlLlL"   // U+0130
    "lLlNnNnNnnNnOoOo"   // U+0140
    "Oo**RrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZzs";  // U+0170

const char* TwoLetters(char32_t code) {
    switch (code) {
        case 0x00C6:
            return "AE";
        case 0x00E6:
            return "ae";
        case 0x00DE:
            return "Th";
        case 0x00FE:
            return "th";
        case 0x0132:
            return "IJ";
        case 0x0133:
            return "ij";
        case 0x0152:
            return "OE";
        case 0x0153:
            return "oe";
        default:
            return "";
    }
}

// A letter and a combining mark after it, as some address books write them,
// put together where the result is a letter of the code page.
struct Composition {
    char base;
    char32_t mark;
    char32_t letter;
};
const Composition kCompositions[] = {
    {'a', 0x0328, 0x0105}, {'A', 0x0328, 0x0104}, {'e', 0x0328, 0x0119}, {'E', 0x0328, 0x0118},
    {'c', 0x0301, 0x0107}, {'C', 0x0301, 0x0106}, {'n', 0x0301, 0x0144}, {'N', 0x0301, 0x0143},
    {'o', 0x0301, 0x00F3}, {'O', 0x0301, 0x00D3}, {'s', 0x0301, 0x015B}, {'S', 0x0301, 0x015A},
    {'z', 0x0301, 0x017A}, {'Z', 0x0301, 0x0179}, {'z', 0x0307, 0x017C}, {'Z', 0x0307, 0x017B},
    {'a', 0x0301, 0x00E1}, {'A', 0x0301, 0x00C1}, {'e', 0x0301, 0x00E9}, {'E', 0x0301, 0x00C9},
    {'i', 0x0301, 0x00ED}, {'I', 0x0301, 0x00CD}, {'u', 0x0301, 0x00FA}, {'U', 0x0301, 0x00DA},
    {'y', 0x0301, 0x00FD}, {'Y', 0x0301, 0x00DD}, {'l', 0x0301, 0x013A}, {'L', 0x0301, 0x0139},
    {'r', 0x0301, 0x0155}, {'R', 0x0301, 0x0154}, {'c', 0x030C, 0x010D}, {'C', 0x030C, 0x010C},
    {'d', 0x030C, 0x010F}, {'D', 0x030C, 0x010E}, {'e', 0x030C, 0x011B}, {'E', 0x030C, 0x011A},
    {'n', 0x030C, 0x0148}, {'N', 0x030C, 0x0147}, {'r', 0x030C, 0x0159}, {'R', 0x030C, 0x0158},
    {'s', 0x030C, 0x0161}, {'S', 0x030C, 0x0160}, {'t', 0x030C, 0x0165}, {'T', 0x030C, 0x0164},
    {'z', 0x030C, 0x017E}, {'Z', 0x030C, 0x017D}, {'u', 0x030A, 0x016F}, {'U', 0x030A, 0x016E},
    {'a', 0x0308, 0x00E4}, {'A', 0x0308, 0x00C4}, {'o', 0x0308, 0x00F6}, {'O', 0x0308, 0x00D6},
    {'u', 0x0308, 0x00FC}, {'U', 0x0308, 0x00DC}, {'e', 0x0308, 0x00EB}, {'E', 0x0308, 0x00CB},
    {'o', 0x030B, 0x0151}, {'O', 0x030B, 0x0150}, {'u', 0x030B, 0x0171}, {'U', 0x030B, 0x0170},
    {'a', 0x0306, 0x0103}, {'A', 0x0306, 0x0102}, {'c', 0x0327, 0x00E7}, {'C', 0x0327, 0x00C7},
    {'s', 0x0327, 0x015F}, {'S', 0x0327, 0x015E}, {'t', 0x0327, 0x0163}, {'T', 0x0327, 0x0162},
    {'a', 0x0302, 0x00E2}, {'A', 0x0302, 0x00C2}, {'o', 0x0302, 0x00F4}, {'O', 0x0302, 0x00D4},
    {'i', 0x0302, 0x00EE}, {'I', 0x0302, 0x00CE},
};

bool IsCombiningMark(char32_t code) {
    return code >= 0x0300 && code <= 0x036F;
}

// The byte of the code page for a character, or 0 when it has none.
char ByteFor(char32_t code) {
    std::string utf8;
    phonebook::utf8::Append(utf8, code);
    const std::string bytes = phonebook::windows1250::FromUtf8(utf8);
    if (bytes.size() == 1 && (bytes[0] != '?' || code == '?')) {
        return bytes[0];
    }
    return 0;
}

// What stands for a character that the code page lacks: its letter without
// the mark, a plain dash or blank for their look-alikes, or nothing.
std::string Substitute(char32_t code) {
    if (code >= 0x00C0 && code <= 0x017F) {
        const char base = kBaseLetters[code - 0x00C0];
        if (base == '*') {
            return TwoLetters(code);
        }
        if (base != '\0') {
            return std::string(1, base);
        }
    }
    switch (code) {
        case 0x0218:
            return "S";
        case 0x0219:
            return "s";
        case 0x021A:
            return "T";
        case 0x021B:
            return "t";
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2015:
        case 0x2212:
            return "-";
        case 0x2002:
        case 0x2003:
        case 0x2007:
        case 0x2009:
        case 0x202F:
            return " ";
        default:
            return "";
    }
}

// Blanks, controls and the no-break space, which go from the ends.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '\xA0';
}

std::string TrimmedBlanks(const std::string& bytes) {
    std::size_t begin = 0;
    std::size_t end = bytes.size();
    while (begin < end && IsBlank(bytes[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(bytes[end - 1])) {
        --end;
    }
    return bytes.substr(begin, end - begin);
}

// The text in Windows-1250 bytes, as long as it is.
CleanedDescription CleanedText(const std::string& text);

}  // namespace

namespace {

constexpr std::size_t kMaxKindBytes = 8;

bool IsLowerCase(char byte) {
    static const std::string kPolishLower = phonebook::windows1250::FromUtf8("ąćęłńóśźż");
    return (byte >= 'a' && byte <= 'z') || kPolishLower.find(byte) != std::string::npos;
}

// The words of a person's name up to a word in lower case after the first
// ("Żaneta Ćwik-Łęcka z Mszczonowa", "Jan Nowak vel Nowakowski"): what
// follows says where the person is from, and the surname is before it.
std::vector<std::string> NameWords(const std::string& bytes) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = std::min(bytes.find(' ', at), bytes.size());
        if (end > at) {
            if (!words.empty() && IsLowerCase(bytes[at])) {
                break;
            }
            words.push_back(bytes.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

// A person's name and its kind in 16 bytes, keeping what a user looks the
// person up by: the middle names go first, then the first name becomes its
// initial, then the first name goes; the surname is kept whole whenever it
// fits alone, even at the cost of the kind's end. A surname longer than that
// is cut, the kind kept: the start of the surname still finds the person, the
// first name alone would not. Nullopt where the name is one word.
std::optional<std::string> FittedPersonName(const std::string& name, const std::string& suffix,
                                            std::size_t suffixRoom) {
    const std::size_t max = static_cast<std::size_t>(phonebook::MaxDescriptionLength);
    const std::vector<std::string> words = NameWords(name);
    if (words.size() < 2) {
        return std::nullopt;
    }
    const std::string& first = words.front();
    const std::string& surname = words.back();
    const std::string candidates[] = {
        first + ' ' + surname,
        first.substr(0, 1) + ". " + surname,
        surname,
    };
    for (const std::string& candidate : candidates) {
        if (candidate.size() + suffixRoom <= max) {
            return candidate + suffix;
        }
    }
    if (surname.size() > max) {
        std::string start = surname.substr(0, max - suffixRoom);
        while (!start.empty() && start.back() == '-') {
            start.pop_back();  // "Wierzbięta-" of a double surname
        }
        return start + suffix;
    }
    return TrimmedBlanks(surname + suffix.substr(0, max - surname.size()));
}

}  // namespace

CleanedDescription CleanDescription(const std::string& name, const std::string& kind,
                                    NameShape shape, std::size_t widestKind) {
    const std::string cleanedKind = CleanDescription(kind).bytes.substr(0, kMaxKindBytes);
    CleanedDescription cleaned = CleanedText(name);
    if (cleaned.bytes.empty()) {
        cleaned.flags |= DescriptionEmpty;
        return cleaned;  // a kind alone says nothing of whose number it is
    }
    const std::string suffix = cleanedKind.empty() ? "" : " " + cleanedKind;

    if (!cleanedKind.empty()) {
        cleaned.flags |= CleanDescription(kind).flags & DescriptionCharactersReplaced;
    }
    const std::size_t max = static_cast<std::size_t>(phonebook::MaxDescriptionLength);
    // The name takes one form in all the rows of its contact: the one that
    // leaves room for the widest of their kinds.
    const std::size_t widest = std::min(std::max(widestKind, cleanedKind.size()), kMaxKindBytes);
    const std::size_t suffixRoom = widest == 0 ? 0 : widest + 1;
    if (cleaned.bytes.size() + suffixRoom <= max) {
        cleaned.bytes += suffix;
        return cleaned;
    }
    cleaned.flags |= DescriptionCut;
    if (shape == NameShape::Person) {
        if (auto fitted = FittedPersonName(cleaned.bytes, suffix, suffixRoom)) {
            cleaned.bytes = std::move(*fitted);
            return cleaned;
        }
    }
    cleaned.bytes = TrimmedBlanks(cleaned.bytes.substr(0, max - suffixRoom));
    cleaned.bytes += suffix;
    return cleaned;
}

CleanedDescription CleanDescription(const std::string& text) {
    CleanedDescription cleaned = CleanedText(text);
    if (cleaned.bytes.size() > static_cast<std::size_t>(phonebook::MaxDescriptionLength)) {
        cleaned.bytes = TrimmedBlanks(cleaned.bytes.substr(0, phonebook::MaxDescriptionLength));
        cleaned.flags |= DescriptionCut;
    }
    if (cleaned.bytes.empty()) {
        cleaned.flags |= DescriptionEmpty;
    }
    return cleaned;
}

namespace {

CleanedDescription CleanedText(const std::string& text) {
    CleanedDescription cleaned;
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        const phonebook::utf8::Decoded c = phonebook::utf8::DecodeAt(text, i);
        i += c.length;
        if (!c.valid) {
            cleaned.flags |= DescriptionCharactersReplaced;
            continue;
        }
        char32_t code = c.code;
        // A letter with a combining mark after it.
        if (code < 0x80 && i < text.size()) {
            const phonebook::utf8::Decoded next = phonebook::utf8::DecodeAt(text, i);
            if (next.valid && IsCombiningMark(next.code)) {
                for (const Composition& composition : kCompositions) {
                    if (composition.base == static_cast<char>(code) &&
                        composition.mark == next.code) {
                        code = composition.letter;
                        i += next.length;
                        break;
                    }
                }
            }
        }
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            // Line breaks and tabs inside a name; they must never reach the
            // data file, where a line ends at CR.
            bytes.push_back(' ');
            if (code == '\r' && i < text.size() && text[i] == '\n') {
                ++i;  // CR LF: one blank
            }
            if (code != '\t' && code != '\n' && code != '\r') {
                cleaned.flags |= DescriptionCharactersReplaced;
            }
            continue;
        }
        if (IsCombiningMark(code)) {
            cleaned.flags |= DescriptionCharactersReplaced;
            continue;
        }
        const char byte = ByteFor(code);
        if (byte != 0) {
            bytes.push_back(byte);
            continue;
        }
        cleaned.flags |= DescriptionCharactersReplaced;
        const std::string substitute = Substitute(code);
        bytes += substitute;
        // A dropped character between two blanks leaves one blank.
        if (substitute.empty() && !bytes.empty() && bytes.back() == ' ' && i < text.size() &&
            text[i] == ' ') {
            ++i;
        }
    }
    cleaned.bytes = TrimmedBlanks(bytes);
    return cleaned;
}

}  // namespace

}  // namespace contacts
