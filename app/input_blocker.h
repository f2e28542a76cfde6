// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QShortcut;

namespace app {

// Keeps the user's input away from one window while it is blocked, without
// disabling anything: every control stays enabled and is drawn as usual, and
// only keys, mouse buttons and moves, the wheel, touch and tablet input, the
// context menu, typed input-method text, drag and drop and the window's
// shortcuts and accelerators are swallowed. Focus therefore stays where it
// is. Painting, timers, the close box and other windows, such as a message
// box over the window, are left alone.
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

    QPointer<QWidget> m_window;
    bool m_blocked = false;
    // The window's shortcuts that were enabled when the input was blocked.
    std::vector<QPointer<QShortcut>> m_disabledShortcuts;
};

}  // namespace app
