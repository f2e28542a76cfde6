// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace app {

class MessageBoxes;

// The window's actions that have no button of their own, in one menu: the
// right-click menu of the grid and of the window, which the Menu key,
// Shift+F10 and the button "Więcej…" open as well. The menu is divided into
// groups, each added to by the part of the window it belongs to.
//
// An action runs as the window's handlers do: through RunHandler, so an
// exception that leaves it ends in the exception box, and never while the
// window's input is blocked (during a programming run). No action takes the
// window's own keys: P, Z, Alt+P, Alt+Z and Enter. Every entry of the menu
// has a letter of its own that picks it while the menu is open (these never
// reach the window: Alt+P and Alt+Z click their buttons only with the menu
// closed).
class WindowActions : public QObject {
public:
    // The groups in the order the menu shows them, each divided from the
    // next by a line; a group without actions shows nothing.
    enum class Group {
        History,    // undo and redo
        Slot,       // the current slot: into the editor, swap
        Clipboard,  // copy, cut, paste
        Rows,       // move, insert, delete
        Sort,
        Find,
        Contacts,  // import and export
        Print,
        TableFiles,  // a table opened from or saved to another file
        Copies,      // the copies of dane.dat
        Help,        // the users' manual, last
    };
    static constexpr int GroupCount = static_cast<int>(Group::Help) + 1;

    // Where an action's keys work. Grid: while the grid has the focus.
    // Window: wherever the focus is in the window, except that the edit boxes
    // keep their own Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, Ctrl+C, Ctrl+X and Ctrl+V.
    enum class Scope { Grid, Window };

    WindowActions(QWidget* window, QWidget* grid, MessageBoxes& boxes,
                  std::function<bool()> inputBlocked);

    // Adds an action at the end of its group and returns it, for its texts
    // and its enabled state to be kept up to date by its owner. The text may
    // mark the entry's letter with "&" ("Wy&tnij"; "&&" stands for "&"). A
    // text that marks none gets a letter that no other entry of its menu has,
    // the first letter of one of its words where one is free; the entries
    // without a mark of their own share out the letters again whenever one
    // is added. An owner that changes its entry's text later marks the
    // letter itself.
    QAction* Add(Group group, const QString& text, std::function<void()> handler,
                 const QList<QKeySequence>& keys = {}, Scope scope = Scope::Window);
    // Shows the group's actions in a submenu entry named `title`, at the
    // group's place; called before the group's first action is added.
    void ShowAsSubmenu(Group group, const QString& title);

    QMenu* Menu() const { return m_menu; }
    // Opens the menu at a point of the screen, unless the window's input is
    // blocked. It returns at once; the menu stays open until the user picks
    // an action or closes it.
    void Popup(const QPoint& globalPosition);
    // Opens the menu for the keyboard (the Menu key, Shift+F10): at the
    // grid's current cell when the grid has the focus, else under the
    // focused control.
    void PopupForKeyboard();

    // True for the keys that no action may take: the window's P and Z with
    // or without Shift and Alt, and Enter.
    static bool IsWindowKey(const QKeySequence& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the entries of `menu` whose texts mark no letter the letters
    // that the others leave.
    void ShareOutLetters(QMenu* menu);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_grid;
    MessageBoxes& m_boxes;
    std::function<bool()> m_inputBlocked;
    QMenu* m_menu;
    // The line that ends each group; a group's actions go in before it.
    std::array<QAction*, GroupCount> m_groupEnds{};
    // The submenus of the groups shown as one; none for the others.
    std::array<QMenu*, GroupCount> m_groupMenus{};
    // The texts, as their owners gave them, of the entries whose letters are
    // given out here.
    QHash<QAction*, QString> m_unmarkedTexts;
};

}  // namespace app
