// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSignalSpy>
#include <initializer_list>
#include <memory>
#include <vector>

class QPushButton;

// Counts the clicks of push buttons on their signals.
class ClickCounter {
public:
    ClickCounter() = default;
    explicit ClickCounter(std::initializer_list<QPushButton*> buttons);

    // The clicks of each button, in the order given, since the last call.
    // Accelerators click by animation, some 100 ms after the key: the first
    // click is awaited for up to a second, then late ones for a little more.
    std::vector<int> Take();

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};
