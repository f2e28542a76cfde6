// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/common/file_dialogs.h"
#include "operations/table_save.h"

class QAction;
class QDialog;

namespace storage {
class DataFile;
class TableCopies;
}  // namespace storage

namespace app {

class MessageBoxes;
class TForm1;
class WindowActions;

// The window's actions for the contacts users already have elsewhere, and
// for the copies of dane.dat: importing contacts through a preview,
// exporting to CSV and vCard, printing and saving as PDF, and restoring a
// kept copy. They sit in the window's menu of further actions; only Ctrl+O
// (import) and Ctrl+P (print) have keys. Here the window asks for files,
// shows the dialogs and the boxes; the loads, saves, exports and imports
// with their rules are the operations' (operations/table_*.h), which the
// command line carries out as well.
//
// It also keeps the copies of the data file at the window's moments: before
// a save that changes the file, and when the window closes with changes not
// saved; a close that ends a run interrupts it, and the run keeps its copy
// (closing still asks nothing and writes no data file).
class ContactsActions : public QObject {
public:
    ContactsActions(TForm1& form, WindowActions& menu, MessageBoxes& boxes);
    ~ContactsActions() override;

    // The dialogs that pick files and the printer; the tests hand in theirs.
    void SetFileDialogs(FileDialogs& dialogs) { m_dialogs = &dialogs; }
    // Shows the preview or the list of copies modally and gives its result
    // (QDialog::Accepted or Rejected); the tests work the dialog themselves.
    using DialogRunner = std::function<int(QDialog&)>;
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // The time the printout is dated with.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The folder under which the copies live, instead of the user's data folder.
    void SetCopiesRoot(const std::string& root);
    storage::TableCopies& Copies() { return *m_copies; }

    QAction* const Import;
    QAction* const ExportCsv;
    QAction* const ExportCsvWithEmpty;
    QAction* const ExportVCard;
    QAction* const Print;
    QAction* const SavePdf;
    // Checked: the printout and the PDF end with an alphabetical index.
    QAction* const PrintIndex;
    QAction* const OpenTableFile;
    QAction* const SaveTableFileAs;
    QAction* const ExportXlsx;
    QAction* const KeepCopy;
    QAction* const RestoreCopy;

    // The actions' handlers.
    void ImportContacts();
    void ExportToCsv(bool withEmptySlots);
    void ExportToVCard();
    void ExportToXlsx();
    void OpenTableFromFile();
    void SaveTableToFile();
    void PrintTable();
    void SaveTableAsPdf();
    void KeepCopyNow();
    void RestoreFromCopy();

    // The window's save (operations::SaveDataFile): the copy of the old
    // file, then the file; gives where a file that the last load could not
    // read was kept and the copy's warning. Raises storage::InOutError when
    // the file cannot be written.
    operations::SaveNotes SaveKeepingCopy(storage::DataFile& file);
    // After the save's box: a copy that could not be written, once, in a
    // box of its own.
    void TellCopyFailure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString AskSaveName(const QString& title, const QString& suggested, const QString& filter,
                        const QString& suffix);
    // Writes an exported file; a name that is no place for it (the data
    // file, a pipe, another user's file in a shared folder) and a file that
    // cannot be written get an error box.
    void WriteExport(const QString& path, const std::string& content);
    void WindowClosing();

    TForm1& m_form;
    MessageBoxes& m_boxes;
    QtFileDialogs m_qtDialogs;
    FileDialogs* m_dialogs = &m_qtDialogs;
    DialogRunner m_runDialog;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<storage::TableCopies> m_copies;
};

}  // namespace app
