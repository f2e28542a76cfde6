// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/file_dialogs.h"

#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include "app/printout/printout_painter.h"

namespace app {

QString QtFileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString QtFileDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                    const QString& filter) {
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets the filter's first one in the
    // dialog itself, so that the question whether to replace a file is about
    // the file that will be written ("lista" is lista.csv).
    const QRegularExpressionMatch suffix =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    if (suffix.hasMatch()) {
        dialog.setDefaultSuffix(suffix.captured(1));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

bool QtFileDialogs::PrintWithPreview(QWidget* parent, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    // Where the system has no printer at all (Windows without one installed)
    // Qt's preview would not come up.
    if (!printer.isValid()) {
        return false;
    }
    PreparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&paint](QPrinter* target) { paint(*target); });
    dialog.exec();
    return true;
}

}  // namespace app
