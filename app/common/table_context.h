// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

#include "app/common/file_dialogs.h"

class QDialog;
class QWidget;

namespace phonebook {
class PhoneBookTable;
}

namespace app {

class MessageBoxes;

// The dialogs that the window's features show: Qt's file and print dialogs,
// and a modal dialog (the import's preview, the list of copies, the port
// chooser) run by its own exec(). One per window, so that a test hands in
// its own once for every feature.
class DialogSeams {
public:
    // Shows a dialog modally and gives its result, QDialog::Accepted or
    // Rejected; the tests work the dialog themselves.
    using DialogRunner = std::function<int(QDialog&)>;

    DialogSeams();
    DialogSeams(const DialogSeams&) = delete;
    DialogSeams& operator=(const DialogSeams&) = delete;

    void SetFileDialogs(FileDialogs& dialogs) { m_files = &dialogs; }
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    FileDialogs& Files() const { return *m_files; }
    int RunDialog(QDialog& dialog) const { return m_runDialog(dialog); }

private:
    QtFileDialogs m_qtFiles;
    FileDialogs* m_files = &m_qtFiles;
    DialogRunner m_runDialog;
};

// What a feature of the window works on, instead of the whole window: the
// table, the undo stack's record of a change, the boxes, the window as the
// dialogs' parent, and the dialogs.
struct TableContext {
    // Runs a change that writes the table and keeps it as one step that
    // "Cofnij" undoes, named as given.
    using ChangeRecorder =
        std::function<void(const QString& name, const std::function<void()>& change)>;

    phonebook::PhoneBookTable& table;
    ChangeRecorder recordTableChange;
    MessageBoxes& boxes;
    QWidget& parent;
    DialogSeams& dialogs;
};

}  // namespace app
