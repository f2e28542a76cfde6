// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menu/window_actions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/common/run_handler.h"

namespace app {

namespace {

// The keys with which an edit box undoes, redoes, copies, cuts and pastes
// its own text; a window action with the same keys gives way to it there.
bool IsEditBoxKey(const QKeyEvent* key) {
    const QKeyCombination pressed = key->keyCombination();
    for (QKeyCombination own :
         {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
          Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_V,
          Qt::CTRL | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Delete}) {
        if (pressed == own) {
            return true;
        }
    }
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
           key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::Paste);
}

// The letter that `text` marks with "&", in upper case; none where it marks
// none ("&&" is a "&" shown).
QChar MarkedLetter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            continue;
        }
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

// A letter that an entry can take: A to Z, which every keyboard types
// without AltGr, so that the open menu gets it as it is.
bool IsEntryLetter(QChar character) {
    const QChar upper = character.toUpper();
    return upper >= QLatin1Char('A') && upper <= QLatin1Char('Z');
}

bool StartsWord(const QString& text, qsizetype i) {
    return i == 0 || !text[i - 1].isLetterOrNumber();
}

// The letters of `text` in the order its entry would rather take them: the
// first letters of its words, then the others; each once, in upper case.
QString LetterChoices(const QString& text) {
    QString choices;
    for (bool wordStarts : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar upper = text[i].toUpper();
            if (IsEntryLetter(text[i]) && (!wordStarts || StartsWord(text, i)) &&
                !choices.contains(upper)) {
                choices += upper;
            }
        }
    }
    return choices;
}

// `text` with its letter marked: at the start of a word where it starts one.
QString MarkLetter(const QString& text, QChar letter) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].toUpper() != letter) {
            continue;
        }
        if (StartsWord(text, i)) {
            at = i;
            break;
        }
        if (at < 0) {
            at = i;
        }
    }
    if (at < 0) {
        return text;
    }
    return text.left(at) + QLatin1Char('&') + text.mid(at);
}

// Gives entry `entry` the first of its letters that no entry has or, where
// none is free, one whose owner can move to another letter of its own (an
// augmenting path of a bipartite matching): as many entries as can have a
// letter of their own get one.
bool FindLetter(size_t entry, const std::vector<QString>& choices, std::map<QChar, size_t>& owners,
                QString& tried) {
    for (QChar letter : choices[entry]) {
        if (owners.count(letter) == 0) {
            owners[letter] = entry;
            return true;
        }
    }
    for (QChar letter : choices[entry]) {
        if (tried.contains(letter)) {
            continue;
        }
        tried += letter;
        const auto owner = owners.find(letter);
        if (owner == owners.end() || FindLetter(owner->second, choices, owners, tried)) {
            owners[letter] = entry;
            return true;
        }
    }
    return false;
}

}  // namespace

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
    m_menu->setSeparatorsCollapsible(true);
    m_menu->installEventFilter(this);
    for (QAction*& end : m_groupEnds) {
        end = m_menu->addSeparator();
    }

    // A right click, or the Menu key, anywhere in the window that no control
    // takes for a menu of its own (the edit boxes have theirs) ends here.
    m_window->installEventFilter(this);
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
        QContextMenuEvent request(QContextMenuEvent::Keyboard, focused->rect().center(),
                                  focused->mapToGlobal(focused->rect().center()));
        QCoreApplication::sendEvent(focused, &request);
    });
}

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

QAction* WindowActions::Add(Group group, const QString& text, std::function<void()> handler,
                            const QList<QKeySequence>& keys, Scope scope) {
    for (const QKeySequence& key : keys) {
        if (IsWindowKey(key)) {
            throw std::logic_error("an action may not take the window's key " +
                                   key.toString().toStdString());
        }
    }
    auto* action = new QAction(text, this);
    if (MarkedLetter(text).isNull()) {
        m_unmarkedTexts.insert(action, text);
    }
    action->setShortcuts(keys);
    if (scope == Scope::Grid) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_grid->addAction(action);
    } else {
        action->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(action);
    }
    QMenu* menu = m_groupMenus.at(static_cast<size_t>(group));
    if (menu != nullptr) {
        menu->addAction(action);
    } else {
        menu = m_menu;
        m_menu->insertAction(m_groupEnds.at(static_cast<size_t>(group)), action);
    }
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (m_inputBlocked()) {
            return;
        }
        RunHandler(m_boxes, handler);
    });
    ShareOutLetters(menu);
    return action;
}

void WindowActions::ShowAsSubmenu(Group group, const QString& title) {
    auto* submenu = new QMenu(title, m_menu);
    submenu->installEventFilter(this);
    m_menu->insertMenu(m_groupEnds.at(static_cast<size_t>(group)), submenu);
    m_groupMenus.at(static_cast<size_t>(group)) = submenu;
    if (MarkedLetter(title).isNull()) {
        m_unmarkedTexts.insert(submenu->menuAction(), title);
    }
    ShareOutLetters(m_menu);
}

void WindowActions::ShareOutLetters(QMenu* menu) {
    QString taken;
    std::vector<QAction*> unmarked;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        if (m_unmarkedTexts.contains(action)) {
            unmarked.push_back(action);
        } else {
            taken += MarkedLetter(action->text());
        }
    }
    std::vector<QString> choices;
    for (QAction* action : unmarked) {
        QString free;
        for (QChar letter : LetterChoices(m_unmarkedTexts.value(action))) {
            if (!taken.contains(letter)) {
                free += letter;
            }
        }
        choices.push_back(free);
    }
    std::map<QChar, size_t> owners;
    for (size_t entry = 0; entry < unmarked.size(); ++entry) {
        QString tried;
        FindLetter(entry, choices, owners, tried);
    }
    std::vector<QChar> letters(unmarked.size());
    for (const auto& [letter, entry] : owners) {
        letters[entry] = letter;
    }
    for (size_t entry = 0; entry < unmarked.size(); ++entry) {
        unmarked[entry]->setText(
            MarkLetter(m_unmarkedTexts.value(unmarked[entry]), letters[entry]));
    }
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
    if (auto* view = qobject_cast<QAbstractItemView*>(m_grid.data());
        view != nullptr && (focused == view || view->isAncestorOf(focused))) {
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

bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
    // Alt pressed alone would close the open menu (the style's menus close
    // on it), and the letter pressed with it would then go to the window:
    // Alt+Z meant for the menu would save the table. The menu stays open,
    // and takes Alt with a letter as the letter alone.
    if (event->type() == QEvent::KeyPress && qobject_cast<QMenu*>(watched) != nullptr &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
        return true;
    }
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
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        if (IsEditBoxKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace app
