// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

// The crossing between the program's Windows-1250 bytes and the texts that
// Qt shows and reads.
namespace app {

QString ToQString(const std::string& windows1250Bytes);
// One byte per character; a character that the code page lacks becomes "?".
std::string FromQString(const QString& text);

// A text that comes from a user, a file or the system (a port's name, a
// file's name, a slot's description) made the caption of a button or of a
// menu entry: each "&" is shown as it stands and makes no accelerator, so
// that "x&p" takes no Alt+P from "&Programowanie"; its control characters
// are written out (EscapedName), so that a tab starts no column of keys.
QString LiteralCaption(const QString& text);

// A name from outside the program (a port's, a file's) as a caption, a hint
// or a screen reader's name shows it: its line breaks and other control
// characters written out ("\n", "\e"), so that it stays on its one line.
QString EscapedName(const std::string& utf8);

// A text that a hint shows as it stands, never taken for markup: a hint
// renders text that looks like markup ("<b>x</b>") as rich text.
QString PlainToolTip(const QString& text);

}  // namespace app
