/*
 * Turns text into a single line and applies that to an edit box as a validator, which rewrites the
 * input instead of refusing it.
 */
#include "app/single_line_text.h"

namespace {

bool HasBreakOrEnd(const QString& text) {
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x1A)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString SingleLineText(const QString& text) {
    if (!HasBreakOrEnd(text)) {
        return text;
    }
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(0x1A)) {
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break: "a\r\nb" becomes "a b", with one blank.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            line += QLatin1Char(' ');
            continue;
        }
        line += c;
    }
    return line;
}

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    if (HasBreakOrEnd(input)) {
        // The cursor moves to the cleaned length of what stood before it: in "a\r\nb", position 3
        // becomes 2.
        const int before = static_cast<int>(SingleLineText(input.left(position)).size());
        input = SingleLineText(input);
        position = std::min(before, static_cast<int>(input.size()));
    }
    return Acceptable;
}
