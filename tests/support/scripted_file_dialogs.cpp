// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_file_dialogs.h"

#include <QPrinter>

#include "app/printout/printout_painter.h"

namespace {

// Takes the front answer off the queue, so answers are used up in the order the test queued them;
// an empty queue gives a null string.
QString Next(std::deque<QString>& answers) {
    if (answers.empty()) {
        return QString();
    }
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

QString ScriptedFileDialogs::OpenFileName(QWidget*, const QString& title, const QString& filter) {
    // Recorded before the answer is taken, so a dialog that ends up cancelled is listed too.
    shown.push_back({title, filter, QString()});
    return Next(openAnswers);
}

QString ScriptedFileDialogs::SaveFileName(QWidget*, const QString& title, const QString& suggested,
                                          const QString& filter) {
    shown.push_back({title, filter, suggested});
    return Next(saveAnswers);
}

bool ScriptedFileDialogs::PrintWithPreview(QWidget*, const std::function<void(QPrinter&)>& paint) {
    if (!havePrinter) {
        return false;
    }
    ++printDialogs;
    // With no PDF path the dialog counts as shown and reports success, but paint is never called.
    if (printedPdf.empty()) {
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    app::PreparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printedPdf));
    paint(printer);
    return true;
}
