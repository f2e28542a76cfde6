// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/help_manual.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "app/common/message_boxes.h"

namespace app {

namespace {

// Finds the manual's first page on disk and passes it to an opener. HelpManual::Open asks
// FindManual, which tries the folders of ManualPlaces in order and takes the first hit. An empty
// result, or an opener that returns false, ends in an information box naming the path. The disk is
// searched on every call, so a manual added while the program runs is found next time.
constexpr char kManualFolder[] = "podrecznik";
constexpr char kFirstPage[] = "index.html";

}  // namespace

QStringList ManualPlaces(const QString& programFolder) {
    const QDir folder(programFolder);
    // cleanPath folds the ".." away as text: "/usr/bin" gives "/usr/bin/podrecznik" and
    // "/usr/share/doc/programator/podrecznik".
    return {QDir::cleanPath(folder.filePath(QString::fromLatin1(kManualFolder))),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/doc/programator/") +
                                            QString::fromLatin1(kManualFolder)))};
}

QString FindManual(const QString& programFolder) {
    for (const QString& place : ManualPlaces(programFolder)) {
        const QFileInfo page(QDir(place).filePath(QString::fromLatin1(kFirstPage)));
        if (page.isFile()) {
            return page.absoluteFilePath();
        }
    }
    return {};
}

// The boxes are kept by reference and must outlive this object.
HelpManual::HelpManual(MessageBoxes& boxes, QString programFolder)
    : m_boxes(boxes),
      m_programFolder(std::move(programFolder)),
      m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

void HelpManual::Open() {
    const QString page = FindManual(m_programFolder);
    if (page.isEmpty()) {
        // First and last cover the whole list only while ManualPlaces returns two folders; a third
        // between them would be searched but not named here.
        const QString first = QDir(ManualPlaces(m_programFolder).constFirst())
                                  .filePath(QString::fromLatin1(kFirstPage));
        const QString last = QDir(ManualPlaces(m_programFolder).constLast())
                                 .filePath(QString::fromLatin1(kFirstPage));
        m_boxes.ShowActionInformation(
            "Nie znaleziono podręcznika programu. Instalowany razem z programem, jest w "
            "pliku:\n" +
            QDir::toNativeSeparators(first).toStdString() + "\nalbo\n" +
            QDir::toNativeSeparators(last).toStdString());
        return;
    }
    // fromLocalFile encodes characters such as "#", which in a plain URL would start a fragment.
    if (!m_opener(QUrl::fromLocalFile(page))) {
        m_boxes.ShowActionInformation(
            "Nie udało się otworzyć podręcznika w przeglądarce. Podręcznik jest w pliku:\n" +
            QDir::toNativeSeparators(page).toStdString());
    }
}

}  // namespace app
