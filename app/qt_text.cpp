// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_text.h"

#include "phonebook/windows1250.h"

namespace app {

// Converts between the phone book's Windows-1250 bytes and Qt's strings, going through UTF-8 both
// ways.
QString ToQString(const std::string& windows1250Bytes) {
    return QString::fromStdString(phonebook::windows1250::ToUtf8(windows1250Bytes));
}

std::string FromQString(const QString& text) {
    return phonebook::windows1250::FromUtf8(text.toStdString());
}

// Qt takes a single & in a caption as a shortcut mark: "A&B" becomes "A&&B", shown as "A&B".
QString LiteralCaption(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace app
