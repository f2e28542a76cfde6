// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/number_cleaning.h"

#include <cctype>

#include "contacts/import_plan.h"
#include "phonebook/slot_limits.h"
#include "phonebook/windows1250.h"

namespace contacts {
namespace {

// Turns a phone number as people write it into the bare digits that a slot stores, with RowFlag
// bits telling what was changed or why it cannot be stored. CleanNumber strips the text, collects
// digits up to the first character it cannot accept, and only then settles the country code and
// checks the length. CleanPastedNumber runs the same rules on Windows-1250 text and gives the
// digits or nothing.
constexpr std::size_t kPolishNumberLength = 9;

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/' ||
           c == '[' || c == ']';
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only the text is lowered, so `word` must be in lower case. A text that ends inside the word does
// not match.
bool StartsWithAt(const std::string& text, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size() || Lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// Where an extension begins, if the text names one after some digits: "wew",
// "ext", "x" or "#" before more digits, or a dialling pause "," ";" "p" "w".
bool IsExtensionAt(const std::string& text, std::size_t at) {
    static const char* const kWords[] = {"wew", "ext", "tel. wew", "x", "#", ",", ";", "p", "w"};
    for (const char* word : kWords) {
        if (StartsWithAt(text, at, word)) {
            return true;
        }
    }
    return false;
}

// The text without the blanks at its ends and without a "tel:" in front; a
// UTF-8 no-break space counts as a blank.
std::string Stripped(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The no-break space is two bytes in UTF-8; left as it is, its first byte would count as a
        // foreign character in CleanNumber and block the number.
        if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            result.push_back(' ');
            ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    std::size_t begin = 0;
    std::size_t end = result.size();
    while (begin < end && static_cast<unsigned char>(result[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(result[end - 1]) <= ' ') {
        --end;
    }
    result = result.substr(begin, end - begin);
    // Looked for after the trimming, so blanks in front do not hide it. A blank that follows it
    // may stay, as CleanNumber skips separators.
    if (StartsWithAt(result, 0, "tel:")) {
        result.erase(0, 4);
    }
    return result;
}

}  // namespace

CleanedNumber CleanNumber(const std::string& text) {
    CleanedNumber cleaned;
    const std::string number = Stripped(text);
    bool plus = false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        // "+48 (0) 22 ...": the 0 in brackets is dialled only from inside
        // the country, never after its code.
        if (plus && number.compare(i, 3, "(0)") == 0) {
            // Two here and one from the loop step over all three characters. Without a "+" the
            // brackets are mere separators and the 0 is kept.
            i += 2;
            continue;
        }
        if (phonebook::IsDecimalDigit(c)) {
            cleaned.digits.push_back(c);
        } else if (IsSeparator(c)) {
            continue;
        } else if (c == '+' && cleaned.digits.empty() && !plus) {
            // Accepted once and before any digit; a later "+" falls through to NumberHasLetters.
            plus = true;
        } else if (!cleaned.digits.empty() && IsExtensionAt(number, i)) {
            // Asked only after a digit, so a text that starts with such a word counts as letters
            // instead.
            cleaned.flags |= NumberHasExtension;
            break;
        } else {
            cleaned.flags |= NumberHasLetters;
            break;
        }
    }
    // A blocked number returns with the digits collected so far, so callers must look at the flags
    // before using them.
    if (cleaned.flags != 0) {
        return cleaned;
    }
    if (cleaned.digits.empty()) {
        cleaned.flags |= NumberEmpty;
        return cleaned;
    }
    const std::string& d = cleaned.digits;
    if (plus) {
        // "+48 600-123-456" gives 48600123456, 11 digits, and becomes 600123456. Any other length
        // or country keeps its code: "+49 30 123456" becomes 004930123456.
        if (d.size() == 2 + kPolishNumberLength && d.compare(0, 2, "48") == 0) {
            cleaned.digits = d.substr(2);
        } else {
            cleaned.digits = "00" + d;
        }
        cleaned.flags |= NumberCountryCodeChanged;
    } else if (d.size() == 4 + kPolishNumberLength && d.compare(0, 4, "0048") == 0) {
        cleaned.digits = d.substr(4);
        cleaned.flags |= NumberCountryCodeChanged;
    }
    // Measured on the final form: the added "00" counts, so 15 digits after a "+" make 17 and are
    // too many, while a dropped "0048" does not count.
    if (cleaned.digits.size() > static_cast<std::size_t>(phonebook::MaxNumberLength)) {
        cleaned.flags |= NumberTooLong;
    }
    return cleaned;
}

std::optional<std::string> CleanPastedNumber(const std::string& number) {
    // CleanNumber expects UTF-8, where it knows the no-break space by its two bytes. A changed
    // country code is no obstacle here; only the blocking flags give nullopt.
    const CleanedNumber cleaned = CleanNumber(phonebook::windows1250::ToUtf8(number));
    if ((cleaned.flags & BlockingFlags) != 0) {
        return std::nullopt;
    }
    return cleaned.digits;
}

}  // namespace contacts
