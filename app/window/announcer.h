// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace app {

// Says things to screen readers that no focused control shows: the counters
// as the user types, a stored or cleared slot, the course and the end of a
// programming run. The words are the name of an invisible child of the
// window that plays the part of a notification, and each announcement tells
// screen readers that the notification shows, which they read out (Orca
// speaks a notification that shows, whichever control has the focus).
class Announcer : public QObject {
    Q_OBJECT

public:
    // The pause after which AnnounceAfterPause speaks, in milliseconds.
    static constexpr int kPauseMs = 700;

    explicit Announcer(QWidget* window);

    // The notification, for its accessible role.
    QWidget* Widget() const { return m_widget; }
    // Says the text now; one waiting for its pause is dropped.
    void Announce(const QString& text);
    // Says the text once no other has come for kPauseMs, so that a counter
    // speaks when the typing pauses rather than at every key.
    void AnnounceAfterPause(const QString& text);
signals:
    // Each text as it is said, for the tests: Qt hands the accessibility
    // event on only to a screen reader that listens.
    void Announced(const QString& text);

private:
    QWidget* m_widget;
    QTimer m_pause;
    QString m_waiting;
};

}  // namespace app
