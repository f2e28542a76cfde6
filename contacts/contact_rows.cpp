// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_rows.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace contacts {
namespace {

// Turns one contact, its name and its list of numbers, into rows of an import. KindOfLabel reduces
// a free label to a NumberKind by looking for words in its lower-case text; AppendContactRows
// turns the kind back into a short word with KindName and gives every row of the contact the same
// contact index.
std::string Lowered(const std::string& text) {
    std::string result;
    for (char c : text) {
        result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return result;
}

bool Has(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

}  // namespace

std::string KindName(NumberKind kind) {
    switch (kind) {
        case NumberKind::Mobile:
            return "kom.";
        case NumberKind::Home:
            return "dom.";
        case NumberKind::Work:
            return "służb.";
        case NumberKind::Fax:
            return "faks";
        case NumberKind::Pager:
            return "pager";
        case NumberKind::Other:
            return "tel.";
    }
    return "tel.";
}

NumberKind KindOfLabel(const std::string& label) {
    const std::string text = Lowered(label);
    // A fax at home or at work is a fax first.
    if (Has(text, "fax") || Has(text, "faks")) {
        return NumberKind::Fax;
    }
    // Tested before home and work, so "Work Mobile" is a Mobile number and not a Work one.
    if (Has(text, "cell") || Has(text, "mobile") || Has(text, "iphone") ||
        Has(text, "kom") /* komórkowy */) {
        return NumberKind::Mobile;
    }
    if (Has(text, "pager")) {
        return NumberKind::Pager;
    }
    if (Has(text, "home") || Has(text, "dom")) {
        return NumberKind::Home;
    }
    if (Has(text, "work") || Has(text, "business") || Has(text, "służb") || Has(text, "praca")) {
        return NumberKind::Work;
    }
    return NumberKind::Other;
}

void AppendContactRows(std::vector<SourceRow>& rows, const ContactName& fullName,
                       const std::vector<ContactNumber>& numbers, std::optional<int> position) {
    // A contact without numbers still takes one row, hence the max with 1. The check comes before
    // the first push, so a refusal leaves `rows` as they were.
    if (rows.size() + std::max<std::size_t>(numbers.size(), 1) > MaxImportRows) {
        throw ImportError("Plik ma więcej niż " + std::to_string(MaxImportRows) +
                          " numerów telefonu;\nimport przyjmuje najwyżej tyle");
    }
    const std::string name = KeptName(fullName.text);
    // The index follows from the last row: after a row of contact 4 comes contact 5. Callers must
    // therefore append contact by contact.
    const std::size_t contact = rows.empty() ? 0 : rows.back().contact + 1;
    auto add = [&](const std::string& number, std::string kind) {
        SourceRow row{name, number, position, std::move(kind)};
        row.contact = contact;
        row.shape = fullName.shape;
        rows.push_back(std::move(row));
    };
    if (numbers.size() <= 1) {
        add(numbers.empty() ? std::string() : numbers.front().number, "");
        return;
    }
    std::map<NumberKind, int> seen;
    for (const ContactNumber& number : numbers) {
        // A kind not yet in the map starts at 0, so Mobile, Home, Mobile count 1, 1, 2 and only
        // the last gets a suffix.
        const int count = ++seen[number.kind];
        std::string kind = KindName(number.kind);
        if (count > 1) {
            kind += " " + std::to_string(count);
        }
        add(number.number, kind);
    }
}

ImportError TooManyNumbers(const std::string& contact) {
    return ImportError(
        contact + " ma więcej niż " + std::to_string(MaxContactNumbers) +
        " numerów telefonu;\nimport przyjmuje najwyżej tyle numerów jednego kontaktu");
}

}  // namespace contacts
