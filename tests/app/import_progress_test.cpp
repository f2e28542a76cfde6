// SPDX-License-Identifier: GPL-3.0-or-later
// The box that follows the reading of a large contacts file: it shows only
// for a reading that lasts, and its "Anuluj" stops the reading.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <string>

#include "app/contacts/import_progress.h"
#include "contacts/import_source.h"
#include "support/temporary_directory.h"

namespace {

using app::ImportProgress;

std::string ManyCards(int count) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        file += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan Kowalski " + std::to_string(i) +
                "\r\nTEL:600" + std::to_string(100000 + i) + "\r\nEND:VCARD\r\n";
    }
    return file;
}

TEST(ImportProgressTest, ALongReadingShowsTheBoxAndItsCancelStopsTheReading) {
    TemporaryDirectory folder;
    const std::string path = folder.File("kontakty.vcf");
    WriteFileBytes(path, ManyCards(20000));  // 1.4 MB
    QWidget window;
    ImportProgress progress(&window, QStringLiteral("<b>kontakty</b>.vcf"), 0);
    EXPECT_EQ(progress.Box().findChild<QLabel*>()->text(),
              QString::fromUtf8("Odczytywanie pliku <b>kontakty</b>.vcf…"));
    EXPECT_EQ(progress.Box().findChild<QLabel*>()->textFormat(), Qt::PlainText);
    // "Anuluj" pressed once the box is up; the box takes its events while the
    // reading tells it how far it came.
    bool shown = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (progress.Box().isVisible()) {
            shown = true;
            press.stop();
            progress.Box().findChild<QPushButton*>()->click();
        }
    });
    press.start(0);
    std::size_t told = 0;
    EXPECT_THROW(contacts::ReadImportFile(path,
                                          [&](std::size_t done, std::size_t total) {
                                              ++told;
                                              return progress.Tell(done, total);
                                          }),
                 contacts::ImportCancelled);
    EXPECT_TRUE(shown);
    EXPECT_EQ(progress.Box().findChild<QPushButton*>()->text(), QStringLiteral("Anuluj"));
    EXPECT_GT(told, 1u);
    EXPECT_FALSE(progress.Tell(1, 2));  // and it stays cancelled
}

TEST(ImportProgressTest, AShortReadingShowsNoBox) {
    TemporaryDirectory folder;
    const std::string path = folder.File("kontakty.vcf");
    WriteFileBytes(path, ManyCards(3000));
    QWidget window;
    ImportProgress progress(&window, QStringLiteral("kontakty.vcf"), 60 * 1000);
    const contacts::ImportSource source = contacts::ReadImportFile(
        path, [&](std::size_t done, std::size_t total) { return progress.Tell(done, total); });
    EXPECT_EQ(source.rows.size(), 3000u);
    EXPECT_FALSE(progress.Box().isVisible());
}

}  // namespace
