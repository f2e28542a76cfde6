// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contacts/export_actions.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "app/common/message_boxes.h"
#include "app/menu/window_actions.h"
#include "operations/table_export.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/export_file.h"
#include "storage/in_out_error.h"
#include "storage/system_error.h"

namespace app {

namespace {

using Group = WindowActions::Group;

}  // namespace

// Works from the context alone, without an ExportActions. The suffix is added after the dialog has
// closed: "lista" with "vcf" gives "lista.vcf", and a name that already has a suffix, such as
// "lista.txt", is left alone.
QString AskSaveName(const TableContext& context, const QString& title, const QString& suggested,
                    const QString& filter, const QString& suffix) {
    QString path = context.dialogs.Files().SaveFileName(&context.parent, title, suggested, filter);
    // An empty path has to stay empty, because it tells the callers that the user cancelled;
    // without the first test it would become ".vcf".
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    return path;
}

// Reports its two expected failures itself and returns nothing, so callers have no result to check
// and must add no box of their own for these.
void WriteExport(const TableContext& context, const QString& path, const std::string& content) {
    try {
        // The data file's name goes along so that the operation can refuse to write an export over
        // it.
        operations::WriteExport(path.toStdString(), content, storage::DataFileName);
    } catch (const storage::ExportRefused& refused) {
        // Nothing was written: the box says why the name is no place for it.
        context.boxes.ShowActionError(
            QStringLiteral("Nie zapisano pliku %1.\n%2")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(refused.what()))
                .toStdString());
    } catch (const storage::InOutError& error) {
        context.boxes.ShowActionError(QStringLiteral("Nie udało się zapisać pliku %1:\n%2.")
                                          .arg(QDir::toNativeSeparators(path),
                                               QString::fromStdString(storage::ReasonText(error)))
                                          .toStdString());
    }
}

// The order of the fields in the header decides the order of the calls to Add(). m_context is set
// last, after the handlers that use it are in the menu, so Add() must not run a handler at once.
// The copied context keeps the same references: the table, the boxes, the parent and the dialogs
// must outlive this object, which the parent window owns.
ExportActions::ExportActions(const TableContext& context, WindowActions& menu)
    : QObject(&context.parent),
      ExportCsv(menu.Add(Group::Contacts, QStringLiteral("Eksportuj do CSV…"),
                         [this] { ExportToCsv(false); })),
      ExportCsvWithEmpty(menu.Add(Group::Contacts,
                                  QStringLiteral("Eksportuj do CSV z pustymi pozycjami…"),
                                  [this] { ExportToCsv(true); })),
      ExportVCard(menu.Add(Group::Contacts, QStringLiteral("Eksportuj do vCard…"),
                           [this] { ExportToVCard(); })),
      SaveTableFileAs(menu.Add(Group::TableFiles, QStringLiteral("Zapisz tabelę jako…"),
                               [this] { SaveTableToFile(); })),
      ExportXlsx(menu.Add(Group::TableFiles, QStringLiteral("Eksportuj do arkusza (XLSX)…"),
                          [this] { ExportToXlsx(); })),
      m_context(context) {}

void ExportActions::ExportToCsv(bool withEmptySlots) {
    const QString path =
        AskSaveName(m_context, QStringLiteral("Eksportuj do CSV"), QStringLiteral("kontakty.csv"),
                    QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty()) {
        return;
    }
    // ExportContent builds the whole text before WriteExport is entered, so an exception there
    // leaves the chosen file as it was.
    WriteExport(
        m_context, path,
        operations::ExportContent(m_context.table, operations::ExportFormat::Csv, withEmptySlots));
}

void ExportActions::ExportToVCard() {
    const QString path =
        AskSaveName(m_context, QStringLiteral("Eksportuj do vCard"), QStringLiteral("kontakty.vcf"),
                    QStringLiteral("vCard (*.vcf)"), QStringLiteral("vcf"));
    if (path.isEmpty()) {
        return;
    }
    // Gives ExportContent no word about empty slots, unlike the CSV export.
    WriteExport(m_context, path,
                operations::ExportContent(m_context.table, operations::ExportFormat::VCard));
}

// A spreadsheet opening a CSV takes "0800123456" for a number and drops its
// zero, and may take a description for a formula; the cells of a workbook
// say that they are texts.
void ExportActions::ExportToXlsx() {
    const QString path = AskSaveName(m_context, QStringLiteral("Eksportuj do arkusza"),
                                     QStringLiteral("kontakty.xlsx"),
                                     QStringLiteral("Skoroszyt (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty()) {
        return;
    }
    // The workbook's bytes travel in a std::string, which goes by its length and so can hold zero
    // bytes.
    WriteExport(m_context, path,
                operations::ExportContent(m_context.table, operations::ExportFormat::Xlsx));
}

// The table written to a file of the user's choice in the data file's
// format; the window goes on loading and saving its own data file.
void ExportActions::SaveTableToFile() {
    const QString path =
        AskSaveName(m_context, QStringLiteral("Zapisz tabelę jako"), QStringLiteral("tabela.dat"),
                    QStringLiteral("Tabela (*.dat)"), QStringLiteral("dat"));
    if (path.isEmpty()) {
        return;
    }
    // Choosing the window's own data file here ends in WriteExport's refusal box, so this is no
    // second way to save it.
    WriteExport(m_context, path,
                operations::ExportContent(m_context.table, operations::ExportFormat::TableFile));
}

}  // namespace app
