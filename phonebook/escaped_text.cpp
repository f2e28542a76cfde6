// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/escaped_text.h"

namespace phonebook {

namespace {

const char kHex[] = "0123456789ABCDEF";

bool IsC0OrDelete(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// A C1 control in UTF-8: U+0080 to U+009F, the bytes C2 80 to C2 9F.
bool IsC1At(const std::string& text, std::size_t i) {
    return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

}  // namespace

std::string EscapedText(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (IsC1At(utf8, i)) {
            const auto code = static_cast<unsigned char>(utf8[i + 1]);
            shown += "\\u00";
            shown += kHex[code >> 4];
            shown += kHex[code & 0xF];
            ++i;
            continue;
        }
        if (!IsC0OrDelete(byte)) {
            shown += utf8[i];
            continue;
        }
        switch (byte) {
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            case 0x1B:
                shown += "\\e";
                break;
            default:
                shown += "\\x";
                shown += kHex[byte >> 4];
                shown += kHex[byte & 0xF];
        }
    }
    return shown;
}

bool HasControlCharacters(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsC0OrDelete(static_cast<unsigned char>(utf8[i])) || IsC1At(utf8, i)) {
            return true;
        }
    }
    return false;
}

}  // namespace phonebook
