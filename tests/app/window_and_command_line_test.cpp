// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the command line carry out the same table operations: the
// same import gives the same data file, the same export the same bytes,
// and a file that holds no table is refused by both for the same reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "app/common/table_context.h"
#include "app/contacts/export_actions.h"
#include "app/contacts/import_actions.h"
#include "app/contacts/import_preview_dialog.h"
#include "app/copies/copies_actions.h"
#include "app/window/form1.h"
#include "cli/command_line.h"
#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"
#include "storage/table_copies.h"
#include "support/contact_fixtures.h"
#include "support/recording_message_boxes.h"
#include "support/recording_serial_layer.h"
#include "support/scripted_file_dialogs.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

namespace {

using namespace app;
using phonebook::PhoneBookTable;
using Box = RecordingMessageBoxes::Kind;

// Does the same work once through the window and once through cli::Run, then compares the files
// byte by byte or the reasons given for a refusal. Both sides share one temporary folder but keep
// separate copies folders and write to differently named files. The window's file dialogs are
// answered from queues filled before an action is triggered, and its messages are recorded in
// `boxes`; the command line's output lands in `out` and `err`.
class WindowAndCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeTestWindow(boxes);
        window->Dialogs().SetFileDialogs(dialogs);
        // Set before the window is shown, because showing it starts the loading of the table.
        window->DataFileCopies().SetCopiesRoot(folder.File("kopie-okna"));
        window->show();
        window->activateWindow();
        // The start-up box must have been recorded before the list is cleared, or it would count
        // as a test's own.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        boxes.shown.clear();  // no dane.dat yet: the start's "File not found."
    }

    int RunCommandLine(const std::vector<std::string>& arguments) {
        // Emptied first, so that afterwards the streams hold the output of this run alone.
        out.str("");
        err.str("");
        cli::Environment environment{out, err, serial, folder.path(), copies};
        return cli::Run(arguments, environment);
    }

    // The window's import of the file, "Importuj" clicked in its preview.
    void ImportInTheWindow(const std::string& path) {
        dialogs.openAnswers.push_back(QString::fromStdString(path));
        window->Dialogs().SetDialogRunner([](QDialog& dialog) {
            // A cast to a reference throws if any other dialog comes up, so a wrong dialog cannot
            // pass unnoticed.
            auto& preview = dynamic_cast<ImportPreviewDialog&>(dialog);
            preview.show();
            QTest::mouseClick(preview.ImportButton(), Qt::LeftButton);
            // The runner stands in for the modal loop: the click has already closed the preview,
            // and its result is handed back as the answer.
            return preview.result();
        });
        window->Imports().Import->trigger();
    }

    // Members are destroyed in reverse order, so the window goes before the boxes, dialogs and
    // folder it uses. `copies` also needs the folder to exist when it is initialised.
    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<TForm1> window;
    RecordingSerialLayer serial;
    storage::TableCopies copies{folder.File("kopie-wiersza")};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(WindowAndCommandLineTest, AnImportAndItsExportsGiveTheSameFilesInBoth) {
    // The second import goes into the table the first one left, on both sides, so the comparison
    // below covers their combined result.
    for (const char* fixture : {"android_2.1_qp_utf8.vcf", "google_contacts.csv"}) {
        WriteFileBytes(folder.File(fixture), ContactFixture(fixture));
        ImportInTheWindow(folder.File(fixture));
        // Failure here does not mean that nothing was written: the contacts that could be stored
        // are in wiersz.dat, which is compared below.
        EXPECT_EQ(RunCommandLine({"import", fixture, "--into", "wiersz.dat"}), cli::Failure)
            << "both files hold contacts that cannot be stored";
    }
    // The window's imports change only the table in memory; this click writes it to dane.dat.
    window->Button3->click();
    // One box in all, the save's own, means that neither import showed a message.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Box::Information);
    EXPECT_EQ(ReadFileBytes(folder.File("wiersz.dat")), ReadFileBytes(folder.File("dane.dat")));

    const struct {
        QAction* action;
        const char* option;
        const char* window;
        const char* commandLine;
    } exports[] = {
        {window->Exports().ExportCsv, "--csv", "okno.csv", "wiersz.csv"},
        {window->Exports().ExportVCard, "--vcard", "okno.vcf", "wiersz.vcf"},
        {window->Exports().ExportXlsx, "--xlsx", "okno.xlsx", "wiersz.xlsx"},
        {window->Exports().SaveTableFileAs, "--dat", "okno.dat", "wiersz-kopia.dat"},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.option);
        boxes.shown.clear();
        dialogs.saveAnswers.push_back(QString::fromStdString(folder.File(e.window)));
        e.action->trigger();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(RunCommandLine({"export", e.option, e.commandLine}), cli::Success) << err.str();
        EXPECT_EQ(ReadFileBytes(folder.File(e.window)), ReadFileBytes(folder.File(e.commandLine)));

        // Neither writes over the data file.
        const std::string before = ReadFileBytes(folder.File("dane.dat"));
        // The list of boxes was found empty just above, so the single box expected next can only
        // come from this refusal.
        dialogs.saveAnswers.push_back(QString::fromStdString(folder.File("dane.dat")));
        e.action->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
        EXPECT_EQ(RunCommandLine({"export", e.option, folder.File("dane.dat")}), cli::WrongUsage);
        // Read after both attempts, so a write by either side would show.
        EXPECT_EQ(ReadFileBytes(folder.File("dane.dat")), before);
    }
}

TEST_F(WindowAndCommandLineTest, AFileThatHoldsNoTableIsRefusedByBothForTheSameReason) {
    WriteFileBytes(folder.File("pusty.dat"), "");
    std::filesystem::create_directory(folder.File("folder.dat"));
    for (const char* name : {"pusty.dat", "folder.dat"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        EXPECT_EQ(RunCommandLine({"check", path}), cli::FileError);
        const std::string line = err.str();
        // rfind from position 0 tests whether the line starts with the prefix.
        ASSERT_EQ(line.rfind("programator-cli: ", 0), 0u) << line;
        // The prefix has 17 characters, and 18 also takes off the line's final newline: a line of
        // 40 characters leaves 22 for the reason.
        const std::string reason = line.substr(17, line.size() - 18);

        boxes.shown.clear();
        dialogs.openAnswers.push_back(QString::fromStdString(path));
        window->Imports().OpenTableFile->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
        // The window puts the path before the reason and a full stop after it; the words between
        // must be exactly the command line's.
        EXPECT_EQ(boxes.shown[0].text,
                  "Nie udało się odczytać pliku " + path + ":\n" + reason + ".");
    }
    // The window started without a data file, so a filled slot could only come from one of the
    // refused files.
    EXPECT_EQ(phonebook::FilledSlotCount(window->Table()), 0);
}

}  // namespace
