// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/click_counter.h"

#include <QPushButton>
#include <QTest>

// Puts a signal spy on each button's clicked signal; Take() sums the spies while it waits, then
// reads and clears them in button order.
ClickCounter::ClickCounter(std::initializer_list<QPushButton*> buttons) {
    for (QPushButton* button : buttons) {
        m_spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    }
}

std::vector<int> ClickCounter::Take() {
    // Summed over all spies, so a click on any one button ends the wait.
    auto total = [this] {
        qsizetype sum = 0;
        for (const auto& spy : m_spies) {
            sum += spy->count();
        }
        return sum;
    };
    (void)QTest::qWaitFor([&] { return total() > 0; }, 1000);
    QTest::qWait(100);
    std::vector<int> counts;
    for (auto& spy : m_spies) {
        counts.push_back(static_cast<int>(spy->count()));
        spy->clear();
    }
    return counts;
}
