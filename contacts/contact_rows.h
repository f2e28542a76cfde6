// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contacts/import_source.h"

namespace contacts {

// The kinds of a number, as the descriptions name them.
enum class NumberKind { Other, Mobile, Home, Work, Fax, Pager };

// The short Polish name of a kind: "kom.", "dom.", "służb.", "faks",
// "pager", "tel.".
std::string KindName(NumberKind kind);

// The kind that a vCard TYPE or a Google label names ("CELL", "Mobile",
// "* Home", "work,voice"); Other for none of them.
NumberKind KindOfLabel(const std::string& label);

struct ContactNumber {
    std::string number;
    NumberKind kind = NumberKind::Other;
};

// A contact's name as its file gives it, UTF-8, and what kind of name it is.
struct ContactName {
    std::string text;
    NameShape shape = NameShape::Person;
};

// One row per number of a contact, in order, the name kept as KeptName
// keeps it, all of them the next contact of `rows`. With one number the row
// names no kind; with several each names its kind, the second of a kind as
// "kom. 2". A contact without a number gives one row with no number, which
// the import then lists as left out. Raises ImportError when the rows would
// be more than MaxImportRows.
void AppendContactRows(std::vector<SourceRow>& rows, const ContactName& name,
                       const std::vector<ContactNumber>& numbers,
                       std::optional<int> position = std::nullopt);

// The refusal of a contact with more than MaxContactNumbers numbers;
// `contact` says which ("Wizytówka z wiersza 12").
ImportError TooManyNumbers(const std::string& contact);

}  // namespace contacts
