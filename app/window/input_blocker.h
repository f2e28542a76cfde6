// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QShortcut;

namespace app {

// Keeps the user's input away from one window while it is blocked, without
// disabling anything: every control stays enabled and is drawn as usual, and
// only keys, mouse buttons and moves, the wheel, touch and tablet input, the
// context menu, typed input-method text, drag and drop and the window's
// shortcuts and accelerators are swallowed. Focus therefore stays where it
// is. Painting, timers, the window's closing (which the window itself
// refuses during a run) and other windows, such as a message box over the
// window, are left alone.
//
// A screen reader changes controls without any input event: it checks a
// check box or a radio button and sets the text of an edit box through the
// controls' accessible interfaces. What a check box, a radio button or an
// edit box of the window holds when the input is blocked therefore comes
// back as soon as such a change is made, and stays until the input is free
// again. (Push buttons look at Blocked() themselves before they act.)
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;

    void SetBlocked(bool blocked);
    bool Blocked() const { return m_blocked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BelongsToWindow(const QObject* object) const;
    void KeepControls();
    void RestoreControls();

    QPointer<QWidget> m_window;
    bool m_blocked = false;
    // The window's shortcuts that were enabled when the input was blocked.
    std::vector<QPointer<QShortcut>> m_disabledShortcuts;
    // The check boxes, radio buttons and edit boxes as they were when the
    // input was blocked, and the connections that bring them back.
    struct KeptButton {
        QPointer<QAbstractButton> button;
        bool checked;
    };
    struct KeptEdit {
        QPointer<QLineEdit> edit;
        QString text;
    };
    std::vector<KeptButton> m_keptButtons;
    std::vector<KeptEdit> m_keptEdits;
    std::vector<QMetaObject::Connection> m_keepers;
    bool m_restoreQueued = false;
    bool m_restoring = false;
};

}  // namespace app
