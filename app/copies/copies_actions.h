// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "app/common/table_context.h"
#include "operations/table_save.h"

class QAction;

namespace operations {
class RunOperation;
}

namespace storage {
class DataFile;
class TableCopies;
}  // namespace storage

namespace app {

class WindowActions;

// The copies of dane.dat: kept before a save that changes the file, at a
// run's end, when the window closes with changes not saved, and at the
// user's word; and a kept copy restored into the table. A close that ends a
// run interrupts it, and the run keeps its own copy (closing still asks
// nothing and writes no data file).
class CopiesActions : public QObject {
public:
    // Watches the window (the context's parent) for its closing; `run` is
    // the window's programming run, which that closing ends.
    CopiesActions(const TableContext& context, WindowActions& menu, operations::RunOperation& run);
    ~CopiesActions() override;

    // The folder under which the copies live, instead of the user's data folder.
    void SetCopiesRoot(const std::string& root);
    storage::TableCopies& Copies() { return *m_copies; }

    QAction* const KeepCopy;
    QAction* const RestoreCopy;

    // The actions' handlers.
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
    void WindowClosing();

    TableContext m_context;
    operations::RunOperation& m_run;
    std::unique_ptr<storage::TableCopies> m_copies;
};

}  // namespace app
