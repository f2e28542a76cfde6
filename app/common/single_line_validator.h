// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

namespace app {

// Keeps an edit box's text to the one-line rule of the phone book
// (phonebook::SingleLineText), whatever brings the text in.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};

}  // namespace app
