// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <memory>

class QProgressDialog;
class QWidget;

namespace app {

// The progress of an import's reading of its file, for the reading's
// contacts::ImportProgress: a box with a bar and "Anuluj", shown only when
// the reading goes on past `showAfterMs` (a large file), modal to the
// window, so that nothing else starts meanwhile. Tell() answers false once
// the user has cancelled, which stops the reading.
class ImportProgress {
public:
    ImportProgress(QWidget* parent, const QString& fileName, int showAfterMs = 400);
    ~ImportProgress();

    bool Tell(std::size_t done, std::size_t total);
    QProgressDialog& Box() { return *m_box; }

private:
    std::unique_ptr<QProgressDialog> m_box;
};

}  // namespace app
