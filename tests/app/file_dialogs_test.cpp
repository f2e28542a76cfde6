// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog that the exports and the PDF go through, driven as a user
// types into it: the file it asks about is the file that will be written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "app/common/file_dialogs.h"
#include "support/temporary_directory.h"

namespace {

struct Answer {
    QString result;
    bool askedToReplace = false;
};

// Types `typed` into the save dialog (nothing for a null text) and accepts it; a question about
// replacing a file is answered No, and the dialog is then cancelled.
Answer TypeIntoSaveDialog(const QString& folder, const QString& typed) {
    Answer answer;
    bool typedIn = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answer.askedToReplace = true;
            box->button(QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (answer.askedToReplace) {
                dialog->reject();
            } else if (!typedIn) {
                typedIn = true;
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                if (!typed.isNull()) {
                    name->setText(typed);
                }
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start();
    app::QtFileDialogs dialogs;
    answer.result = dialogs.SaveFileName(nullptr, QStringLiteral("Eksportuj do CSV"),
                                         folder + QStringLiteral("/kontakty.csv"),
                                         QStringLiteral("CSV (*.csv)"));
    return answer;
}

TEST(QtFileDialogsTest, ANameTypedWithoutItsSuffixIsAskedAboutAsTheFileThatWillBeWritten) {
    TemporaryDirectory folder;
    const QString path = QString::fromStdString(folder.path());
    WriteFileBytes(folder.File("lista.csv"), "stara lista");

    // "lista" is written as lista.csv, which is there: the dialog asks.
    const Answer existing = TypeIntoSaveDialog(path, QStringLiteral("lista"));
    EXPECT_TRUE(existing.askedToReplace);
    EXPECT_TRUE(existing.result.isEmpty()) << existing.result.toStdString();
    EXPECT_EQ(ReadFileBytes(folder.File("lista.csv")), "stara lista");

    // A new name gets the suffix and no question.
    const Answer fresh = TypeIntoSaveDialog(path, QStringLiteral("nowa"));
    EXPECT_FALSE(fresh.askedToReplace);
    EXPECT_EQ(QDir::cleanPath(fresh.result), QDir::cleanPath(path + QStringLiteral("/nowa.csv")));

    // The name offered is the one taken when nothing is typed.
    const Answer offered = TypeIntoSaveDialog(path, QString());
    EXPECT_FALSE(offered.askedToReplace);
    EXPECT_EQ(QDir::cleanPath(offered.result),
              QDir::cleanPath(path + QStringLiteral("/kontakty.csv")));
}

}  // namespace
