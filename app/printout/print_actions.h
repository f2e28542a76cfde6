// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

#include "app/common/table_context.h"

class QAction;

namespace app {

class WindowActions;

// The window's actions that put the table on paper: printing through the
// print dialog's preview (Ctrl+P) and saving the same pages as a PDF, each
// ending with an alphabetical index where the user asks for one.
class PrintActions : public QObject {
public:
    PrintActions(const TableContext& context, WindowActions& menu);

    // The time the printout is dated with.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QAction* const Print;
    QAction* const SavePdf;
    // Checked: the printout and the PDF end with an alphabetical index.
    QAction* const PrintIndex;

    // The actions' handlers.
    void PrintTable();
    void SaveTableAsPdf();

private:
    TableContext m_context;
    std::function<QDateTime()> m_clock;
};

}  // namespace app
