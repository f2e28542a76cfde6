// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/input_blocker.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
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
        KeepControls();
    } else {
        for (const QMetaObject::Connection& keeper : m_keepers) {
            disconnect(keeper);
        }
        m_keepers.clear();
        m_keptButtons.clear();
        m_keptEdits.clear();
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QShortcut>& shortcut : m_disabledShortcuts) {
            if (shortcut != nullptr) {
                shortcut->setEnabled(true);
            }
        }
        m_disabledShortcuts.clear();
    }
}

void InputBlocker::KeepControls() {
    const auto queueRestore = [this] {
        // Put back once the change is over: a radio button that is being
        // checked unchecks the others of its group after it says so.
        if (m_blocked && !m_restoreQueued && !m_restoring) {
            m_restoreQueued = true;
            QMetaObject::invokeMethod(
                this, [this] { RestoreControls(); }, Qt::QueuedConnection);
        }
    };
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (button->isCheckable() && qobject_cast<QPushButton*>(button) == nullptr) {
            m_keptButtons.push_back({button, button->isChecked()});
            m_keepers.push_back(connect(button, &QAbstractButton::toggled, this, queueRestore));
        }
    }
    for (QLineEdit* edit : m_window->findChildren<QLineEdit*>()) {
        m_keptEdits.push_back({edit, edit->text()});
        m_keepers.push_back(connect(edit, &QLineEdit::textChanged, this, queueRestore));
    }
}

void InputBlocker::RestoreControls() {
    m_restoreQueued = false;
    if (!m_blocked) {
        return;
    }
    // Putting back changes the controls once more; that is no new change.
    m_restoring = true;
    // The checked ones last, so that a radio button's group ends as it was.
    for (const KeptButton& kept : m_keptButtons) {
        if (kept.button != nullptr && !kept.checked && kept.button->isChecked()) {
            const bool exclusive = kept.button->autoExclusive();
            kept.button->setAutoExclusive(false);
            kept.button->setChecked(false);
            kept.button->setAutoExclusive(exclusive);
        }
    }
    for (const KeptButton& kept : m_keptButtons) {
        if (kept.button != nullptr && kept.checked && !kept.button->isChecked()) {
            kept.button->setChecked(true);
        }
    }
    for (const KeptEdit& kept : m_keptEdits) {
        if (kept.edit != nullptr && kept.edit->text() != kept.text) {
            kept.edit->setText(kept.text);
        }
    }
    m_restoring = false;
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
