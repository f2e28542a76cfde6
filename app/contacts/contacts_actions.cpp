// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contacts/contacts_actions.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPrinter>

#include "app/common/message_boxes.h"
#include "app/contacts/import_preview_dialog.h"
#include "app/contacts/import_progress.h"
#include "app/copies/restore_copy_dialog.h"
#include "app/menu/window_actions.h"
#include "app/printout/printout_layout.h"
#include "app/printout/printout_painter.h"
#include "app/window/form1.h"
#include "contacts/export_writers.h"
#include "contacts/import_plan.h"
#include "contacts/import_source.h"
#include "device/programming_run.h"
#include "operations/run_operation.h"
#include "operations/table_export.h"
#include "operations/table_import.h"
#include "operations/table_load.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/export_file.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"
#include "storage/table_copies.h"

namespace app {

namespace {

using Group = WindowActions::Group;

const char kImportFilter[] =
    "Kontakty (*.vcf *.csv *.txt);;vCard (*.vcf);;CSV (*.csv *.txt);;Wszystkie pliki (*)";

// The path as UTF-8 with Qt's '/' kept, for the calls that open or write a file; Shown() is for
// the texts of the boxes.
std::string FileName(const QString& path) {
    return path.toStdString();
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The menu with its submenu of the table files, made before its entries
// go in: the top of the menu has a letter of its own for each entry only so
// far.
WindowActions& WithTableFilesSubmenu(WindowActions& menu) {
    menu.ShowAsSubmenu(Group::TableFiles, QStringLiteral("Pliki tabeli i XLSX"));
    return menu;
}

}  // namespace

// The fields are initialised in the order the header declares them, so that is also the order in
// which the entries join the menu. OpenTableFile has to stay ahead of the other two TableFiles
// entries, because its initialiser makes their submenu. The handlers capture `this` while m_form,
// m_boxes and the rest are still unset, so Add() must not run a handler at once.
ContactsActions::ContactsActions(TForm1& form, WindowActions& menu, MessageBoxes& boxes)
    : QObject(&form),
      Import(menu.Add(Group::Contacts, QStringLiteral("Importuj kontakty…"),
                      [this] { ImportContacts(); }, {QKeySequence(Qt::CTRL | Qt::Key_O)})),
      ExportCsv(menu.Add(Group::Contacts, QStringLiteral("Eksportuj do CSV…"),
                         [this] { ExportToCsv(false); })),
      ExportCsvWithEmpty(menu.Add(Group::Contacts,
                                  QStringLiteral("Eksportuj do CSV z pustymi pozycjami…"),
                                  [this] { ExportToCsv(true); })),
      ExportVCard(menu.Add(Group::Contacts, QStringLiteral("Eksportuj do vCard…"),
                           [this] { ExportToVCard(); })),

      Print(menu.Add(Group::Print, QStringLiteral("Drukuj…"), [this] { PrintTable(); },
                     {QKeySequence(Qt::CTRL | Qt::Key_P)})),
      SavePdf(
          menu.Add(Group::Print, QStringLiteral("Zapisz jako PDF…"), [this] { SaveTableAsPdf(); })),
      PrintIndex(menu.Add(Group::Print, QStringLiteral("Wydruk ze spisem alfabetycznym"), [] {})),
      OpenTableFile(WithTableFilesSubmenu(menu).Add(Group::TableFiles,
                                                    QStringLiteral("Otwórz tabelę z pliku…"),
                                                    [this] { OpenTableFromFile(); })),
      SaveTableFileAs(menu.Add(Group::TableFiles, QStringLiteral("Zapisz tabelę jako…"),
                               [this] { SaveTableToFile(); })),
      ExportXlsx(menu.Add(Group::TableFiles, QStringLiteral("Eksportuj do arkusza (XLSX)…"),
                          [this] { ExportToXlsx(); })),
      KeepCopy(menu.Add(Group::Copies, QStringLiteral("Zachowaj kopię teraz"),
                        [this] { KeepCopyNow(); })),
      RestoreCopy(menu.Add(Group::Copies, QStringLiteral("Przywróć kopię…"),
                           [this] { RestoreFromCopy(); })),
      m_form(form),
      m_boxes(boxes),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }),
      m_clock([] { return QDateTime::currentDateTime(); }),
      m_copies(std::make_unique<storage::TableCopies>()) {
    // The entry is a switch, not a command: its handler is empty, and PrintTable and
    // SaveTableAsPdf read isChecked() when they run.
    PrintIndex->setCheckable(true);
    // The window's closing, which nothing else handles: it still asks
    // nothing, and only keeps a copy.
    form.installEventFilter(this);
}

