// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contacts/import_actions.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "app/common/message_boxes.h"
#include "app/contacts/import_preview_dialog.h"
#include "app/contacts/import_progress.h"
#include "app/menu/window_actions.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "operations/table_import.h"
#include "operations/table_load.h"
#include "phonebook/phone_book_table.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"
#include "storage/table_copies.h"

namespace app {

namespace {

using Group = WindowActions::Group;

// Qt splits the list at ";;" and takes the patterns from the parentheses; the first entry covers
// vCard and CSV together, and the last lets any name through.
const char kImportFilter[] =
    "Kontakty (*.vcf *.csv *.txt);;vCard (*.vcf);;CSV (*.csv *.txt);;Wszystkie pliki (*)";

}  // namespace

// recordTableChange is copied with the context, while the table, the boxes, the parent and the
// dialogs stay references to the window's own objects, which must outlive this one. m_context is
// the last field to be set, so the handlers can be used only once it is there.
ImportActions::ImportActions(const TableContext& context, WindowActions& menu)
    : QObject(&context.parent),
      Import(menu.Add(Group::Contacts, QStringLiteral("Importuj kontakty…"),
                      [this] { ImportContacts(); }, {QKeySequence(Qt::CTRL | Qt::Key_O)})),
      OpenTableFile(menu.Add(Group::TableFiles, QStringLiteral("Otwórz tabelę z pliku…"),
                             [this] { OpenTableFromFile(); })),
      m_context(context) {}

void ImportActions::ImportContacts() {
    QWidget* parent = &m_context.parent;
    const QString path = m_context.dialogs.Files().OpenFileName(
        parent, QStringLiteral("Importuj kontakty"), QString::fromUtf8(kImportFilter));
    if (path.isEmpty()) {
        return;
    }
    // Stands outside the try because the preview takes it over once the reading is done.
    contacts::ImportSource source;
    try {
        // Its scope is the try block: it is destroyed before a catch opens a box and before the
        // preview is shown, so it does not stay on screen beside them.
        ImportProgress progress(parent, QFileInfo(path).fileName());
        source = contacts::ReadImportFile(
            path.toStdString(),
            [&progress](size_t done, size_t total) { return progress.Tell(done, total); });
    } catch (const contacts::ImportCancelled&) {
        return;  // the user's own "Anuluj": nothing to say
    } catch (const contacts::ImportError& error) {
        // The reason is the reader's; the box names the file as well.
        m_context.boxes.ShowActionError(
            QStringLiteral("Nie można zaimportować pliku %1\n%2")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(error.what()))
                .toStdString());
        return;
    }
    // No contacts is not a read error, so it gets an information box of its own ahead of the
    // preview.
    if (operations::CheckImportSource(source) == operations::ImportRefusal::NoContacts) {
        m_context.boxes.ShowActionInformation(QStringLiteral("W pliku %1 nie ma żadnego kontaktu.")
                                                  .arg(QDir::toNativeSeparators(path))
                                                  .toStdString());
        return;
    }
    phonebook::PhoneBookTable& table = m_context.table;
    // After the move `source` must not be read again; from here the plan comes from the preview.
    ImportPreviewDialog preview(table, std::move(source), path, parent);
    if (m_context.dialogs.RunDialog(preview) != QDialog::Accepted) {
        return;
    }
    // One step that "Cofnij" takes back whole; the grid shows the slots written.
    const contacts::ImportPlan& plan = preview.Plan();
    // The change refers to a plan held by the local `preview`, so the recorder must run it before
    // returning; one that stored it for later would reach into a destroyed dialog.
    m_context.recordTableChange(
        QStringLiteral("Importuj kontakty (%1)").arg(QFileInfo(path).fileName()),
        [&plan, &table] { operations::ApplyImport(plan, table); });
}

// Another table file (a copy, a table from another PC or a USB stick) comes
// into the window as one step that "Cofnij" takes back; the data file is
// written only by the next save, as after any change.
void ImportActions::OpenTableFromFile() {
    const QString path = m_context.dialogs.Files().OpenFileName(
        &m_context.parent, QStringLiteral("Otwórz tabelę z pliku"),
        QStringLiteral("Tabela (*.dat);;Wszystkie pliki (*)"));
    if (path.isEmpty()) {
        return;
    }
    // The file goes into a separate table first, so a failed read ends here with the window's
    // table unwritten and no undo step.
    phonebook::PhoneBookTable loaded;
    try {
        loaded = operations::ReadTableFile(path.toStdString());
    } catch (const storage::InOutError& error) {
        m_context.boxes.ShowActionError(QStringLiteral("Nie udało się odczytać pliku %1:\n%2.")
                                            .arg(QDir::toNativeSeparators(path),
                                                 QString::fromStdString(storage::ReasonText(error)))
                                            .toStdString());
        return;
    }
    // Set inside the recorded change, which therefore has to run before the test below. A count of
    // 0 brings a box, since the grid then shows no difference.
    int changed = 0;
    phonebook::PhoneBookTable& table = m_context.table;
    m_context.recordTableChange(
        QStringLiteral("Otwórz tabelę z pliku %1").arg(QFileInfo(path).fileName()),
        [&changed, &loaded, &table] { changed = storage::LoadTableInto(loaded, table); });
    if (changed == 0) {
        m_context.boxes.ShowActionInformation("Tabela nie różni się od tabeli z wybranego pliku.");
    }
}

}  // namespace app
