#pragma once

#include <QString>
#include <QValidator>

// What a one-line edit box holds of a text pasted or typed into it: each line
// break (CR LF, CR or LF) becomes one blank, and 0x1A is dropped. The data
// file ends a line at CR and its data at 0x1A, so a slot holding either
// would scramble every later slot at the next load.
QString SingleLineText(const QString& text);

// Keeps an edit box's text to SingleLineText, whatever brings the text in.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};
