// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace app {

// The dialogs in which the user picks a file to read or to write, and the
// printer: the program shows Qt's own, the tests hand in their answers.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The file to read, or the empty text when the user cancelled. `filter`
    // as QFileDialog takes it ("Kontakty (*.vcf *.csv)").
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    // The file to write, `suggested` offered first; empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                 const QString& filter) = 0;
    // The print dialog with its preview, whose pages `paint` draws onto the
    // printer as often as the preview needs them; the user prints from it or
    // leaves it. False, and nothing shown, when the system has no printer.
    virtual bool PrintWithPreview(QWidget* parent, const std::function<void(QPrinter&)>& paint) = 0;
};

class QtFileDialogs : public FileDialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                         const QString& filter) override;
    bool PrintWithPreview(QWidget* parent, const std::function<void(QPrinter&)>& paint) override;
};

}  // namespace app
