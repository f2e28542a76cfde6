// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/input_blocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QWindow>

namespace app {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputBlocker::InputBlocker(QWidget* window) : QObject(window), m_window(window) {}

InputBlocker::~InputBlocker() {
    if (m_blocked && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void InputBlocker::SetBlocked(bool blocked) {
    if (blocked == m_blocked || m_window == nullptr) {
        return;
    }
    m_blocked = blocked;
    // The filter watches the whole application, so that the events reach it
    // before Qt hands them on: a mouse press at the window's level, before it
    // gives the focus to the control under the pointer.
    if (blocked) {
        QCoreApplication::instance()->installEventFilter(this);
        for (QShortcut* shortcut : m_window->findChildren<QShortcut*>()) {
            if (shortcut->isEnabled()) {
                shortcut->setEnabled(false);
                m_disabledShortcuts.emplace_back(shortcut);
            }
        }
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QShortcut>& shortcut : m_disabledShortcuts) {
            if (shortcut != nullptr) {
                shortcut->setEnabled(true);
            }
        }
        m_disabledShortcuts.clear();
    }
}

bool InputBlocker::BelongsToWindow(const QObject* object) const {
    if (object->isWidgetType()) {
        // Stops at a window of its own: a message box or a popup over the
        // window is not part of it.
        const auto* widget = static_cast<const QWidget*>(object);
        return widget == m_window || m_window->isAncestorOf(widget);
    }
    if (object->isWindowType()) {
        const QWindow* handle = m_window->windowHandle();
        for (auto* window = static_cast<const QWindow*>(object); window != nullptr;
             window = window->parent()) {
            if (window == handle) {
                return true;
            }
        }
        return false;
    }
    // A shortcut's activation is delivered to the shortcut object itself.
    const QObject* owner = object->parent();
    return owner != nullptr && owner->isWidgetType() && BelongsToWindow(owner);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (!m_blocked || m_window == nullptr || !IsUserInput(event->type()) ||
        !BelongsToWindow(watched)) {
        return QObject::eventFilter(watched, event);
    }
    // An accepted override keeps every shortcut and accelerator from
    // matching the key, which then arrives as a key press and is swallowed.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
    }
    return true;
}

}  // namespace app
