// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "contacts/import_source.h"

namespace contacts {

// An ImportProgress told of one stage of a reading: positions 0..`size` of
// the stage's own input stand for `from`..`from + span` of the whole, which
// is `total`. The hook hears of every 64 KB at most once, and a false from it
// raises ImportCancelled.
class ReadingProgress {
public:
    ReadingProgress() = default;
    ReadingProgress(const ImportProgress& hook, std::size_t from, std::size_t span,
                    std::size_t total, std::size_t size)
        : m_hook(hook ? &hook : nullptr),
          m_from(from),
          m_span(span),
          m_total(total),
          m_size(size) {}

    void At(std::size_t position) {
        if (m_hook == nullptr || position < m_next) {
            return;
        }
        m_next = position + kStep;
        const double share =
            m_size == 0 ? 1.0 : static_cast<double>(position) / static_cast<double>(m_size);
        const auto done = m_from + static_cast<std::size_t>(share * static_cast<double>(m_span));
        if (!(*m_hook)(done, m_total)) {
            throw ImportCancelled();
        }
    }

private:
    static constexpr std::size_t kStep = 64 * 1024;

    const ImportProgress* m_hook = nullptr;
    std::size_t m_from = 0;
    std::size_t m_span = 0;
    std::size_t m_total = 0;
    std::size_t m_size = 0;
    std::size_t m_next = 0;
};

}  // namespace contacts
