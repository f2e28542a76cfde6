// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace app {

class MessageBoxes;

// The users' manual, as HTML, where it is shipped with the program: the
// folder "podrecznik" beside the program (Windows, and the build folder) or
// the installed documentation folder share/doc/programator/podrecznik
// (Linux). The places in the order they are looked at.
QStringList ManualPlaces(const QString& programFolder);
// The manual's first page in the first place that holds it; empty where
// none does.
QString FindManual(const QString& programFolder);

// F1 and "Pomoc": opens the manual in the system's browser. Where the
// manual is missing or no browser takes it, a box says where it is (or
// should be). The opener is the seam to the desktop: the program's hands the
// URL to QDesktopServices::openUrl, a test's records it.
class HelpManual {
public:
    using Opener = std::function<bool(const QUrl&)>;

    HelpManual(MessageBoxes& boxes, QString programFolder);

    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    void Open();

private:
    MessageBoxes& m_boxes;
    QString m_programFolder;
    Opener m_opener;
};

}  // namespace app
