// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's Polish catalogue: where it is looked for, which one is taken, and
// that without one nothing changes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/common/program_application.h"
#include "support/temporary_directory.h"

namespace {

using namespace app;

QString QtCatalogue() {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_pl.qm"));
}

QString UpKey() {
    return QKeySequence(Qt::CTRL | Qt::Key_Up).toString(QKeySequence::NativeText);
}

// The first folder that has the catalogue gives it; folders without it are
// passed over, and with none of them nothing is installed and Qt's texts stay
// English.
TEST(QtTranslationsTest, TheFirstFolderWithTheCatalogueGivesIt) {
    if (!QFile::exists(QtCatalogue())) {
        GTEST_SKIP() << "no qtbase_pl.qm here (Debian: qt6-translations-l10n)";
    }
    const TemporaryDirectory folder;
    const QString empty = QString::fromStdString(folder.File("empty"));
    const QString beside = QString::fromStdString(folder.File("translations"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(beside));
    ASSERT_TRUE(QFile::copy(QtCatalogue(), beside + QStringLiteral("/qtbase_pl.qm")));
    const QString missing = QString::fromStdString(folder.File("missing"));
    const QString english = UpKey();
    ASSERT_EQ(english, QStringLiteral("Ctrl+Up"));

    const struct {
        QStringList folders;
        QString taken;  // the catalogue's folder, or empty for none
    } cases[] = {
        {{beside, QFileInfo(QtCatalogue()).path()}, beside},
        {{missing, empty, beside}, beside},
        {{missing, empty}, QString()},
        {{}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders.join(QStringLiteral(", ")).toStdString());
        QTranslator* translator = InstallQtTranslations(*QCoreApplication::instance(), c.folders);
        if (c.taken.isEmpty()) {
            EXPECT_EQ(translator, nullptr);
            EXPECT_EQ(UpKey(), english);
            continue;
        }
        ASSERT_NE(translator, nullptr);
        EXPECT_EQ(QFileInfo(translator->filePath()).path(), c.taken);
        // The key names come out as Qt translates them.
        EXPECT_NE(UpKey(), english);
        EXPECT_TRUE(UpKey().startsWith(QStringLiteral("Ctrl+"))) << UpKey().toStdString();
        QCoreApplication::removeTranslator(translator);
        delete translator;
        EXPECT_EQ(UpKey(), english);
    }
}

}  // namespace
