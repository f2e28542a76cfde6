// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "app/common/table_context.h"

class QAction;

namespace app {

class WindowActions;

// The window's actions that write the table to a file of the user's
// choice: CSV (with or without the empty slots), vCard, a workbook (XLSX),
// and a table file in the data file's format. The window goes on loading
// and saving its own data file. What is written and where it may go are the
// operations' (operations/table_export.h), which the command line carries
// out as well.
class ExportActions : public QObject {
public:
    // Adds the exports to the menu's contacts and the table file and the
    // workbook to its table files, whose submenu the window has made.
    ExportActions(const TableContext& context, WindowActions& menu);

    QAction* const ExportCsv;
    QAction* const ExportCsvWithEmpty;
    QAction* const ExportVCard;
    QAction* const SaveTableFileAs;
    QAction* const ExportXlsx;

    // The actions' handlers.
    void ExportToCsv(bool withEmptySlots);
    void ExportToVCard();
    void ExportToXlsx();
    void SaveTableToFile();

private:
    TableContext m_context;
};

// The name of a file to write, asked for with `suggested` offered; one
// without a suffix gets `suffix`. Empty when the user cancelled.
QString AskSaveName(const TableContext& context, const QString& title, const QString& suggested,
                    const QString& filter, const QString& suffix);
// Writes an exported file (or the PDF); a name that is no place for it (the
// data file, a pipe, another user's file in a shared folder) and a file
// that cannot be written get an error box.
void WriteExport(const TableContext& context, const QString& path, const std::string& content);

}  // namespace app
