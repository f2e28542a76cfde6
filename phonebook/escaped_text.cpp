// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/escaped_text.h"

#include "phonebook/utf8.h"

namespace phonebook {

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& shown, unsigned value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        shown += kHex[(value >> shift) & 0xF];
    }
}

// A code point that breaks the line it is shown on, drives a terminal or
// turns the text around it: C0, DEL and the C1 range; the line and paragraph
// separators; the marks and overrides of the writing direction.
bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200E || code == 0x200F;
}

}  // namespace

std::string EscapedText(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const utf8::Decoded decoded = utf8::DecodeAt(utf8, i);
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (!decoded.valid) {
            // A byte that is no UTF-8 (0x9B is an 8-bit terminal's CSI).
            shown += "\\x";
            AppendHex(shown, byte, 2);
        } else if (!IsControl(decoded.code)) {
            shown.append(utf8, i, decoded.length);
        } else if (decoded.code >= 0x80) {
            shown += "\\u";
            AppendHex(shown, static_cast<unsigned>(decoded.code), 4);
        } else {
            switch (decoded.code) {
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
                    AppendHex(shown, byte, 2);
            }
        }
        i += decoded.length;
    }
    return shown;
}

bool HasControlCharacters(const std::string& utf8) {
    return EscapedText(utf8) != utf8;
}

}  // namespace phonebook