// Defined here, where storage::TableCopies is a complete type; the header only declares that
// class, and unique_ptr needs its definition to delete it.
ContactsActions::~ContactsActions() = default;

void ContactsActions::SetCopiesRoot(const std::string& root) {
    // Replaces the whole object, so a reference got from Copies() earlier is dangling after this
    // call.
    m_copies = std::make_unique<storage::TableCopies>(root);
}

// An installed filter sees the form's events before the form does, so the copy is made, or the run
// interrupted, before the form handles its own close.
bool ContactsActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_form && event->type() == QEvent::Close) {
        WindowClosing();
    }
    // The base gives false, so the close goes on to the form; true would swallow it and the window
    // would stay open.
    return QObject::eventFilter(watched, event);
}

// --- Import -------------------------------------------------------------------

void ContactsActions::ImportContacts() {
    const QString path = m_dialogs->OpenFileName(&m_form, QStringLiteral("Importuj kontakty"),
                                                 QString::fromUtf8(kImportFilter));
    if (path.isEmpty()) {
        return;
    }
    contacts::ImportSource source;
    try {
        // Lives for the try block alone: leaving it, normally or by an exception, destroys the
        // progress before an error box or the preview opens.
        ImportProgress progress(&m_form, QFileInfo(path).fileName());
        // Tell()'s answer goes back to the reader at each report, and a read that the user stopped
        // arrives below as ImportCancelled, with `source` still empty.
        source = contacts::ReadImportFile(FileName(path), [&progress](size_t done, size_t total) {
            return progress.Tell(done, total);
        });
    } catch (const contacts::ImportCancelled&) {
        return;  // the user's own "Anuluj": nothing to say
    } catch (const contacts::ImportError& error) {
        // The reason is the reader's; the box names the file as well.
        m_boxes.ShowActionError(QStringLiteral("Nie można zaimportować pliku %1\n%2")
                                    .arg(Shown(path), QString::fromStdString(error.what()))
                                    .toStdString());
        return;
    }
    // A file can be read without an error and still hold no contact; that gets an information box,
    // and the preview does not open.
    if (operations::CheckImportSource(source) == operations::ImportRefusal::NoContacts) {
        m_boxes.ShowActionInformation(
            QStringLiteral("W pliku %1 nie ma żadnego kontaktu.").arg(Shown(path)).toStdString());
        return;
    }
    phonebook::PhoneBookTable& table = m_form.Table();
    ImportPreviewDialog preview(table, std::move(source), path, &m_form);
    if (m_runDialog(preview) != QDialog::Accepted) {
        return;
    }
    // One step that "Cofnij" takes back whole; the grid shows the slots written.
    const contacts::ImportPlan& plan = preview.Plan();
    // `plan` refers into `preview`, a local of this function, so RecordTableChange has to run the
    // change before it returns. A change kept for later would read a destroyed dialog.
    m_form.RecordTableChange(
        QStringLiteral("Importuj kontakty (%1)").arg(QFileInfo(path).fileName()),
        [&plan, &table] { operations::ApplyImport(plan, table); });
}

// --- Export -------------------------------------------------------------------

QString ContactsActions::AskSaveName(const QString& title, const QString& suggested,
                                     const QString& filter, const QString& suffix) {
    // A name without a suffix gets one: "kontakty" with "csv" becomes "kontakty.csv", while
    // "kontakty.txt" stays as typed.
    QString path = m_dialogs->SaveFileName(&m_form, title, suggested, filter);
    // The test for an empty path comes first: a cancelled dialog would otherwise turn into ".csv",
    // and the callers, which take an empty name as a cancel, would go on to write.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    return path;
}

// The common end of the exports and the PDF. Both failures end in a box here and nothing is
// returned, so a caller cannot tell whether the file was written. An exception of another type
// goes on to the caller.
void ContactsActions::WriteExport(const QString& path, const std::string& content) {
    try {
        operations::WriteExport(FileName(path), content, storage::DataFileName);
    } catch (const storage::ExportRefused& refused) {
        // Nothing was written: the box says why the name is no place for it.
        m_boxes.ShowActionError(QStringLiteral("Nie zapisano pliku %1.\n%2")
                                    .arg(Shown(path), QString::fromStdString(refused.what()))
                                    .toStdString());
    } catch (const storage::InOutError& error) {
        // arg() with two arguments fills both places in one pass, so a "%2" inside a file's name
        // stays text; two chained calls would put the reason there.
        m_boxes.ShowActionError(
            QStringLiteral("Nie udało się zapisać pliku %1:\n%2.")
                .arg(Shown(path), QString::fromStdString(storage::ReasonText(error)))
                .toStdString());
    }
}

