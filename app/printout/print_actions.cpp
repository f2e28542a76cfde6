// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/printout/print_actions.h"

#include <QAction>
#include <QPrinter>
#include <QWidget>

#include "app/common/message_boxes.h"
#include "app/contacts/export_actions.h"
#include "app/menu/window_actions.h"
#include "app/printout/printout_layout.h"
#include "app/printout/printout_painter.h"

namespace app {

using Group = WindowActions::Group;

// Puts the table on paper or into a PDF: both handlers take the table, the clock's time and the
// state of PrintIndex at the moment they run, and build their pages through PrintoutOf and
// LayOutPrintout. PrintIndex needs no handler of its own, since its check mark is read at that
// point.
PrintActions::PrintActions(const TableContext& context, WindowActions& menu)
    : QObject(&context.parent),
      Print(menu.Add(Group::Print, QStringLiteral("Drukuj…"), [this] { PrintTable(); },
                     {QKeySequence(Qt::CTRL | Qt::Key_P)})),
      SavePdf(
          menu.Add(Group::Print, QStringLiteral("Zapisz jako PDF…"), [this] { SaveTableAsPdf(); })),
      PrintIndex(menu.Add(Group::Print, QStringLiteral("Wydruk ze spisem alfabetycznym"), [] {})),
      m_context(context),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    PrintIndex->setCheckable(true);
}

void PrintActions::PrintTable() {
    // Laid out once, before the dialog opens, so each time the callback paints it paints the same
    // pages with the same date. The callback holds them by reference, so it must not be kept
    // beyond this method.
    const std::vector<PrintoutPage> pages =
        LayOutPrintout(PrintoutOf(m_context.table, m_clock(), PrintIndex->isChecked()));
    const bool shown = m_context.dialogs.Files().PrintWithPreview(
        &m_context.parent, [&pages](QPrinter& printer) { PaintPrintout(printer, pages); });
    if (!shown) {
        m_context.boxes.ShowActionInformation(
            "Nie znaleziono żadnej drukarki.\n"
            "Listę można zapisać jako dokument PDF poleceniem \"Zapisz jako PDF…\".");
    }
}

void PrintActions::SaveTableAsPdf() {
    const QString path =
        AskSaveName(m_context, QStringLiteral("Zapisz jako PDF"), QStringLiteral("kontakty.pdf"),
                    QStringLiteral("Dokument PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) {
        return;
    }
    const QByteArray pdf = PrintoutPdf(
        LayOutPrintout(PrintoutOf(m_context.table, m_clock(), PrintIndex->isChecked())));
    // Empty bytes count as a failure and end the action before WriteExport gets the path.
    if (pdf.isEmpty()) {
        m_context.boxes.ShowActionError("Nie udało się utworzyć dokumentu PDF.");
        return;
    }
    WriteExport(m_context, path, pdf.toStdString());
}

}  // namespace app
