// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/vcard_reader.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "contacts/contact_rows.h"
#include "contacts/text_encoding.h"

namespace contacts {
namespace {

// The position that this program's own vCard export writes.
constexpr char kPositionProperty[] = "X-PROGRAMATOR-POSITION";

std::string Upper(std::string_view text) {
    std::string result;
    for (char c : text) {
        result.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return result;
}

std::string_view TrimmedView(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimmedView(text));
}

bool IsWord(std::string_view text, std::string_view upperWord) {
    if (text.size() != upperWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != upperWord[i]) {
            return false;
        }
    }
    return true;
}

// The physical lines of the file one after the other, their ends (CR LF, LF
// or CR) gone, read in place.
class Lines {
public:
    explicit Lines(const std::string& text) : m_text(text) {}

    // The next line; false after the last.
    bool Next(std::string_view& line) {
        if (m_at >= m_text.size()) {
            return false;
        }
        m_at = LineAt(m_at, line);
        ++m_number;
        return true;
    }
    // The line that Next would give, if there is one.
    std::optional<std::string_view> Peek() const {
        std::string_view line;
        if (m_at >= m_text.size()) {
            return std::nullopt;
        }
        LineAt(m_at, line);
        return line;
    }
    // The number of the line that Next gave last, from 1.
    std::size_t Number() const { return m_number; }
    std::size_t Position() const { return m_at; }

private:
    // The line at `at`, and where the one after it begins.
    std::size_t LineAt(std::size_t at, std::string_view& line) const {
        const std::size_t end = m_text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            line = std::string_view(m_text).substr(at);
            return m_text.size();
        }
        line = std::string_view(m_text).substr(at, end - at);
        const bool crLf = m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n';
        return end + (crLf ? 2 : 1);
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    std::size_t m_number = 0;
};

// Of two kinds that the TYPEs of one number name, the one that says more, in
// the order in which KindOfLabel tries them: a fax at home is a fax.
NumberKind StrongerKind(NumberKind a, NumberKind b) {
    auto rank = [](NumberKind kind) {
        switch (kind) {
            case NumberKind::Fax:
                return 0;
            case NumberKind::Mobile:
                return 1;
            case NumberKind::Pager:
                return 2;
            case NumberKind::Home:
                return 3;
            case NumberKind::Work:
                return 4;
            case NumberKind::Other:
                break;
        }
        return 5;
    };
    return rank(b) < rank(a) ? b : a;
}

// A content line with what the reader needs of its parameters, however many
// it has: a line of a million parameters keeps no list of them.
struct ContentLine {
    std::string name;   // upper case, group gone
    std::string group;  // upper case: "ITEM1" of "item1.TEL"
    // ENCODING=QUOTED-PRINTABLE or BASE64, or vCard 2.1's bare ones.
    bool quotedPrintable = false;
    bool binary = false;
    std::string charset;  // the first CHARSET
    // What every TYPE of the line, and vCard 2.1's bare ones, say together.
    NumberKind kind = NumberKind::Other;
    std::string value;  // raw

    void TakeParameter(std::string_view text) {
        const std::size_t equals = text.find('=');
        const std::string_view given =
            TrimmedView(equals == std::string_view::npos ? text : text.substr(equals + 1));
        const std::string parameter = equals == std::string_view::npos
                                          ? std::string()
                                          : Upper(TrimmedView(text.substr(0, equals)));
        if (parameter.empty() || parameter == "ENCODING") {
            quotedPrintable =
                quotedPrintable || IsWord(given, "QUOTED-PRINTABLE") || IsWord(given, "QP");
            binary = binary || IsWord(given, "BASE64") || IsWord(given, "B");
        }
        if (parameter == "CHARSET" && charset.empty()) {
            charset = std::string(given);
        }
        if (parameter.empty() || parameter == "TYPE") {
            kind = StrongerKind(kind, KindOfLabel(std::string(given)));
        }
    }
};

// name;param=value;param:value, with quoted parameter values that may hold
// ":" or ";". Nullopt for a line without a colon.
std::optional<ContentLine> ParseContentLine(std::string_view line) {
    ContentLine content;
    std::size_t i = line.find_first_of(";:");
    if (i == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view name = line.substr(0, i);
    const std::size_t dot = name.rfind('.');
    content.name = Upper(TrimmedView(dot == std::string_view::npos ? name : name.substr(dot + 1)));
    if (dot != std::string_view::npos) {
        content.group = Upper(TrimmedView(name.substr(0, dot)));
    }
    std::string text;
    while (i < line.size() && line[i] == ';') {
        ++i;
        text.clear();
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                text.push_back(line[i]);
            }
            ++i;
        }
        content.TakeParameter(text);
    }
    if (i == line.size()) {
        return std::nullopt;
    }
    content.value = std::string(line.substr(i + 1));
    return content;
}

