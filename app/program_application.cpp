// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_application.h"

#include <QStandardPaths>

#include "app/exception_box.h"
#include "app/message_boxes.h"
#include "storage/file_identity.h"

namespace app {

// Opens the program's settings and keeps exceptions from leaving Qt's event delivery. Outside
// Windows the settings are an INI file opened through SettingsFile, which gives null when the path
// fails its check, so a caller has to test the pointer.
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
    // Until SetMessageBoxes has been called there is nothing to show an exception with, so events
    // go through unguarded.
    if (m_boxes == nullptr) {
        return QApplication::notify(receiver, event);
    }
    // A throwing handler skips the assignment, so its event is reported as not handled.
    RunHandler(*m_boxes, [&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace app
