// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/program_application.h"

#include <QStandardPaths>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/common/message_boxes.h"
#include "app/common/run_handler.h"
#include "storage/file_identity.h"

namespace app {

// Provides the settings store, guarded event delivery and Qt's Polish texts. Outside Windows,
// OpenProgramSettings goes through SettingsFile, which can return null, so callers must test the
// pointer. ProgramApplication::notify guards handlers only once SetMessageBoxes has supplied the
// boxes.
std::unique_ptr<QSettings> OpenProgramSettings() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("programator"),
                                       QStringLiteral("programator"));
#else
    return SettingsFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/programator/programator.conf"));
#endif
}

std::unique_ptr<QSettings> SettingsFile(const QString& fileName) {
    if (!storage::IsPlainFileOrAbsent(fileName.toStdString())) {
        return nullptr;
    }
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    // Until the boxes are set, an exception passes through as in a plain QApplication.
    if (m_boxes == nullptr) {
        return QApplication::notify(receiver, event);
    }
    // When a handler throws, result stays false and the event is reported as unhandled. RunHandler
    // is noexcept, so an exception thrown by the box itself would end the program.
    RunHandler(*m_boxes, [&] { result = QApplication::notify(receiver, event); });
    return result;
}

QStringList QtTranslationFolders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QTranslator* InstallQtTranslations(QCoreApplication& application, const QStringList& folders) {
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(&application);
        // The order matters, as installTranslator refuses a translator with nothing loaded. Either
        // failure moves on to the next folder.
        if (translator->load(QStringLiteral("qtbase_pl"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return translator;
        }
        delete translator;
    }
    return nullptr;
}

}  // namespace app
