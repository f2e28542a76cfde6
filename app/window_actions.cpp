// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_actions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <stdexcept>

#include "app/exception_box.h"

namespace app {

namespace {

// The keys with which an edit box undoes, redoes, copies, cuts and pastes
// its own text; a window action with the same keys gives way to it there.
bool IsEditBoxKey(const QKeyEvent* key) {
    // The comparison is exact, modifiers included, so Ctrl+Alt+C does not match the Ctrl+C entry.
    const QKeyCombination pressed = key->keyCombination();
    for (QKeyCombination own :
         {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
          Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_V,
          Qt::CTRL | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Delete}) {
        if (pressed == own) {
            return true;
        }
    }
    // The standard keys depend on the platform, so its further bindings for these five commands
    // count too, beside the fixed list above.
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
           key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::Paste);
}

}  // namespace

// The window owns this object and the menu through Qt's parent links. Build it after the window's
// edit boxes exist, since only those found now get the event filter.
WindowActions::WindowActions(QWidget* window, QWidget* grid, MessageBoxes& boxes,
                             std::function<bool()> inputBlocked)
    : QObject(window),
      m_window(window),
      m_grid(grid),
      m_boxes(boxes),
      m_inputBlocked(std::move(inputBlocked)),
      m_menu(new QMenu(window)) {
    m_menu->setObjectName(QStringLiteral("ActionsMenu"));
    m_menu->setTitle(QStringLiteral("Więcej"));
    // Lines that follow one another, or stand at either end of the menu, are hidden, which is how
    // a group without actions shows nothing.
    m_menu->setSeparatorsCollapsible(true);
    // One line per group, created in the order of Group, so the enum's value is the index Add
    // uses. They must exist before the first Add.
    for (QAction*& end : m_groupEnds) {
        end = m_menu->addSeparator();
    }

    // A right click, or the Menu key, anywhere in the window that no control
    // takes for a menu of its own (the edit boxes have theirs) ends here.
    m_window->installEventFilter(this);
    // The search covers nested children as well. The filter on each box lets eventFilter claim the
    // box's own keys ahead of the window's shortcuts.
    for (QLineEdit* edit : m_window->findChildren<QLineEdit*>()) {
        edit->installEventFilter(this);
    }
    // Shift+F10 stands for the Menu key, for the control that has the focus.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_window);
    shiftF10->setObjectName(QStringLiteral("ContextMenuShortcut"));
    connect(shiftF10, &QShortcut::activated, this, [this] {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || !m_window->isAncestorOf(focused)) {
            PopupForKeyboard();
            return;
        }
        // sendEvent delivers at once, so the event may live on the stack. If the control and its
        // parents ignore it, it climbs to the window, where eventFilter sees the Keyboard reason
        // and calls PopupForKeyboard.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, focused->rect().center(),
                                  focused->mapToGlobal(focused->rect().center()));
        QCoreApplication::sendEvent(focused, &request);
    });
}

// Only the first chord of a sequence counts, and an empty one is never refused. Shift+P gives
// true, Ctrl+Shift+P gives false, and Enter gives true with any modifier.
bool WindowActions::IsWindowKey(const QKeySequence& keys) {
    if (keys.count() == 0) {
        return false;
    }
    const QKeyCombination first = keys[0];
    const Qt::KeyboardModifiers modifiers = first.keyboardModifiers() & ~Qt::KeypadModifier;
    switch (first.key()) {
        case Qt::Key_P:
        case Qt::Key_Z:
            // Ctrl with them is free; plain, with Shift, with Alt or both is not.
            return !(modifiers & (Qt::ControlModifier | Qt::MetaModifier));
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return false;
    }
}

// All keys are checked before anything is created, so a refused key throws and leaves neither menu
// nor widgets changed.
QAction* WindowActions::Add(Group group, const QString& text, std::function<void()> handler,
                            const QList<QKeySequence>& keys, Scope scope) {
    for (const QKeySequence& key : keys) {
        if (IsWindowKey(key)) {
            throw std::logic_error("an action may not take the window's key " +
                                   key.toString().toStdString());
        }
    }
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    if (scope == Scope::Grid) {
        // This context ties the keys to the focus being in the grid or a child of it, so the
        // action has to be added to the grid itself, not to the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_grid->addAction(action);
    } else {
        action->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(action);
    }
    // Inserting before the group's closing line puts the action after those added to that group
    // earlier.
    m_menu->insertAction(m_groupEnds.at(static_cast<size_t>(group)), action);
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        // Checked at each trigger, not only when the menu opens: a shortcut bypasses Popup, and
        // the menu may still be open when the input becomes blocked.
        if (m_inputBlocked()) {
            return;
        }
        RunHandler(m_boxes, handler);
    });
    return action;
}

void WindowActions::Popup(const QPoint& globalPosition) {
    if (m_inputBlocked()) {
        return;
    }
    m_menu->popup(globalPosition);
}

void WindowActions::PopupForKeyboard() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !m_window->isAncestorOf(focused)) {
        focused = m_window;
    }
    // The cast gives null when the grid is gone or is no item view; the menu then opens under the
    // focused control.
    if (auto* view = qobject_cast<QAbstractItemView*>(m_grid.data());
        view != nullptr && (focused == view || view->isAncestorOf(focused))) {
        // The rectangle is in viewport coordinates. It is invalid without a current cell and may
        // lie outside the viewport after scrolling; in both cases the menu opens at the grid's top
        // left corner.
        const QRect cell = view->visualRect(view->currentIndex());
        if (cell.isValid() && view->viewport()->rect().intersects(cell)) {
            Popup(view->viewport()->mapToGlobal(cell.bottomLeft()));
            return;
        }
        Popup(view->mapToGlobal(QPoint(0, 0)));
        return;
    }
    Popup(focused->mapToGlobal(focused->rect().bottomLeft()));
}

// Handles two kinds of event: context menu requests that reach the window, and shortcut overrides
// of the edit boxes. The rest goes on unchanged.
bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::ContextMenu) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() == QContextMenuEvent::Keyboard) {
            PopupForKeyboard();
        } else {
            Popup(request->globalPos());
        }
        event->accept();
        return true;
    }
    // Qt asks with ShortcutOverride before it runs a shortcut. Accepting it makes the key arrive
    // as an ordinary key press, so Ctrl+Z undoes in the box and does not trigger the window's
    // action.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        if (IsEditBoxKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace app
