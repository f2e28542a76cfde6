// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/single_line_text.h"

namespace phonebook {
namespace {

// Turns a text into a single line in one pass from left to right, after a quick test that returns
// texts with nothing to change as they are.
constexpr char kDataEnd = 0x1A;

}  // namespace

bool HasLineBreakOrDataEnd(const std::string& text) {
    return text.find_first_of(std::string("\r\n") + kDataEnd) != std::string::npos;
}

std::string SingleLineText(const std::string& text) {
    if (!HasLineBreakOrDataEnd(text)) {
        return text;
    }
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kDataEnd) {
            continue;
        }
        if (c == '\r' || c == '\n') {
            // A CR LF pair is skipped as a unit and gives one blank: "a\r\nb" becomes "a b", while
            // "a\n\nb" gets two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            line += ' ';
            continue;
        }
        line += c;
    }
    return line;
}

}  // namespace phonebook
