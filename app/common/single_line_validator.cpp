// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/single_line_validator.h"

#include <algorithm>

#include "phonebook/single_line_text.h"

namespace app {

namespace {

// A QString through the one-line rule.
QString SingleLineText(const QString& text) {
    // Turns text with line breaks or a data end into its one-line form while it is edited, and
    // refuses no input.
    return QString::fromStdString(phonebook::SingleLineText(text.toStdString()));
}

}  // namespace

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    if (phonebook::HasLineBreakOrDataEnd(input.toStdString())) {
        // The text left of the cursor is converted before input is overwritten; its new length is
        // where the cursor belongs, capped at the end.
        const int before = static_cast<int>(SingleLineText(input.left(position)).size());
        input = SingleLineText(input);
        position = std::min(before, static_cast<int>(input.size()));
    }
    return Acceptable;
}

}  // namespace app
