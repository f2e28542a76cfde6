// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/file_dialogs.h"

#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/printout_painter.h"

namespace app {

QString QtFileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString QtFileDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

// Returns false only when there is no usable printer, so the caller can tell the user. True means
// the preview was shown, even if it was closed without printing.
bool QtFileDialogs::PrintWithPreview(QWidget* parent, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    // Where the system has no printer at all (Windows without one installed)
    // Qt's preview would not come up.
    if (!printer.isValid()) {
        return false;
    }
    // Done before the dialog takes the printer, so the first preview is already laid out with
    // these settings.
    PreparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku"));
    // The preview may ask for the pages more than once, so `paint` has to be repeatable. Capturing
    // it by reference is enough, as exec() returns only after the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    dialog.exec();
    return true;
}

}  // namespace app
