// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <string>

#include "app/file_dialogs.h"

class QAction;

namespace phonebook {
class MessageBoxes;
}

namespace app {

class TForm1;

// The window's actions for the contacts users already have elsewhere:
// printing the list and saving it as a PDF. Each action is a QAction of the
// window (its shortcut works wherever the focus is in it), for the window's
// menu to show; none of them takes P, Z, Alt+P or Alt+Z, and Ctrl+P prints.
// While the window's input is blocked (a programming run) none of them does
// anything. Every handler runs through RunHandler.
class ContactsActions : public QObject {
public:
    ContactsActions(TForm1& form, phonebook::MessageBoxes& boxes);
    ~ContactsActions() override;

    // The dialogs that pick files and the printer; the tests hand in theirs.
    void SetFileDialogs(FileDialogs& dialogs) { m_dialogs = &dialogs; }
    // The time the printout is dated with.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // In the order the menu shows them; a null entry stands for a separator.
    QList<QAction*> MenuActions() const;

    QAction* const Print;
    QAction* const SavePdf;
    // Checked: the printout and the PDF end with an alphabetical index.
    QAction* const PrintIndex;

    // The actions' handlers.
    void PrintTable();
    void SaveTableAsPdf();

private:
    QAction* MakeAction(const char* text);
    void Connect(QAction* action, void (ContactsActions::*handler)());
    // Writes an exported file through the same safe replace as the data
    // file; a file that cannot be written gets an error box.
    void WriteFile(const QString& path, const std::string& bytes);

    TForm1& m_form;
    phonebook::MessageBoxes& m_boxes;
    QtFileDialogs m_qtDialogs;
    FileDialogs* m_dialogs = &m_qtDialogs;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

}  // namespace app
