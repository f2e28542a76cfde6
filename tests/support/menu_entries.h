// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QString>

// The entries of the window's menus as the user reads them.

// A menu entry's text as the menu shows it: without the "&" that marks its
// letter, and "&&" as "&".
inline QString ShownText(const QString& text) {
    static const QRegularExpression mark(QStringLiteral("&(.)"));
    return QString(text).replace(mark, QStringLiteral("\\1"));
}

inline QString ShownText(const QAction* action) {
    return ShownText(action->text());
}

// The first entry of `menu`, or of one of its submenus, whose shown text
// begins with `start`; none where there is none.
inline QAction* FindMenuEntry(const QMenu* menu, const QString& start) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            if (QAction* found = FindMenuEntry(action->menu(), start)) {
                return found;
            }
        } else if (!action->isSeparator() && ShownText(action).startsWith(start)) {
            return action;
        }
    }
    return nullptr;
}
