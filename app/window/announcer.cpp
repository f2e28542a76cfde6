// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/announcer.h"

#include <QAccessible>
#include <QWidget>

namespace app {

Announcer::Announcer(QWidget* window) : QObject(window), m_widget(new QWidget(window)) {
    m_widget->setObjectName(QStringLiteral("Announcer"));
    // Never drawn and never in the way: no size, no focus, no mouse.
    m_widget->setGeometry(0, 0, 0, 0);
    m_widget->setFocusPolicy(Qt::NoFocus);
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_widget->hide();
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        const QString text = m_waiting;
        Announce(text);
    });
}

void Announcer::Announce(const QString& text) {
    m_pause.stop();
    m_waiting.clear();
    if (text.isEmpty()) {
        return;
    }
    m_widget->setAccessibleName(text);
    // The widget stays hidden: the event alone makes screen readers read the
    // notification, and nothing shows on the screen.
    QAccessibleEvent shown(m_widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit Announced(text);
}

void Announcer::AnnounceAfterPause(const QString& text) {
    m_waiting = text;
    m_pause.start();
}

}  // namespace app
