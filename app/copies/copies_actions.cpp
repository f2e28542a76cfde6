// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/copies/copies_actions.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include "app/common/message_boxes.h"
#include "app/copies/restore_copy_dialog.h"
#include "app/menu/window_actions.h"
#include "operations/run_operation.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"
#include "storage/table_copies.h"

namespace app {

namespace {

using Group = WindowActions::Group;

}  // namespace

// KeepCopy and RestoreCopy are declared first, so both menu entries are made before m_context,
// m_run and m_copies hold anything. That works because the lambdas capture only `this` and read
// the members when the action is triggered.
CopiesActions::CopiesActions(const TableContext& context, WindowActions& menu,
                             operations::RunOperation& run)
    : QObject(&context.parent),
      KeepCopy(menu.Add(Group::Copies, QStringLiteral("Zachowaj kopię teraz"),
                        [this] { KeepCopyNow(); })),
      RestoreCopy(menu.Add(Group::Copies, QStringLiteral("Przywróć kopię…"),
                           [this] { RestoreFromCopy(); })),
      m_context(context),
      m_run(run),
      m_copies(std::make_unique<storage::TableCopies>()) {
    // The window's closing, which nothing else handles: it still asks
    // nothing, and only keeps a copy.
    m_context.parent.installEventFilter(this);
}

// Defined here and not in the header, where TableCopies is only declared: unique_ptr needs the
// complete type to delete it.
CopiesActions::~CopiesActions() = default;

// Replaces the whole TableCopies object, so a reference taken earlier from Copies() dangles
// afterwards, and a failure message still held by the old object goes with it.
void CopiesActions::SetCopiesRoot(const std::string& root) {
    m_copies = std::make_unique<storage::TableCopies>(root);
}

// A filter sees the close before the window does, so the table is still intact when
// WindowClosing() reads it. The base class returns false, which lets the close go on to the
// window; returning true would swallow it.
bool CopiesActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_context.parent && event->type() == QEvent::Close) {
        WindowClosing();
    }
    return QObject::eventFilter(watched, event);
}

void CopiesActions::RestoreFromCopy() {
    std::vector<storage::TableCopy> copies = m_copies->List();
    if (copies.empty()) {
        m_context.boxes.ShowActionInformation(
            "Nie ma jeszcze żadnej kopii pliku dane.dat z tego folderu.\n"
            "Kopia powstaje przed każdym zapisem, który zmienia plik, po programowaniu\n"
            "i przy zamknięciu okna z niezapisanymi zmianami, a także na polecenie\n"
            "\"Zachowaj kopię teraz\".");
        return;
    }
    phonebook::PhoneBookTable& table = m_context.table;
    // The list is moved into the dialog and must not be used here afterwards; the choice comes
    // back through Chosen().
    RestoreCopyDialog dialog(std::move(copies), QDir::toNativeSeparators(QDir::currentPath()),
                             table, &m_context.parent);
    if (m_context.dialogs.RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const std::optional<storage::TableCopy> chosen = dialog.Chosen();
    if (!chosen) {
        return;
    }
    // Set by the lambda through a reference to this local, as are the table and the choice, so the
    // change has to run before recordTableChange returns.
    int changed = 0;
    // The preview has already read this copy once, but the file can vanish or become unreadable
    // before it is read again for the restore, so the error is still handled here.
    try {
        m_context.recordTableChange(
            QStringLiteral("Przywróć kopię z %1, %2")
                .arg(RestoreCopyDialog::DateText(chosen->time),
                     RestoreCopyDialog::TimeText(chosen->time)),
            [&changed, &chosen, &table] { changed = storage::RestoreCopy(*chosen, table); });
    } catch (const storage::InOutError& error) {
        // Both values go into one arg() call, which replaces the markers in a single pass: a path
        // that itself contains "%2" stays as it is.
        m_context.boxes.ShowActionError(
            QStringLiteral("Nie udało się odczytać kopii %1:\n%2.")
                .arg(QDir::toNativeSeparators(QString::fromStdString(chosen->path)),
                     QString::fromStdString(storage::ReasonText(error)))
                .toStdString());
        return;
    }
    if (changed == 0) {
        m_context.boxes.ShowActionInformation("Tabela nie różni się od wybranej kopii.");
    }
}

void CopiesActions::KeepCopyNow() {
    // A false result without a failure message shows no box at all.
    if (m_copies->KeepNow(m_context.table)) {
        m_context.boxes.ShowActionInformation(
            "Zachowano kopię tabeli.\nMożna ją przywrócić poleceniem \"Przywróć kopię…\".");
    } else if (const std::optional<std::string>& failure = m_copies->LastFailureMessage()) {
        m_context.boxes.ShowActionError(*failure);
    }
}

operations::SaveNotes CopiesActions::SaveKeepingCopy(storage::DataFile& file) {
    return operations::SaveDataFile(m_context.table, *m_copies, file);
}

void CopiesActions::TellCopyFailure() {
    if (const std::optional<std::string> failure = m_copies->TakeFailureMessage()) {
        m_context.boxes.ShowActionError(*failure);
    }
}

void CopiesActions::WindowClosing() {
    // No box: closing asks nothing. A copy that cannot be written here is
    // lost with the window. A run that the close ends keeps its own copy,
    // of what went out.
    if (!m_run.Interrupt()) {
        m_copies->KeepIfUnsaved(m_context.table);
    }
}

}  // namespace app