// The value of one hexadecimal digit in either case, or -1, which DecodeQuotedPrintable takes as a
// sign to leave the "=" alone.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Turns "=" with two hexadecimal digits into one byte: "=C5" gives 12 * 16 + 5 = 197. An "="
// without two such digits is kept as it stands. The result is bytes in the line's charset, not yet
// UTF-8.
std::string DecodeQuotedPrintable(const std::string& value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
            HexValue(value[i + 2]) >= 0) {
            bytes.push_back(
                static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2])));
            i += 2;
        } else if (value[i] == '=' && i + 1 == value.size()) {
            // A soft line break left at the very end.
        } else {
            bytes.push_back(value[i]);
        }
    }
    return bytes;
}

// A text value of vCard 3.0 and 4.0 with its escapes undone; vCard 2.1
// escapes only ";", which the same rule covers.
std::string Unescaped(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            // An escaped line break becomes a space, since names and numbers are kept on one line.
            // Any other escaped character stands for itself, and a lone backslash at the very end
            // is kept.
            text.push_back(next == 'n' || next == 'N' ? ' ' : next);
        } else {
            text.push_back(value[i]);
        }
    }
    return text;
}

// The components of a structured value, split at the ";" that no backslash
// escapes.
std::vector<std::string> Components(const std::string& value) {
    // Starts with one empty part, so even an empty value gives one component.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // The backslash stays with its character in this pass so that Unescaped can undo the
            // pair afterwards. "a\;b;c" therefore gives "a;b" and "c"; unescaping before the split
            // would give three parts.
            parts.back().push_back(value[i]);
            parts.back().push_back(value[++i]);
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back().push_back(value[i]);
        }
    }
    for (std::string& part : parts) {
        part = Trimmed(Unescaped(part));
    }
    return parts;
}

// Joins the words with single spaces and skips empty ones, so missing name components leave no
// double or outer blanks.
std::string JoinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (word.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += word;
    }
    return text;
}

struct Card {
    std::string version;
    std::string formattedName;
    std::string structuredName;
    std::string organisation;
    std::vector<ContactNumber> numbers;
    // The group of each number ("ITEM1"), empty for none; Apple Contacts
    // and iCloud name a number's kind in an X-ABLABEL of its group.
    std::vector<std::string> numberGroups;
    std::vector<std::pair<std::string, NumberKind>> groupKinds;
    // vCard 4.0's KIND:org, Apple's X-ABShowAs:COMPANY.
    bool organisationCard = false;
    std::optional<int> position;
    std::size_t line = 0;  // where it begins
};

// Apple's labels ("_$!<Mobile>!$_", "_$!<HomeFAX>!$_", "iPhone", or the
// user's own "Komórka") give the kind of the numbers of their group, where
// the TEL's own TYPEs said none.
void ApplyGroupKinds(Card& card) {
    for (std::size_t i = 0; i < card.numbers.size(); ++i) {
        if (card.numberGroups[i].empty() || card.numbers[i].kind != NumberKind::Other) {
            continue;
        }
        for (const auto& [group, kind] : card.groupKinds) {
            if (group == card.numberGroups[i]) {
                card.numbers[i].kind = kind;
            }
        }
    }
}

// How a card's values are read where they name no CHARSET of their own.
struct FileEncoding {
    bool utf8ByDefault;
};

std::string DecodedValue(const ContentLine& line, FileEncoding file) {
    std::string bytes = line.quotedPrintable ? DecodeQuotedPrintable(line.value) : line.value;
    return encoding::FromCharset(bytes, line.charset, file.utf8ByDefault);
}

void TakeLine(Card& card, const ContentLine& line, FileEncoding file) {
    if (line.name == "VERSION") {
        card.version = Trimmed(line.value);
    } else if (line.name == "FN") {
        card.formattedName = Trimmed(Unescaped(DecodedValue(line, file)));
    } else if (line.name == "N") {
        // Family; given; additional; prefixes; suffixes.
        const std::vector<std::string> parts = Components(DecodedValue(line, file));
        auto part = [&parts](std::size_t i) { return i < parts.size() ? parts[i] : ""; };
        card.structuredName = JoinedWords({part(3), part(1), part(2), part(0), part(4)});
    } else if (line.name == "ORG") {
        card.organisation = JoinedWords(Components(DecodedValue(line, file)));
    } else if (line.name == "TEL") {
        const std::string number = Trimmed(Unescaped(DecodedValue(line, file)));
        if (!number.empty()) {
            if (card.numbers.size() >= MaxContactNumbers) {
                throw TooManyNumbers("Wizytówka z wiersza " + std::to_string(card.line));
            }
            card.numbers.push_back({number, line.kind});
            card.numberGroups.push_back(line.group);
        }
    } else if (line.name == "KIND" || line.name == "X-ABSHOWAS") {
        const std::string value = Upper(Trimmed(line.value));
        card.organisationCard = value == "ORG" || value == "COMPANY";
    } else if (line.name == "X-ABLABEL" && !line.group.empty()) {
        if (card.groupKinds.size() < MaxContactNumbers) {
            card.groupKinds.emplace_back(line.group,
                                         KindOfLabel(Trimmed(Unescaped(DecodedValue(line, file)))));
        }
    } else if (line.name == kPositionProperty) {
        const std::string value = Trimmed(line.value);
        if (!value.empty() && value.size() <= 3 &&
            value.find_first_not_of("0123456789") == std::string::npos) {
            card.position = std::stoi(value);
        }
    }
}

