// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <deque>
#include <string>
#include <vector>

#include "app/common/file_dialogs.h"

// File dialogs that answer from a script instead of asking: each open or
// save dialog takes the next path of its queue (the empty text, as when the
// user cancels, once the queue is empty). The print dialog prints at once
// into a PDF file at `printedPdf`, unless there is no printer. Every dialog shown is recorded by
// its title.
class ScriptedFileDialogs : public app::FileDialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& suggested,
                         const QString& filter) override;
    bool PrintWithPreview(QWidget* parent, const std::function<void(QPrinter&)>& paint) override;

    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::string printedPdf;
    // False: the system has no printer.
    bool havePrinter = true;

    struct Shown {
        QString title;
        QString filter;
        QString suggested;
    };
    std::vector<Shown> shown;
    int printDialogs = 0;
};
