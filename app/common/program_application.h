// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QSettings>
#include <memory>
#include <QStringList>

class QTranslator;

namespace app {

class MessageBoxes;

// The program's settings (the other port's name): the registry on Windows;
// elsewhere the file programator/programator.conf in $XDG_CONFIG_HOME
// (~/.config), as SettingsFile opens it.
std::unique_ptr<QSettings> OpenProgramSettings();

// The settings in the file `fileName`, or none where the name holds
// anything but a plain file or nothing yet: a pipe would hold the start up
// for as long as nobody writes into it, a device may never end, and a link
// would have the settings written over the file it leads to. QSettings
// writes the file through QSaveFile, a new file put in the name's place.
std::unique_ptr<QSettings> SettingsFile(const QString& fileName);

// The application object. Every handler of the window catches its own
// exceptions; should one still come through from Qt's event delivery, it is
// shown in the exception box here instead of ending the program.
class ProgramApplication : public QApplication {
public:
    ProgramApplication(int& argc, char** argv);

    void SetMessageBoxes(MessageBoxes* boxes) { m_boxes = boxes; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageBoxes* m_boxes = nullptr;
};

// The folders where Qt's Polish catalogue (qtbase_pl.qm) is looked for, in
// this order: "translations" beside the program (where the Windows package
// has it) and Qt's own translations folder (where Debian's
// qt6-translations-l10n puts it).
QStringList QtTranslationFolders();

// Qt's own texts (the file and print dialogs, the edit boxes' menu, the
// names of keys, "Show Details...") in Polish whatever the system's
// language, since the program's own texts are Polish in every language:
// installs the first qtbase_pl.qm of `folders` into `application`, which
// owns it. Returns it, or nullptr where no folder has one; then Qt's texts
// stay as they are and nothing else changes.
QTranslator* InstallQtTranslations(QCoreApplication& application,
                                   const QStringList& folders = QtTranslationFolders());

}  // namespace app
