// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contacts_actions.h"

#include <QAction>
#include <QDir>
#include <QPrinter>

#include "app/exception_box.h"
#include "app/form1.h"
#include "app/printout_layout.h"
#include "app/printout_painter.h"
#include "phonebook/message_boxes.h"
#include "storage/file_replace.h"
#include "storage/in_out_error.h"

namespace app {

namespace {

// Offers the contact table for printing and as a PDF file. A triggered action passes through the
// lambda made in Connect(), which drops it while the form's input is blocked and otherwise runs
// the handler under RunHandler(). Both handlers lay out the table as it is at that moment, with or
// without the index; one paints the pages on a printer, the other turns them into bytes for
// WriteFile().
const char kPdfFilter[] = "Dokument PDF (*.pdf)";

std::string FileName(const QString& path) {
    return path.toStdString();
}

}  // namespace

ContactsActions::ContactsActions(TForm1& form, phonebook::MessageBoxes& boxes)
    : QObject(&form),
      Print(MakeAction("Drukuj…")),
      SavePdf(MakeAction("Zapisz jako PDF…")),
      PrintIndex(MakeAction("Wydruk ze spisem alfabetycznym")),
      m_form(form),
      m_boxes(boxes) {
    Print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PrintIndex->setCheckable(true);
    // PrintIndex gets no handler: its tick is only read when a printout is made.
    Connect(Print, &ContactsActions::PrintTable);
    Connect(SavePdf, &ContactsActions::SaveTableAsPdf);
    // Added to the form itself, the actions' window shortcuts work without the menu being open.
    for (QAction* action : MenuActions()) {
        if (action != nullptr) {
            form.addAction(action);
        }
    }
}

ContactsActions::~ContactsActions() = default;

QAction* ContactsActions::MakeAction(const char* text) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

void ContactsActions::Connect(QAction* action, void (ContactsActions::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] {
        // A programming run sends the table: nothing changes it, or stands
        // in its way, meanwhile.
        if (m_form.InputBlocked()) {
            return;
        }
        RunHandler(m_boxes, [this, handler] { (this->*handler)(); });
    });
}

QList<QAction*> ContactsActions::MenuActions() const {
    return {Print, SavePdf, PrintIndex};
}

void ContactsActions::PrintTable() {
    const std::vector<PrintoutPage> pages =
        LayOutPrintout(PrintoutOf(m_form.Table(), m_clock(), PrintIndex->isChecked()));
    // The painter holds the pages by reference, so it may be called only until this function
    // returns.
    m_dialogs->PrintWithPreview(&m_form,
                                [&pages](QPrinter& printer) { PaintPrintout(printer, pages); });
}

void ContactsActions::SaveTableAsPdf() {
    const QString path =
        m_dialogs->SaveFileName(&m_form, QStringLiteral("Zapisz jako PDF"),
                                QStringLiteral("kontakty.pdf"), QString::fromUtf8(kPdfFilter));
    // No path means that no file was chosen, so it ends without a message.
    if (path.isEmpty()) {
        return;
    }
    const QByteArray pdf =
        PrintoutPdf(LayOutPrintout(PrintoutOf(m_form.Table(), m_clock(), PrintIndex->isChecked())));
    if (pdf.isEmpty()) {
        m_boxes.ShowError("Nie udało się utworzyć dokumentu PDF.");
        return;
    }
    WriteFile(path, pdf.toStdString());
}

// Only an InOutError is reported here, with the path and its reason; other exceptions pass on to
// the caller.
void ContactsActions::WriteFile(const QString& path, const std::string& bytes) {
    try {
        storage::ReplaceFileContent(FileName(path), bytes);
    } catch (const storage::InOutError& error) {
        m_boxes.ShowError(
            QStringLiteral("Nie udało się zapisać pliku %1\n(%2).")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(error.what()))
                .toStdString());
    }
}

}  // namespace app
