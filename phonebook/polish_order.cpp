// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/polish_order.h"

#include <array>
#include <cstdint>

namespace phonebook::polish {

namespace {

// What a byte of Windows-1250 weighs in the order, level by level.
struct Weight {
    std::uint8_t primary = 0;    // the letter of the alphabet, or the class of the rest
    std::uint8_t secondary = 0;  // a mark that is no letter of its own in Polish
    std::uint8_t tertiary = 0;   // case: 0 lower, 1 upper
    char base = 0;               // the ASCII letter without the mark, in lower case
};

// The Polish alphabet; the primary weights of letters follow this order.
constexpr const char* kAlphabet[] = {"a", "ą", "b", "c", "ć", "d", "e", "ę", "f", "g", "h", "i",
                                     "j", "k", "l", "ł", "m", "n", "ń", "o", "ó", "p", "q", "r",
                                     "s", "ś", "t", "u", "v", "w", "x", "y", "z", "ź", "ż"};

// Below the letters: blanks and controls, punctuation and the other signs,
// then the digits.
constexpr std::uint8_t kDigitWeight = 40;
constexpr std::uint8_t kFirstLetterWeight = 60;

std::uint8_t LetterWeight(const char* letter) {
    for (std::uint8_t i = 0; i < sizeof(kAlphabet) / sizeof(kAlphabet[0]); ++i) {
        if (std::string(kAlphabet[i]) == letter) {
            return static_cast<std::uint8_t>(kFirstLetterWeight + i);
        }
    }
    return 0;
}

// The letters of the code page beyond ASCII: lower-case byte, upper-case
// byte, the Polish letter they are (its UTF-8 in kAlphabet), and the mark's
// rank among the variants of a base letter (0 for the Polish letters, which
// are letters of their own).
struct MarkedLetter {
    unsigned char lower;
    unsigned char upper;
    const char* letter;
    std::uint8_t mark;
    char base;
};

constexpr MarkedLetter kMarkedLetters[] = {
    {0xB9, 0xA5, "ą", 0, 'a'}, {0xE6, 0xC6, "ć", 0, 'c'}, {0xEA, 0xCA, "ę", 0, 'e'},
    {0xB3, 0xA3, "ł", 0, 'l'}, {0xF1, 0xD1, "ń", 0, 'n'}, {0xF3, 0xD3, "ó", 0, 'o'},
    {0x9C, 0x8C, "ś", 0, 's'}, {0x9F, 0x8F, "ź", 0, 'z'}, {0xBF, 0xAF, "ż", 0, 'z'},
    {0xE1, 0xC1, "a", 1, 'a'}, {0xE2, 0xC2, "a", 2, 'a'}, {0xE3, 0xC3, "a", 3, 'a'},
    {0xE4, 0xC4, "a", 4, 'a'}, {0xE7, 0xC7, "c", 1, 'c'}, {0xE8, 0xC8, "c", 2, 'c'},
    {0xEF, 0xCF, "d", 1, 'd'}, {0xF0, 0xD0, "d", 2, 'd'}, {0xE9, 0xC9, "e", 1, 'e'},
    {0xEB, 0xCB, "e", 2, 'e'}, {0xEC, 0xCC, "e", 3, 'e'}, {0xED, 0xCD, "i", 1, 'i'},
    {0xEE, 0xCE, "i", 2, 'i'}, {0xE5, 0xC5, "l", 1, 'l'}, {0xBE, 0xBC, "l", 2, 'l'},
    {0xF2, 0xD2, "n", 1, 'n'}, {0xF4, 0xD4, "o", 1, 'o'}, {0xF5, 0xD5, "o", 2, 'o'},
    {0xF6, 0xD6, "o", 3, 'o'}, {0xE0, 0xC0, "r", 1, 'r'}, {0xF8, 0xD8, "r", 2, 'r'},
    {0x9A, 0x8A, "s", 1, 's'}, {0xBA, 0xAA, "s", 2, 's'}, {0x9D, 0x8D, "t", 1, 't'},
    {0xFE, 0xDE, "t", 2, 't'}, {0xF9, 0xD9, "u", 1, 'u'}, {0xFA, 0xDA, "u", 2, 'u'},
    {0xFB, 0xDB, "u", 3, 'u'}, {0xFC, 0xDC, "u", 4, 'u'}, {0xFD, 0xDD, "y", 1, 'y'},
    {0x9E, 0x8E, "z", 1, 'z'},
};

std::array<Weight, 256> MakeWeights() {
    std::array<Weight, 256> weights{};
    for (int byte = 0; byte < 256; ++byte) {
        Weight& weight = weights[static_cast<size_t>(byte)];
        // Everything that is neither a letter nor a digit: blanks and
        // controls, then the rest; among themselves by code, at the last level.
        weight.primary = static_cast<std::uint8_t>(byte <= ' ' ? 1 : 2);
        weight.secondary = 0;
        weight.tertiary = 0;
        weight.base = static_cast<char>(byte);
    }
    for (int digit = '0'; digit <= '9'; ++digit) {
        weights[static_cast<size_t>(digit)].primary =
            static_cast<std::uint8_t>(kDigitWeight + (digit - '0'));
    }
    for (char lower = 'a'; lower <= 'z'; ++lower) {
        const char letter[] = {lower, '\0'};
        const std::uint8_t primary = LetterWeight(letter);
        const auto upper = static_cast<char>(lower - 'a' + 'A');
        weights[static_cast<unsigned char>(lower)] = Weight{primary, 0, 0, lower};
        weights[static_cast<unsigned char>(upper)] = Weight{primary, 0, 1, lower};
    }
    for (const MarkedLetter& marked : kMarkedLetters) {
        const std::uint8_t primary = LetterWeight(marked.letter);
        weights[marked.lower] = Weight{primary, marked.mark, 0, marked.base};
        weights[marked.upper] = Weight{primary, marked.mark, 1, marked.base};
    }
    // "ß" is a sharp s.
    weights[0xDF] = Weight{LetterWeight("s"), 3, 0, 's'};
    return weights;
}

const std::array<Weight, 256>& Weights() {
    static const std::array<Weight, 256> weights = MakeWeights();
    return weights;
}

const Weight& WeightOf(char c) {
    return Weights()[static_cast<unsigned char>(c)];
}

template <typename Level>
int CompareLevel(const std::string& a, const std::string& b, Level level) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const int left = level(WeightOf(a[i]));
        const int right = level(WeightOf(b[i]));
        if (left != right) {
            return left - right;
        }
    }
    return 0;
}

}  // namespace

int Compare(const std::string& a, const std::string& b) {
    // Level by level over the whole texts: the letters first, so "Łukasz"
    // comes after "Lucyna" and "łania" after "Lwów", then the marks, then
    // the case; a text that is the beginning of the other comes first.
    const int primary = CompareLevel(a, b, [](const Weight& w) { return w.primary; });
    if (primary != 0) {
        return primary;
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int secondary = CompareLevel(a, b, [](const Weight& w) { return w.secondary; });
    if (secondary != 0) {
        return secondary;
    }
    const int tertiary = CompareLevel(a, b, [](const Weight& w) { return w.tertiary; });
    if (tertiary != 0) {
        return tertiary;
    }
    return a.compare(b);
}

std::string Fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        c = WeightOf(c).base;
    }
    return folded;
}

}  // namespace phonebook::polish
