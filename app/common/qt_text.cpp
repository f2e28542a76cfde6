// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/qt_text.h"

#include <QTextDocument>

#include "phonebook/escaped_text.h"
#include "phonebook/windows1250.h"

namespace app {

QString ToQString(const std::string& windows1250Bytes) {
    return QString::fromStdString(phonebook::windows1250::ToUtf8(windows1250Bytes));
}

std::string FromQString(const QString& text) {
    return phonebook::windows1250::FromUtf8(text.toStdString());
}

QString LiteralCaption(const QString& text) {
    // A tab would start a menu entry's column of keys, a line break a second
    // line: written out, as every control character is.
    return EscapedName(text.toStdString()).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString EscapedName(const std::string& utf8) {
    return QString::fromStdString(phonebook::EscapedText(utf8));
}

QString PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? QStringLiteral("<p style=\"white-space:pre\">") +
                                           text.toHtmlEscaped() + QStringLiteral("</p>")
                                     : text;
}

}  // namespace app