ContactName CardName(const Card& card) {
    if (!card.formattedName.empty()) {
        // Apple writes a company's card with its name as FN and an empty N.
        const bool organisation =
            card.organisationCard ||
            (card.structuredName.empty() && card.formattedName == card.organisation);
        return {card.formattedName, organisation ? NameShape::Text : NameShape::Person};
    }
    if (!card.structuredName.empty()) {
        return {card.structuredName, NameShape::Person};
    }
    return {card.organisation, NameShape::Text};
}

bool BeginsCard(std::string_view line) {
    return IsWord(TrimmedView(line), "BEGIN:VCARD");
}

bool EndsCard(std::string_view line) {
    return IsWord(TrimmedView(line), "END:VCARD");
}

}  // namespace

bool LooksLikeVCard(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    // The marker is 11 characters long; a shorter text just gives a shorter piece and fails the
    // comparison.
    const std::string start = Upper(text.substr(at, 11));
    return start == "BEGIN:VCARD";
}

std::vector<SourceRow> ReadVCardRows(const std::string& bytes, ReadingProgress progress) {
    const FileEncoding file{encoding::LooksLikeUtf8(bytes)};
    Lines lines(bytes);
    std::vector<SourceRow> rows;
    int cards = 0;
    std::optional<Card> card;
    int nested = 0;  // cards inside a card (vCard 2.1's AGENT) are skipped
    std::string_view first;
    std::string_view next;
    while (lines.Next(first)) {
        progress.At(lines.Position());
        if (!card) {
            if (BeginsCard(first)) {
                card.emplace();
                card->line = lines.Number();
            }
            continue;
        }
        if (BeginsCard(first)) {
            ++nested;
            continue;
        }
        if (EndsCard(first)) {
            if (nested > 0) {
                --nested;
                continue;
            }
            if (card->numbers.empty() && card->position) {
                // This program's export of a slot without a number.
                card->numbers.push_back({"", NumberKind::Other});
                card->numberGroups.emplace_back();
            }
            ApplyGroupKinds(*card);
            AppendContactRows(rows, CardName(*card), card->numbers, card->position);
            ++cards;
            card.reset();
            continue;
        }
        std::optional<ContentLine> content = ParseContentLine(first);
        if (content && content->quotedPrintable) {
            // Soft line breaks: a value ending in "=" goes on in the next
            // line as it stands.
            while (!content->value.empty() && content->value.back() == '=' && lines.Peek() &&
                   !EndsCard(*lines.Peek())) {
                content->value.pop_back();
                lines.Next(next);
                content->value += next;
            }
        } else {
            // Folds put together. vCard 3.0 and 4.0 drop the blank that
            // starts a continuation; 2.1 folds before a blank that belongs
            // to the value.
            std::string logical(first);
            const bool keepBlank = card->version == "2.1";
            for (auto peeked = lines.Peek();
                 peeked && !peeked->empty() && ((*peeked)[0] == ' ' || (*peeked)[0] == '\t');
                 peeked = lines.Peek()) {
                lines.Next(next);
                logical += keepBlank ? next : next.substr(1);
            }
            content = ParseContentLine(logical);
        }
        if (!content) {
            continue;
        }
        if (content->binary) {
            // vCard 2.1 photos: base64 lines up to an empty line, some
            // without the blank in front; base64 holds no ":".
            for (auto peeked = lines.Peek();
                 peeked && !peeked->empty() && peeked->find(':') == std::string_view::npos;
                 peeked = lines.Peek()) {
                lines.Next(next);
            }
            continue;
        }
        if (nested == 0) {
            TakeLine(*card, *content, file);
        }
    }
    if (card) {
        throw ImportError("Plik vCard jest niepełny: wizytówka rozpoczęta w wierszu " +
                          std::to_string(card->line) + " nie ma końca (END:VCARD)");
    }
    if (cards == 0) {
        throw ImportError("W pliku nie ma żadnej wizytówki vCard");
    }
    return rows;
}

}  // namespace contacts
