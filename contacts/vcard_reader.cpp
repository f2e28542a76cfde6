// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/vcard_reader.h"

#include <cctype>
#include <optional>

#include "contacts/contact_rows.h"
#include "contacts/text_encoding.h"

namespace contacts {
namespace {

// The position that this program's own vCard export writes.
constexpr char kPositionProperty[] = "X-PROGRAMATOR-POSITION";

// Changes ASCII letters in the default "C" locale; names and keywords go through it before they
// are compared, since vCard ignores their case.
std::string Upper(const std::string& text) {
    std::string result;
    for (char c : text) {
        result.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return result;
}

// Takes off spaces and tabs only; a text of nothing but blanks gives an empty one, because both
// loops stop when the ends meet.
std::string Trimmed(const std::string& text) {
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

// The physical lines of the file, their ends (CR LF, LF or CR) gone.
std::vector<std::string> SplitLines(const std::string& text) {
    // Empty lines are kept as empty entries: ReadVCardRows needs them to find the end of a base64
    // block, and its line numbers depend on them.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified content, so it is cleared before it collects
            // the next line.
            line.clear();
            // CR LF counts as one end; without this step each such line would be followed by an
            // empty one, which would cut folded values short.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line.push_back(c);
        }
    }
    // A last line without a line end still counts, but a text that ends in a line end gets no
    // extra empty line.
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// One parameter between the property name and the colon. "TYPE=cell" gives name "TYPE" and value
// "cell"; a bare "CELL" gives an empty name and value "CELL".
struct Parameter {
    std::string name;   // upper case; empty for a bare value of vCard 2.1
    std::string value;  // as written, quotes gone
};

// A property line split by ParseContentLine. The value is still encoded and escaped, so
// DecodedValue and then Unescaped or Components have to work on it before it is shown.
struct ContentLine {
    std::string name;  // upper case, group gone
    std::vector<Parameter> parameters;
    std::string value;  // raw

    // The first parameter of that name wins. The name given must be in upper case, and a missing
    // parameter gives an empty text, just like an empty value.
    std::string ParameterValue(const char* parameterName) const {
        for (const Parameter& parameter : parameters) {
            if (parameter.name == parameterName) {
                return parameter.value;
            }
        }
        return "";
    }
    // ENCODING=QUOTED-PRINTABLE, or vCard 2.1's bare QUOTED-PRINTABLE.
    bool HasEncoding(const char* longName, const char* shortName) const {
        for (const Parameter& parameter : parameters) {
            const std::string encoding = Upper(parameter.value);
            if ((parameter.name == "ENCODING" || parameter.name.empty()) &&
                (encoding == longName || encoding == shortName)) {
                return true;
            }
        }
        return false;
    }
    bool QuotedPrintable() const { return HasEncoding("QUOTED-PRINTABLE", "QP"); }
    bool Binary() const { return HasEncoding("BASE64", "B"); }
    // Every TYPE of the line, and vCard 2.1's bare ones, in one text.
    std::string Types() const {
        // Each value is followed by a comma, so "TYPE=home;TYPE=cell" gives "home,cell,".
        // KindOfLabel receives this joined text.
        std::string types;
        for (const Parameter& parameter : parameters) {
            if (parameter.name == "TYPE" || parameter.name.empty()) {
                types += parameter.value + ",";
            }
        }
        return types;
    }
};

// name;param=value;param:value, with quoted parameter values that may hold
// ":" or ";". Nullopt for a line without a colon.
std::optional<ContentLine> ParseContentLine(const std::string& line) {
    // Example: "item1.TEL;TYPE=cell:123" gives name "TEL", one parameter TYPE with value "cell",
    // and value "123". The first colon outside quotes ends the parameters; later colons belong to
    // the value.
    ContentLine content;
    std::size_t i = 0;
    std::string name;
    while (i < line.size() && line[i] != ';' && line[i] != ':') {
        name.push_back(line[i++]);
    }
    if (i == line.size()) {
        return std::nullopt;
    }
    // A group prefix ends at the last dot before the parameters, and it is dropped so that
    // TakeLine can compare plain property names.
    const std::size_t dot = name.rfind('.');
    content.name = Upper(Trimmed(dot == std::string::npos ? name : name.substr(dot + 1)));
    while (i < line.size() && line[i] == ';') {
        ++i;
        std::string text;
        bool quoted = false;
        // Inside quotes ";" and ":" are ordinary characters. A quote that never closes runs to the
        // end of the line, and the line then counts as having no colon.
        while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                text.push_back(line[i]);
            }
            ++i;
        }
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) {
            content.parameters.push_back({"", Trimmed(text)});
        } else {
            content.parameters.push_back(
                {Upper(Trimmed(text.substr(0, equals))), Trimmed(text.substr(equals + 1))});
        }
    }
    if (i == line.size()) {
        return std::nullopt;
    }
    content.value = line.substr(i + 1);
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

// What is gathered between BEGIN and END. The three names are kept apart because their order in
// the file is free; CardName chooses among them once the card is complete.
struct Card {
    std::string version;
    std::string formattedName;
    std::string structuredName;
    std::string organisation;
    std::vector<ContactNumber> numbers;
    std::optional<int> position;
};

// Quoted-printable comes off first, because the charset describes the bytes that it encodes. A
// multibyte character may be spread over several "=XX" groups.
std::string DecodedValue(const ContentLine& line) {
    std::string bytes = line.QuotedPrintable() ? DecodeQuotedPrintable(line.value) : line.value;
    return encoding::FromCharset(bytes, line.ParameterValue("CHARSET"));
}

// Stores one complete, unfolded line in the card and ignores properties it doesn't know. A
// repeated name property replaces the earlier one, while numbers add up in file order.
void TakeLine(Card& card, const ContentLine& line) {
    if (line.name == "VERSION") {
        card.version = Trimmed(line.value);
    } else if (line.name == "FN") {
        card.formattedName = Trimmed(Unescaped(DecodedValue(line)));
    } else if (line.name == "N") {
        // Family; given; additional; prefixes; suffixes.
        const std::vector<std::string> parts = Components(DecodedValue(line));
        // Short N values are common, so a missing component reads as empty.
        auto part = [&parts](std::size_t i) { return i < parts.size() ? parts[i] : ""; };
        // "Kowalski;Jan;;dr;" becomes "dr Jan Kowalski".
        card.structuredName = JoinedWords({part(3), part(1), part(2), part(0), part(4)});
    } else if (line.name == "ORG") {
        card.organisation = JoinedWords(Components(DecodedValue(line)));
    } else if (line.name == "TEL") {
        const std::string number = Trimmed(Unescaped(DecodedValue(line)));
        if (!number.empty()) {
            card.numbers.push_back({number, KindOfLabel(line.Types())});
        }
    } else if (line.name == kPositionProperty) {
        const std::string value = Trimmed(line.value);
        // At most three digits reach std::stoi, so it can neither throw nor overflow. Values up to
        // 999 pass here; anything else leaves the position as it was.
        if (!value.empty() && value.size() <= 3 &&
            value.find_first_not_of("0123456789") == std::string::npos) {
            card.position = std::stoi(value);
        }
    }
}

std::string CardName(const Card& card) {
    if (!card.formattedName.empty()) {
        return card.formattedName;
    }
    if (!card.structuredName.empty()) {
        return card.structuredName;
    }
    return card.organisation;
}

// Blanks around the line and its case are ignored. ReadVCardRows tests this before it parses a
// line, so card borders never reach TakeLine.
bool BeginsCard(const std::string& line) {
    return Upper(Trimmed(line)) == "BEGIN:VCARD";
}

bool EndsCard(const std::string& line) {
    return Upper(Trimmed(line)) == "END:VCARD";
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

// Works on raw bytes, as each value may name its own charset. One pass over the lines: outside a
// card all but BEGIN is passed over; inside, a property is first joined from its physical lines,
// then parsed and stored, and END turns the card into rows. The index i moves past each
// continuation line that is used up.
std::vector<SourceRow> ReadVCardRows(const std::string& bytes) {
    const std::vector<std::string> lines = SplitLines(bytes);
    std::vector<SourceRow> rows;
    int cards = 0;
    std::optional<Card> card;
    int nested = 0;  // cards inside a card (vCard 2.1's AGENT) are skipped
    std::size_t cardLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& first = lines[i];
        if (!card) {
            if (BeginsCard(first)) {
                card.emplace();
                // Counted from 1, for the message about a card without an end.
                cardLine = i + 1;
            }
            continue;
        }
        if (BeginsCard(first)) {
            // Nested cards are only counted, so that their END lines don't close the outer card.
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
            }
            AppendContactRows(rows, CardName(*card), card->numbers, card->position);
            ++cards;
            card.reset();
            continue;
        }
        // A first look at the physical line, only to learn whether it is quoted-printable, since
        // that decides how its continuations are joined.
        std::optional<ContentLine> content = ParseContentLine(first);
        if (content && content->QuotedPrintable()) {
            // Soft line breaks: a value ending in "=" goes on in the next
            // line as it stands.
            while (!content->value.empty() && content->value.back() == '=' &&
                   i + 1 < lines.size() && !EndsCard(lines[i + 1])) {
                content->value.pop_back();
                ++i;
                content->value += lines[i];
            }
        } else {
            // Folds put together. vCard 3.0 and 4.0 drop the blank that
            // starts a continuation; 2.1 folds before a blank that belongs
            // to the value.
            std::string logical = first;
            // Depends on VERSION coming before the first folded line; until it is read, the blank
            // is dropped.
            const bool keepBlank = card->version == "2.1";
            while (i + 1 < lines.size() && !lines[i + 1].empty() &&
                   (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t')) {
                logical += keepBlank ? lines[i + 1] : lines[i + 1].substr(1);
                ++i;
            }
            // Parsed again from the joined text, because the fold may lie in the parameters, where
            // the first look found no colon.
            content = ParseContentLine(logical);
        }
        if (!content) {
            continue;
        }
        // Indented base64 lines have already been joined above as folds; the loop below passes
        // over those without a blank. END:VCARD holds a colon, so it stops the loop too.
        if (content->Binary()) {
            // vCard 2.1 photos: base64 lines up to an empty line, some
            // without the blank in front; base64 holds no ":".
            while (i + 1 < lines.size() && !lines[i + 1].empty() &&
                   lines[i + 1].find(':') == std::string::npos) {
                ++i;
            }
            continue;
        }
        // Lines of a nested card are still parsed, so their continuations and photos are passed
        // over properly, but their names and numbers stay out of the outer card.
        if (nested == 0) {
            TakeLine(*card, *content);
        }
    }
    if (card) {
        throw ImportError("Plik vCard jest niepełny: wizytówka rozpoczęta w wierszu " +
                          std::to_string(cardLine) + " nie ma końca (END:VCARD)");
    }
    // Counts finished cards, not rows: a file whose cards hold no numbers gives an empty list
    // without an error.
    if (cards == 0) {
        throw ImportError("W pliku nie ma żadnej wizytówki vCard");
    }
    return rows;
}

}  // namespace contacts
