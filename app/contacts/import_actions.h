// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "app/common/table_context.h"

class QAction;

namespace app {

class WindowActions;

// The window's actions that bring a table in from elsewhere: contacts
// imported through a preview (Ctrl+O), and another table file opened. Each
// comes in as one step that "Cofnij" takes back; the data file is written
// only by the next save. The reading and the import's rules are the
// operations' (operations/table_import.h, operations/table_load.h), which
// the command line carries out as well.
class ImportActions : public QObject {
public:
    // Adds the import to the menu's contacts and the opened table to its
    // table files, whose submenu the window has made.
    ImportActions(const TableContext& context, WindowActions& menu);

    QAction* const Import;
    QAction* const OpenTableFile;

    // The actions' handlers.
    void ImportContacts();
    void OpenTableFromFile();

private:
    TableContext m_context;
};

}  // namespace app