void ContactsActions::ExportToCsv(bool withEmptySlots) {
    const QString path =
        AskSaveName(QStringLiteral("Eksportuj do CSV"), QStringLiteral("kontakty.csv"),
                    QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty()) {
        return;
    }
    WriteExport(path, operations::ExportContent(m_form.Table(), operations::ExportFormat::Csv,
                                                withEmptySlots));
}

// A spreadsheet opening a CSV takes "0800123456" for a number and drops its
// zero, and may take a description for a formula; the cells of a workbook
// say that they are texts.
void ContactsActions::ExportToXlsx() {
    const QString path =
        AskSaveName(QStringLiteral("Eksportuj do arkusza"), QStringLiteral("kontakty.xlsx"),
                    QStringLiteral("Skoroszyt (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty()) {
        return;
    }
    // Only the CSV exports say whether empty slots are written; here that is left to
    // ExportContent.
    WriteExport(path, operations::ExportContent(m_form.Table(), operations::ExportFormat::Xlsx));
}

// Another table file (a copy, a table from another PC or a USB stick) comes
// into the window as one step that "Cofnij" takes back; the data file is
// written only by the next save, as after any change.
void ContactsActions::OpenTableFromFile() {
    const QString path =
        m_dialogs->OpenFileName(&m_form, QStringLiteral("Otwórz tabelę z pliku"),
                                QStringLiteral("Tabela (*.dat);;Wszystkie pliki (*)"));
    if (path.isEmpty()) {
        return;
    }
    // Read into a table of its own first: a file that fails to read leaves the window's table as
    // it was and adds no step to undo.
    phonebook::PhoneBookTable loaded;
    try {
        loaded = operations::ReadTableFile(FileName(path));
    } catch (const storage::InOutError& error) {
        m_boxes.ShowActionError(
            QStringLiteral("Nie udało się odczytać pliku %1:\n%2.")
                .arg(Shown(path), QString::fromStdString(storage::ReasonText(error)))
                .toStdString());
        return;
    }
    // Filled in by the change while RecordTableChange runs, and read afterwards. Zero means that
    // the file brought no difference, which the user is told, as nothing in the grid changes.
    int changed = 0;
    m_form.RecordTableChange(
        QStringLiteral("Otwórz tabelę z pliku %1").arg(QFileInfo(path).fileName()),
        [&changed, &loaded, this] { changed = storage::LoadTableInto(loaded, m_form.Table()); });
    if (changed == 0) {
        m_boxes.ShowActionInformation("Tabela nie różni się od tabeli z wybranego pliku.");
    }
}

// The table written to a file of the user's choice in the data file's
// format; the window goes on loading and saving its own data file.
void ContactsActions::SaveTableToFile() {
    const QString path =
        AskSaveName(QStringLiteral("Zapisz tabelę jako"), QStringLiteral("tabela.dat"),
                    QStringLiteral("Tabela (*.dat)"), QStringLiteral("dat"));
    if (path.isEmpty()) {
        return;
    }
    WriteExport(path,
                operations::ExportContent(m_form.Table(), operations::ExportFormat::TableFile));
}

void ContactsActions::ExportToVCard() {
    const QString path =
        AskSaveName(QStringLiteral("Eksportuj do vCard"), QStringLiteral("kontakty.vcf"),
                    QStringLiteral("vCard (*.vcf)"), QStringLiteral("vcf"));
    if (path.isEmpty()) {
        return;
    }
    WriteExport(path, operations::ExportContent(m_form.Table(), operations::ExportFormat::VCard));
}

// --- Print and PDF --------------------------------------------------------------

void ContactsActions::PrintTable() {
    // Laid out once, before the preview, with one reading of the table, the clock and the index
    // switch. However often the painter is called, it paints these same pages.
    const std::vector<PrintoutPage> pages =
        LayOutPrintout(PrintoutOf(m_form.Table(), m_clock(), PrintIndex->isChecked()));
    // The painter holds `pages` by reference, so PrintWithPreview must be done with it when it
    // returns. False is taken to mean that no printer was found.
    const bool shown = m_dialogs->PrintWithPreview(
        &m_form, [&pages](QPrinter& printer) { PaintPrintout(printer, pages); });
    if (!shown) {
        m_boxes.ShowActionInformation(
            "Nie znaleziono żadnej drukarki.\n"
            "Listę można zapisać jako dokument PDF poleceniem \"Zapisz jako PDF…\".");
    }
}

void ContactsActions::SaveTableAsPdf() {
    const QString path =
        AskSaveName(QStringLiteral("Zapisz jako PDF"), QStringLiteral("kontakty.pdf"),
                    QStringLiteral("Dokument PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) {
        return;
    }
    // Made whole in memory once the name is known; an empty array is the sign of failure, and
    // stopping on it keeps an empty file from being written.
    const QByteArray pdf =
        PrintoutPdf(LayOutPrintout(PrintoutOf(m_form.Table(), m_clock(), PrintIndex->isChecked())));
    if (pdf.isEmpty()) {
        m_boxes.ShowActionError("Nie udało się utworzyć dokumentu PDF.");
        return;
    }
    WriteExport(path, pdf.toStdString());
}

// --- Copies of the data file -----------------------------------------------------

void ContactsActions::RestoreFromCopy() {
    std::vector<storage::TableCopy> copies = m_copies->List();
    if (copies.empty()) {
        m_boxes.ShowActionInformation(
            "Nie ma jeszcze żadnej kopii pliku dane.dat z tego folderu.\n"
            "Kopia powstaje przed każdym zapisem, który zmienia plik, po programowaniu\n"
            "i przy zamknięciu okna z niezapisanymi zmianami, a także na polecenie\n"
            "\"Zachowaj kopię teraz\".");
        return;
    }
    RestoreCopyDialog dialog(std::move(copies), Shown(QDir::currentPath()), m_form.Table(),
                             &m_form);
    if (m_runDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const std::optional<storage::TableCopy> chosen = dialog.Chosen();
    if (!chosen) {
        return;
    }
    int changed = 0;
    // RestoreCopy reads the copy's file inside the recorded change, so the try has to surround
    // RecordTableChange; OpenTableFromFile reads its file before recording. `changed` is looked at
    // only when no exception came.
    try {
        m_form.RecordTableChange(
            QStringLiteral("Przywróć kopię z %1, %2")
                .arg(RestoreCopyDialog::DateText(chosen->time),
                     RestoreCopyDialog::TimeText(chosen->time)),
            [&changed, &chosen, this] { changed = storage::RestoreCopy(*chosen, m_form.Table()); });
    } catch (const storage::InOutError& error) {
        m_boxes.ShowActionError(QStringLiteral("Nie udało się odczytać kopii %1:\n%2.")
                                    .arg(Shown(QString::fromStdString(chosen->path)),
                                         QString::fromStdString(storage::ReasonText(error)))
                                    .toStdString());
        return;
    }
    if (changed == 0) {
        m_boxes.ShowActionInformation("Tabela nie różni się od wybranej kopii.");
    }
}

void ContactsActions::KeepCopyNow() {
    // There are three outcomes: kept, failed with a message, and not kept with no message, where
    // no box appears.
    if (m_copies->KeepNow(m_form.Table())) {
        m_boxes.ShowActionInformation(
            "Zachowano kopię tabeli.\nMożna ją przywrócić poleceniem \"Przywróć kopię…\".");
    } else if (const std::optional<std::string>& failure = m_copies->LastFailureMessage()) {
        m_boxes.ShowActionError(*failure);
    }
}

// Shows no box itself: InOutError passes to the caller, and a copy's failure waits in m_copies for
// TellCopyFailure.
operations::SaveNotes ContactsActions::SaveKeepingCopy(storage::DataFile& file) {
    return operations::SaveDataFile(m_form.Table(), *m_copies, file);
}

void ContactsActions::TellCopyFailure() {
    // The message is taken out, so that a second call after the same save shows no second box.
    if (const std::optional<std::string> failure = m_copies->TakeFailureMessage()) {
        m_boxes.ShowActionError(*failure);
    }
}

void ContactsActions::WindowClosing() {
    // No box: closing asks nothing. A copy that cannot be written here is
    // lost with the window. A run that the close ends keeps its own copy,
    // of what went out.
    if (!m_form.ProgrammingOperation().Interrupt()) {
        m_copies->KeepIfUnsaved(m_form.Table());
    }
}

}  // namespace app
