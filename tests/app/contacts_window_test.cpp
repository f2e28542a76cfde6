// SPDX-License-Identifier: GPL-3.0-or-later
// The window's contacts actions and the copies of dane.dat: exports, the
// copies kept at a save, after a run and at closing, and "Przywróć kopię…".
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

#include "app/common/table_context.h"
#include "app/contacts/export_actions.h"
#include "app/contacts/import_actions.h"
#include "app/contacts/import_preview_dialog.h"
#include "app/copies/copies_actions.h"
#include "app/copies/restore_copy_dialog.h"
#include "app/menu/window_actions.h"
#include "app/printout/print_actions.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"
#include "contacts/export_writers.h"
#include "device/programming_run.h"
#include "operations/table_load.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/system_reason.h"
#include "storage/data_file.h"
#include "storage/table_copies.h"
#include "support/contact_fixtures.h"
#include "support/menu_entries.h"
#include "support/posix_children.h"
#include "support/pseudo_terminal_port.h"
#include "support/recording_message_boxes.h"
#include "support/scripted_file_dialogs.h"
#include "support/temporary_directory.h"
#include "support/window_fixture.h"

// Texts of the preview as they read.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace app;
using phonebook::PhoneBookTable;
using storage::CopyKind;
using storage::TableCopy;
using Box = RecordingMessageBoxes::Kind;
using Shown = RecordingMessageBoxes::Shown;

// Builds the bytes of a table file by hand, so expectations do not depend on the program's own
// writer. The cells alternate description and number, slot by slot, and each line ends with CR LF.
// Cells not given become empty lines, so six cells fill slots 0 to 2 and the rest of the 2 *
// SlotCount lines are bare line ends. Cells past that count are ignored.
std::string FileOf(const std::vector<std::string>& cells) {
    std::string bytes;
    for (size_t i = 0; i < 2 * PhoneBookTable::SlotCount; ++i) {
        bytes += (i < cells.size() ? cells[i] : std::string()) + "\r\n";
    }
    return bytes;
}

// Gives each test a shown window working on a dane.dat of known bytes in a folder of its own, with
// message boxes recorded and file dialogs answered from a script. The order of the members
// matters: they are destroyed in reverse, so the window goes while the folder, the boxes and the
// dialogs it was given still exist.
class ContactsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Slot 0 "Stary" 111, slot 2 "Łódź" 426.
        oldFile = FileOf({"Stary", "111", "", "", "\xA3\xF3\x64\x9F", "426"});
        // Written before the window is made and shown, so that the table the window loads is
        // oldFile, and a later comparison with oldFile tells whether the data file was touched.
        WriteFileBytes(folder.File("dane.dat"), oldFile);
        window = MakeTestWindow(boxes);
        window->Dialogs().SetFileDialogs(dialogs);
        // Puts the copies inside the test's own folder, so that Copies() lists only what this test
        // caused.
        window->DataFileCopies().SetCopiesRoot(folder.File("dane-uzytkownika"));
        Show();
        // A load that failed would have shown a box, so an empty record means the tests start from
        // the loaded table.
        ASSERT_TRUE(boxes.shown.empty());
    }

    // Also used to bring the window back after a close. It returns void because the fatal ASSERT
    // macros can only be used in functions that return nothing.
    void Show() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Stores an entry through the editor, as the user does.
    void Store(const char* position, const char* description, const char* number) {
        // The arguments are UTF-8, while the table holds Windows-1250 bytes, so a Polish letter
        // passed here reads back from the table as a single byte. The click changes the table
        // only; dane.dat waits for a save.
        window->Edit1->setText(QString::fromUtf8(position));
        window->Edit2->setText(QString::fromUtf8(description));
        window->Edit3->setText(QString::fromUtf8(number));
        window->BitBtn1->click();
    }

    // Reads the list anew at each call, so a vector taken earlier does not show copies made since.
    // The tests rely on the newest copy coming first.
    std::vector<TableCopy> Copies() { return window->DataFileCopies().Copies().List(); }
    // Reads the file from the disk each time, so it shows what was really written and not what the
    // table holds.
    std::string DataFile() { return ReadFileBytes(folder.File("dane.dat")); }

    TemporaryDirectory folder;
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<TForm1> window;
    std::string oldFile;
};

TEST_F(ContactsWindowTest, ASaveThatChangesTheFileKeepsTheOldOneAndTheRestoreBringsItBack) {
    Store("1", "Nowy", "222");
    window->Button3->click();
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
    const std::string newFile = DataFile();
    // Makes sure the two files differ, since otherwise the comparison of the copy with oldFile
    // below would prove nothing.
    EXPECT_NE(newFile, oldFile);
    std::vector<TableCopy> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].kind, CopyKind::Saved);
    // Counts the slots of the file that was replaced: slots 0 and 2. The table just saved has
    // three filled slots, so a count taken from it would give 3.
    EXPECT_EQ(copies[0].filledSlots, 2);
    EXPECT_EQ(ReadFileBytes(copies[0].path), oldFile);

    // A save that changes nothing keeps no copy.
    window->Button3->click();
    EXPECT_EQ(Copies().size(), 1u);

    // The restore lists the copy and loads it; the file stays as saved.
    int listed = 0;
    // Takes the place of running the dialog modally: the action gets the returned value as the
    // dialog's result. The runner stays set, so the second RestoreCopy below goes through the same
    // lambda, and its checks still hold because no copy is added in between.
    window->Dialogs().SetDialogRunner([&](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast if the action opens some other dialog, so
        // the test cannot pass on the wrong one.
        auto& restore = dynamic_cast<RestoreCopyDialog&>(dialog);
        listed = restore.Copies->topLevelItemCount();
        const QTreeWidgetItem* item = restore.Copies->topLevelItem(0);
        EXPECT_TRUE(item->text(2).startsWith(QStringLiteral("przed zapisem (stan pliku z ")))
            << item->text(2).toStdString();
        EXPECT_EQ(item->text(3), QStringLiteral("2"));
        EXPECT_EQ(item->text(0), RestoreCopyDialog::DateText(copies[0].time));
        // The button is enabled before anything is clicked in the list, so the dialog opens with a
        // copy already chosen.
        EXPECT_TRUE(restore.RestoreButton()->isEnabled());
        // The runner shows the dialog itself, because the mouse click has to reach a visible
        // button.
        restore.show();
        QTest::mouseClick(restore.RestoreButton(), Qt::LeftButton);
        return restore.result();
    });
    boxes.shown.clear();
    window->DataFileCopies().RestoreCopy->trigger();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(boxes.shown.empty());
    // A reference to the window's own table, so the checks after undo and redo below read the
    // current state through it.
    const PhoneBookTable& table = window->Table();
    EXPECT_EQ(table.GetSlotDescription(0), "Stary");
    EXPECT_EQ(table.GetSlotDescription(1), "");
    EXPECT_EQ(table.GetSlotNumber(1), "");
    // Row 0 is the header, so slot 1 stands in row 2. Its entry was removed by the restore, and a
    // slot that was emptied is marked as changed just like one that was filled.
    EXPECT_EQ(table.Cell(2, 0), PhoneBookTable::ChangedLabel(1));
    EXPECT_EQ(storage::FormatTableFile(table), oldFile);
    // The restore changes the table only. The data file still has "Nowy" until the next save.
    EXPECT_EQ(DataFile(), newFile);
    // One step of "Cofnij" takes the restore back.
    EXPECT_TRUE(window->UndoStack().undoText().startsWith(QString::fromUtf8("Przywróć kopię z ")));
    window->UndoStack().undo();
    EXPECT_EQ(table.GetSlotDescription(1), "Nowy");
    // Puts the restored copy back into the table, which the check below needs: only then does the
    // chosen copy equal the table.
    window->UndoStack().redo();

    // Restoring the copy the table already holds says so.
    window->DataFileCopies().RestoreCopy->trigger();
    EXPECT_EQ(
        boxes.shown,
        std::vector<Shown>({{Box::ActionInformation, "Tabela nie różni się od wybranej kopii."}}));
}

TEST_F(ContactsWindowTest, ACancelledRestoreOrNoCopyAtAllChangesNothing) {
    bool asked = false;
    window->Dialogs().SetDialogRunner([&](QDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    window->DataFileCopies().RestoreCopy->trigger();
    // With no copies there is nothing to choose from, so the dialog is not opened and a box says
    // so instead.
    EXPECT_FALSE(asked);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Box::ActionInformation);
    // rfind with position 0 finds a match only at the very start, so this checks how the text
    // begins and leaves the rest of it open.
    EXPECT_EQ(boxes.shown[0].text.rfind("Nie ma jeszcze żadnej kopii pliku dane.dat", 0), 0u);

    // The save replaces a file that differs from the table, which leaves one copy. Now the dialog
    // does open, and the runner set above rejects it.
    Store("1", "Nowy", "222");
    window->Button3->click();
    const std::string saved = storage::FormatTableFile(window->Table());
    window->DataFileCopies().RestoreCopy->trigger();
    EXPECT_TRUE(asked);
    // The copy holds the table without "Nowy", so a restore carried out despite the rejection
    // would show up in this comparison.
    EXPECT_EQ(storage::FormatTableFile(window->Table()), saved);
}

TEST_F(ContactsWindowTest, ACopyThatCannotBeWrittenIsSaidOnceAfterTheSaveInABoxOfItsOwn) {
    // The data folder is a file: no copy can go under it.
    const std::string blocked = folder.File("plik-zamiast-folderu");
    // An ordinary file where a folder is expected makes every attempt to create something below it
    // fail with the "not a folder" reason, whatever the permissions of the user running the test.
    WriteFileBytes(blocked, "x");
    window->DataFileCopies().SetCopiesRoot(blocked);

    Store("1", "Nowy", "222");
    window->Button3->click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The order is part of the check: the save reports its success first, and the trouble with the
    // copy follows in a separate box.
    EXPECT_EQ(boxes.shown[0], (Shown{Box::Information, SavedMessage}));
    EXPECT_EQ(boxes.shown[1].kind, Box::ActionError);
    EXPECT_NE(
        boxes.shown[1].text.find(phonebook::SystemReasonText(phonebook::SystemReason::NotFolder)),
        std::string::npos)
        << boxes.shown[1].text;
    // The user is to read the reason itself, not the general wording of a stream error.
    EXPECT_EQ(boxes.shown[1].text.find("I/O error"), std::string::npos) << boxes.shown[1].text;
    EXPECT_EQ(DataFile(), storage::FormatTableFile(window->Table())) << "the save went on";

    boxes.shown.clear();
    // This second store makes the table differ from the file again, so another copy is due and
    // fails as well. Only the message of the save may appear, because the failure has been told
    // once already.
    Store("3", "Jeszcze", "333");
    window->Button3->click();
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));
    EXPECT_EQ(DataFile(), storage::FormatTableFile(window->Table()));
}

TEST_F(ContactsWindowTest, ClosingKeepsUnsavedChangesAsksNothingAndWritesNoDataFile) {
    window->close();
    // The comparison is with the file's content: the table was loaded and not changed, so a copy
    // would only repeat dane.dat.
    EXPECT_TRUE(Copies().empty()) << "nothing to keep: the table is the file";

    // Closing hides the window but the object lives on, so the same window can be shown again and
    // edited.
    Show();
    Store("1", "Nowy", "222");
    window->close();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(DataFile(), oldFile);
    const std::vector<TableCopy> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].kind, CopyKind::Unsaved);
    EXPECT_EQ(storage::CopyKindText(copies[0]), "niezapisane zmiany przy zamknięciu");
    // The copy holds the table with the stored entry, while dane.dat stays without it, so the
    // unsaved work can be found again among the copies.
    EXPECT_EQ(ReadFileBytes(copies[0].path), storage::FormatTableFile(window->Table()));
}

// Adds a serial line to the window: a pseudo terminal stands where the program looks for COM1, so
// a programming run really sends its bytes and the test receives them at the other end.
class ContactsRunTest : public ContactsWindowTest {
protected:
    void SetUp() override {
        ContactsWindowTest::SetUp();
        // A short timer interval keeps a whole run brief. It is set after the base SetUp, because
        // the window does not exist before that.
        window->Timer1->setInterval(2);
        // The link gives the pseudo terminal, whose path the system chooses, the port name the
        // program uses.
        std::filesystem::create_symlink(line.Path(),
                                        window->Programming().DeviceFolder() + "/COM1");
    }

    std::string RunToTheEnd() {
        // The run counts as over when Timer1 stops. A run must therefore have been started before
        // the call, since with an idle timer the condition holds from the beginning.
        return line.ReceiveUntil([this] { return !window->Timer1->isActive(); });
    }

    PseudoTerminalPort line;
};

TEST_F(ContactsRunTest, ARunKeepsTheTableItSentAndEndingTheProgramDuringARunKeepsTheLastPosition) {
    window->Button1->click();
    EXPECT_EQ(RunToTheEnd().size(), 4224u);
    std::vector<TableCopy> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].kind, CopyKind::Sent);
    EXPECT_EQ(storage::CopyKindText(copies[0]), "wysłana do urządzenia");
    // Nothing was edited before this run, so the table that went out is still the loaded file,
    // byte for byte.
    EXPECT_EQ(ReadFileBytes(copies[0].path), oldFile);

    // The program ended while the run lasts (the task-bar entry's close): the
    // table and the last record that went out.
    Store("1", "Nowy", "222");
    window->Button1->click();
    // Lets the run get some way before it is interrupted, so that there is a last position to
    // keep. The line has to be read meanwhile, as the test is the only receiver.
    line.ReceiveUntil([this] { return window->Programming().RecordIndex() >= 10; });
    // The window's own close does nothing then, and keeps nothing.
    const std::size_t kept = Copies().size();
    // During a run the window refuses to close, so close() returns false, and the count of copies
    // taken just before shows that the refusal leaves no copy either.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(Copies().size(), kept);
    // Read right before EndProgram, with no events handled in between, so the timer cannot send
    // another record. The index names the record to be sent next: when it is 10, the last one sent
    // is position 9, hence next - 1 below.
    const int next = window->Programming().RecordIndex();
    window->EndProgram();
    copies = Copies();
    ASSERT_GE(copies.size(), 2u);
    EXPECT_EQ(copies[0].kind, CopyKind::Interrupted);
    EXPECT_EQ(copies[0].lastPosition, next - 1);
    EXPECT_EQ(storage::CopyKindText(copies[0]), "przerwana na pozycji " + std::to_string(next - 1));
    EXPECT_EQ(ReadFileBytes(copies[0].path), storage::FormatTableFile(window->Table()));
    // The entry stored before this run is in dane.dat too, although Button3 was never clicked in
    // this test.
    EXPECT_EQ(DataFile(), storage::FormatTableFile(window->Table()));
    // Reads the line until the timer has stopped, so that the window and the line are not torn
    // down in the middle of a run.
    RunToTheEnd();
}

TEST_F(ContactsWindowTest, ExportsWriteTheChosenFileAndAnUnwritableOneGetsABox) {
    const PhoneBookTable& table = window->Table();
    const struct {
        QAction* action;
        const char* name;
        std::string expected;
        const char* suggested;
    } cases[] = {
        {window->Exports().ExportCsv, "lista.csv", contacts::FormatCsvExport(table, false),
         "kontakty.csv"},
        {window->Exports().ExportCsvWithEmpty, "wszystkie.csv",
         contacts::FormatCsvExport(table, true), "kontakty.csv"},
        {window->Exports().ExportVCard, "telefon.vcf", contacts::FormatVCardExport(table),
         "kontakty.vcf"},
        // A name without an ending gets the format's.
        {window->Exports().ExportVCard, "telefon", contacts::FormatVCardExport(table),
         "kontakty.vcf"},
    };
    // The expected texts were formatted before the first action ran, so an export that changed the
    // table would not go unnoticed by the later cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so exactly one recorded dialog belongs to the action just
        // triggered.
        dialogs.shown.clear();
        dialogs.saveAnswers.push_back(QString::fromStdString(folder.File(c.name)));
        c.action->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        // The suggested name follows the format alone: exporting with the empty slots suggests the
        // same name as without them, and a name chosen earlier is not offered again.
        EXPECT_EQ(dialogs.shown[0].suggested, QString::fromUtf8(c.suggested));
        // Only the name without a dot gets an ending: "telefon" is looked for as "telefon.vcf",
        // while the other names are used as chosen.
        const std::string written = std::string(c.name).find('.') == std::string::npos
                                        ? folder.File(std::string(c.name) + ".vcf")
                                        : folder.File(c.name);
        EXPECT_EQ(ReadFileBytes(written), c.expected);
        EXPECT_TRUE(boxes.shown.empty());
    }
    // The exports hold what the table holds: the header, slots 0 and 2 in
    // UTF-8, and with the empty slots one line for each of the 128.
    const std::string csv = ReadFileBytes(folder.File("lista.csv"));
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "Pozycja;Opis numeru;Nr telefonu\r\n",
                        0),
              0u);
    // Positions count from 0 in the export as in the table, so slot 2 is written as 2. The letters
    // are compared in UTF-8, although the table holds them as single bytes.
    EXPECT_NE(csv.find("2;Łódź;426\r\n"), std::string::npos) << csv;
    const std::string all = ReadFileBytes(folder.File("wszystkie.csv"));
    // One header line and 128 slot lines make 129 line ends, which also shows that the last line
    // is ended.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 129);

    // The folder "brak" does not exist, so the file cannot be created, and the reason is the one
    // for a missing file.
    dialogs.saveAnswers.push_back(QString::fromStdString(folder.File("brak/lista.csv")));
    window->Exports().ExportCsv->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
    // The reason in Polish, never the system's number.
    EXPECT_EQ(boxes.shown[0].text,
              "Nie udało się zapisać pliku " + folder.File("brak/lista.csv") + ":\n" +
                  phonebook::SystemReasonText(phonebook::SystemReason::NoSuchFile) + ".");
    EXPECT_EQ(DataFile(), oldFile) << "an export is no save";
    EXPECT_TRUE(Copies().empty());
}

TEST_F(ContactsWindowTest, ATableIsOpenedFromAnotherFileAndSavedAsAnotherFile) {
    Store("0", "Dom", "221234567");
    Store("1", "Stary", "600");
    // Z pressed on the grid saves the table, as Button3 does in the tests above.
    QTest::keyClick(window->StringGrid1, Qt::Key_Z);
    boxes.shown.clear();
    const std::string savedFile = DataFile();
    // Built apart from the window. Against the window's table it has the same slot 0, lacks slots
    // 1 and 2 and adds slot 5, so opening it has to keep, empty and fill slots.
    PhoneBookTable other;
    other.SetSlotDescription(0, "Dom");
    other.SetSlotNumber(0, "221234567");
    // The literal is split because "d" is a hexadecimal digit: written straight after \xF3 it
    // would be read as part of that escape.
    other.SetSlotDescription(5,
                             "\xA3"
                             "\xF3"
                             "d\x9F");  // Łódź
    other.SetSlotNumber(5, "426");
    storage::WriteTableFile(other, folder.File("pendrive.dat"));

    dialogs.openAnswers.push_back(QString::fromStdString(folder.File("pendrive.dat")));
    window->Imports().OpenTableFile->trigger();
    EXPECT_TRUE(boxes.shown.empty());
    PhoneBookTable& table = window->Table();
    EXPECT_EQ(table.GetSlotDescription(1), "");
    EXPECT_EQ(table.GetSlotDescription(5),
              "\xA3\xF3"
              "d\x9F");
    // The slots that changed are marked.
    EXPECT_EQ(table.Cell(2, 0), PhoneBookTable::ChangedLabel(1));
    // Slot 5 is filled by the opened file and slot 1 above is emptied by it; both count as
    // changed.
    EXPECT_EQ(table.Cell(6, 0), PhoneBookTable::ChangedLabel(5));
    EXPECT_EQ(DataFile(), savedFile) << "written only by the next save";
    EXPECT_EQ(window->UndoStack().undoText(), QStringLiteral("Otwórz tabelę z pliku pendrive.dat"));
    window->UndoStack().undo();
    EXPECT_EQ(table.GetSlotDescription(1), "Stary");
    // Brings the opened table back, since the rest of the test compares the window with it.
    window->UndoStack().redo();

    dialogs.saveAnswers.push_back(QString::fromStdString(folder.File("druga")));
    window->Exports().SaveTableFileAs->trigger();
    EXPECT_TRUE(boxes.shown.empty());
    // The name was given without an ending, so the file is found with .dat added.
    EXPECT_EQ(ReadFileBytes(folder.File("druga.dat")), storage::FormatTableFile(other));
    EXPECT_EQ(DataFile(), savedFile) << "the window still saves its own data file";
    // Never over the data file.
    dialogs.saveAnswers.push_back(QString::fromStdString(folder.File("dane.dat")));
    window->Exports().SaveTableFileAs->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
    EXPECT_EQ(DataFile(), savedFile);
    // The next save writes the opened table to the data file.
    boxes.shown.clear();
    QTest::keyClick(window->StringGrid1, Qt::Key_Z);
    EXPECT_EQ(DataFile(), storage::FormatTableFile(other));

    // A file that cannot be read leaves the table as it is, and says why.
    boxes.shown.clear();
    dialogs.openAnswers.push_back(QString::fromStdString(folder.File("nie-ma.dat")));
    window->Imports().OpenTableFile->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
    EXPECT_EQ(table.GetSlotDescription(5),
              "\xA3\xF3"
              "d\x9F");

    // Nor is a name that holds no table read, as the command line reads
    // none there: an empty file would have emptied the table.
    WriteFileBytes(folder.File("pusty.dat"), "");
    std::filesystem::create_directory(folder.File("folder.dat"));
    for (const char* name : {"pusty.dat", "folder.dat"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        boxes.shown.clear();
        dialogs.openAnswers.push_back(QString::fromStdString(path));
        window->Imports().OpenTableFile->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
        try {
            // Reads the same path directly to learn the refusal's own words, which the box must
            // repeat. If the read succeeds, the test fails here; an exception of another type is
            // not caught and fails the test as well.
            operations::ReadTableFile(path);
            ADD_FAILURE() << "read";
        } catch (const operations::NoTableFile& refused) {
            EXPECT_EQ(boxes.shown[0].text,
                      "Nie udało się odczytać pliku " + path + ":\n" + refused.what() + ".");
        }
        EXPECT_EQ(table.GetSlotDescription(5),
                  "\xA3\xF3"
                  "d\x9F");
        // The last undo step is still the earlier opening, so a refused file adds no step of its
        // own.
        EXPECT_EQ(window->UndoStack().undoText(),
                  QStringLiteral("Otwórz tabelę z pliku pendrive.dat"));
    }
}

TEST_F(ContactsWindowTest, NoExportOrPdfIsWrittenOverTheDataFileOrIntoWhatIsNoFileOfTheUsers) {
    std::filesystem::create_directory(folder.File("sub"));
    std::filesystem::create_directory(folder.File("folder.csv"));
    // The link's target is relative to the folder the link stands in, so it leads to this test's
    // dane.dat under a harmless-looking export name.
    std::filesystem::create_symlink("dane.dat", folder.File("lista.csv"));
    // Opening a FIFO for writing normally waits until someone reads from it, so the kind of the
    // target has to be recognised before it is opened.
    ASSERT_EQ(::mkfifo(folder.File("potok.csv").c_str(), 0600), 0);
    const struct {
        std::string name;
        const char* reason;
    } targets[] = {
        {"dane.dat", "To jest plik danych dane.dat"},
        {folder.File("dane.dat"), "To jest plik danych dane.dat"},
        {folder.File("sub/../dane.dat"), "To jest plik danych dane.dat"},
        {folder.File("lista.csv"), "To jest plik danych dane.dat"},
        {folder.File("potok.csv"), "To jest potok (FIFO)"},
        {folder.File("folder.csv"), "To jest folder"},
    };
    for (QAction* action : {window->Exports().ExportCsv, window->Exports().ExportCsvWithEmpty,
                            window->Exports().ExportVCard, window->Printing().SavePdf}) {
        // Every action meets every target, so each way of writing a file has to make the same
        // checks. No target is renamed to fit the format, as all of them have an ending already.
        for (const auto& target : targets) {
            SCOPED_TRACE(action->text().toStdString() + " " + target.name);
            boxes.shown.clear();
            dialogs.saveAnswers.push_back(QString::fromStdString(target.name));
            action->trigger();
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
            const std::string& text = boxes.shown[0].text;
            // The box names the file as the user gave it, not the path it leads to.
            EXPECT_EQ(text.rfind("Nie zapisano pliku " + target.name + ".\n", 0), 0u) << text;
            EXPECT_NE(text.find(target.reason), std::string::npos) << text;
            EXPECT_EQ(text.find("I/O error"), std::string::npos) << text;
            // Checked after each refusal, so a target that let the write through is named by the
            // trace.
            EXPECT_EQ(DataFile(), oldFile);
        }
    }
    EXPECT_TRUE(Copies().empty());
}

TEST_F(ContactsWindowTest, WhatAKilledExportLeftGoesWithTheNextExportOrPdfIntoThatFolder) {
    // Lists the names in the test's folder that begin with a dot. The iterator itself leaves out
    // "." and "..", so only real hidden files are counted.
    const auto hidden = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string()[0] == '.') {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    const struct {
        QAction* action;
        const char* name;
    } cases[] = {
        {window->Exports().ExportCsv, "lista.csv"},
        {window->Exports().ExportCsvWithEmpty, "wszystkie.csv"},
        {window->Exports().ExportVCard, "telefon.vcf"},
        {window->Printing().SavePdf, "lista.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(KillExportWhileItWrites(folder.File("kontakty.csv")));
        // Makes sure there is a leftover to remove; without it the check at the end of the loop
        // would pass for an action that cleans up nothing.
        ASSERT_EQ(hidden().size(), 1u);
        // The chosen name differs from the kontakty.csv of the killed export, so the leftover is
        // found by its folder and not by the name of the file being written.
        dialogs.saveAnswers.push_back(QString::fromStdString(folder.File(c.name)));
        c.action->trigger();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(std::filesystem::exists(folder.File(c.name)));
        EXPECT_TRUE(hidden().empty());
    }
}

TEST_F(ContactsWindowTest, TheActionsAreInTheWindowsMenuAndDoNothingDuringARun) {
    QStringList texts;
    for (QAction* action : window->Actions().Menu()->actions()) {
        if (!action->isSeparator()) {
            texts << ShownText(action);
        }
    }
    for (const char* text : {"Importuj kontakty…", "Eksportuj do CSV…", "Eksportuj do vCard…",
                             "Drukuj…", "Zapisz jako PDF…", "Przywróć kopię…"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(window->Printing().Print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // Blocking the input puts the actions in the state they have during a run, without the need
    // for a serial line.
    window->SetInputBlocked(true);
    for (QAction* action : {window->Imports().Import, window->Exports().ExportCsv,
                            window->Printing().SavePdf, window->DataFileCopies().RestoreCopy}) {
        // Each of these would leave a trace if it went ahead: the import, export and PDF would ask
        // for a file, and the restore would say in a box that there is no copy yet.
        action->trigger();
    }
    window->SetInputBlocked(false);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// The import, the exports, the printout and the copies each add their own
// entries; two of them share the contacts' group and the table files'
// submenu, and the menu reads as one.
TEST_F(ContactsWindowTest, TheFeaturesEntriesStandInTheMenuInOneOrder) {
    QStringList entries;
    for (QAction* action : window->Actions().Menu()->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        // Each entry is its text, a space and its shortcut, so an entry with no shortcut ends in a
        // space. That is why most of the expected strings below do.
        entries << ShownText(action) + QLatin1Char(' ') + action->shortcut().toString();
        if (action->menu() != nullptr) {
            // The entries of a submenu follow the one that opens it, indented by two spaces, so
            // one flat list shows both order and nesting.
            for (QAction* inner : action->menu()->actions()) {
                entries << QStringLiteral("  ") + ShownText(inner) + QLatin1Char(' ') +
                               inner->shortcut().toString();
            }
        }
    }
    // The comparison starts at the import entry; what stands before it in the menu is not part of
    // this check.
    const qsizetype first = entries.indexOf(QStringLiteral("Importuj kontakty… Ctrl+O"));
    ASSERT_GE(first, 0) << entries.join(QLatin1Char('\n')).toStdString();
    const QStringList expected = {
        QStringLiteral("Importuj kontakty… Ctrl+O"),
        QStringLiteral("Eksportuj do CSV… "),
        QStringLiteral("Eksportuj do CSV z pustymi pozycjami… "),
        QStringLiteral("Eksportuj do vCard… "),
        QStringLiteral("Drukuj… Ctrl+P"),
        QStringLiteral("Zapisz jako PDF… "),
        QStringLiteral("Wydruk ze spisem alfabetycznym "),
        QStringLiteral("Pliki tabeli i XLSX "),
        QStringLiteral("  Otwórz tabelę z pliku… "),
        QStringLiteral("  Zapisz tabelę jako… "),
        QStringLiteral("  Eksportuj do arkusza (XLSX)… "),
        QStringLiteral("Zachowaj kopię teraz "),
        QStringLiteral("Przywróć kopię… "),
    };
    // mid() returns a shorter list when the menu ends early, so a missing entry fails the
    // comparison instead of reading past the end. Entries after the last expected one are not
    // compared.
    EXPECT_EQ(entries.mid(first, expected.size()), expected);
}

// A phone's vCard and a Google CSV brought in through the preview and saved:
// dane.dat holds exactly the slots the preview showed.
class ImportWindowTest : public ContactsWindowTest {
protected:
    void SetUp() override {
        ContactsWindowTest::SetUp();
        // An empty table, as after the first save.
        window->Table().SetSlotDescription(0, "");
        // The slots are written directly in the table, which adds no undo step; a later test
        // relies on the undo stack being empty at its start.
        window->Table().SetSlotNumber(0, "");
        window->Table().SetSlotDescription(2, "");
        window->Table().SetSlotNumber(2, "");
        // Saves the emptied table, so dane.dat matches it. The old file differed, so one copy
        // already exists when an import test begins.
        window->Button3->click();
        boxes.shown.clear();
    }

    // Ctrl+O on the grid, the file handed to the dialog, the preview as it
    // opens, "Importuj" clicked.
    std::vector<QString> ImportByKeys(const std::string& fixture) {
        // Returns the preview's rows as "position|description|number", such as "3|Bank|801100200".
        // The rows are read before the click that ends the dialog. The runner refers to this
        // call's own list, so each call sets a new one before the key opens the preview.
        const std::string path = folder.File(fixture);
        WriteFileBytes(path, ContactFixture(fixture));
        dialogs.openAnswers.push_back(QString::fromStdString(path));
        std::vector<QString> shown;
        window->Dialogs().SetDialogRunner([&](QDialog& dialog) {
            auto& preview = dynamic_cast<ImportPreviewDialog&>(dialog);
            const QAbstractItemModel* rows = preview.Rows->model();
            for (int row = 0; row < rows->rowCount(); ++row) {
                QStringList cells;
                for (int column : {ImportPreviewModel::Position, ImportPreviewModel::Description,
                                   ImportPreviewModel::Number}) {
                    cells << rows->data(rows->index(row, column)).toString();
                }
                shown.push_back(cells.join(QLatin1Char('|')));
            }
            preview.show();
            QTest::mouseClick(preview.ImportButton(), Qt::LeftButton);
            return preview.result();
        });
        // The shortcut is to work while the grid has the focus, where the user's keys normally go.
        // The import runs to its end inside the key click, so the rows are complete when it
        // returns.
        window->StringGrid1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(window->StringGrid1, Qt::Key_O, Qt::ControlModifier);
        return shown;
    }
};

TEST_F(ImportWindowTest, APhonesVCardAndAGoogleCsvAreSavedExactlyAsPreviewed) {
    const std::string emptyFile = DataFile();
    const std::vector<QString> phone = ImportByKeys("android_2.1_qp_utf8.vcf");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Importuj kontakty"));
    // A card of several numbers gives a row for each, its kind kept in the
    // description, the first name shortened to its initial to make room.
    EXPECT_EQ(phone, (std::vector<QString>{QString::fromUtf8("0|G. Żuławska kom.|600123456"),
                                           QString::fromUtf8("1|G. Żuławska dom.|221234567"),
                                           QStringLiteral("2|Wierzbięta-Kołod|501222333"),
                                           QStringLiteral("3|Bank|801100200"),
                                           QStringLiteral("nie do zapisu|Bez numeru|")}));
    EXPECT_TRUE(boxes.shown.empty());
    // Row 1 is slot 0, the first slot filled by the import.
    EXPECT_EQ(window->Table().Cell(1, 0), PhoneBookTable::ChangedLabel(0));
    EXPECT_EQ(DataFile(), emptyFile) << "nothing saved before the user saves";

    const std::vector<QString> google = ImportByKeys("google_contacts.csv");
    ASSERT_EQ(google.size(), 6u);
    // The second import begins at 4, because the first one filled slots 0 to 3. Its row without a
    // number took no slot.
    EXPECT_EQ(google[0], QString::fromUtf8("4|Dąbrowska kom.|691111222"));
    EXPECT_EQ(google[1], QString::fromUtf8("5|Dąbrowska kom. 2|691111223"));
    // The third cell is left open here. Such a row uses up no position: the row before it goes to
    // slot 6 and the next one to slot 7.
    EXPECT_TRUE(google[3].startsWith(QString::fromUtf8("nie do zapisu|Piotr Zieliński|")))
        << google[3].toStdString();
    EXPECT_EQ(google[4], QString::fromUtf8("7|Apteka Pod Orłem|124220011"));
    EXPECT_EQ(google[5], QString::fromUtf8("nie do zapisu|Bez Telefonu|"));
    QTest::keyClick(window->StringGrid1, Qt::Key_Z);
    EXPECT_EQ(boxes.shown, std::vector<Shown>({{Box::Information, SavedMessage}}));

    // In Windows-1250: ż BF, Ż AF, ł B3.
    const std::string expected = FileOf({
        // clang-format off
        "G. \xAFu\xB3" "awska kom.",  "600123456",
        "G. \xAFu\xB3" "awska dom.",  "221234567",
        "Wierzbi\xEA" "ta-Ko\xB3" "od", "501222333",
        "Bank",                     "801100200",
        "D\xB9" "browska kom.",     "691111222",
        "D\xB9" "browska kom. 2",   "691111223",
        "D\xB9" "browska dom.",     "124112233",
        "Apteka Pod Or\xB3" "em",    "124220011",
        // clang-format on
    });
    // Eight entries fill slots 0 to 7, the four of each import, and the other slots stay empty.
    // The rows marked as not to be saved appear nowhere in the file.
    EXPECT_EQ(DataFile(), expected);
    // The copies hold the file as it was before: empty.
    const std::vector<TableCopy> copies = Copies();
    // The newest copy comes from the save just made, so it holds the empty file. The copy made in
    // SetUp, with the original entries, stands behind it.
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(ReadFileBytes(copies[0].path), emptyFile);

    // "Cofnij" takes the last import back whole.
    window->UndoStack().undo();
    // Slot 4 belonged to the second import and is empty again, while slot 3 from the first one
    // stays: each import is one step, and a save in between does not remove it.
    EXPECT_EQ(window->Table().GetSlotDescription(4), "");
    EXPECT_EQ(window->Table().GetSlotDescription(3), "Bank");
}

TEST_F(ImportWindowTest, AFileThatCannotBeImportedGetsAPolishBoxAndLeavesTheTable) {
    const std::string before = storage::FormatTableFile(window->Table());
    const struct {
        const char* fixture;
        std::string reason;
    } cases[] = {
        {"broken_empty.vcf", "Plik jest pusty"},
        {"broken_unclosed_quote.csv",
         "Plik CSV jest uszkodzony: cudzysłów otwarty w wierszu 2 nie jest zamknięty"},
    };
    for (const auto& [fixture, reason] : cases) {
        SCOPED_TRACE(fixture);
        boxes.shown.clear();
        bool previewed = false;
        const std::string path = folder.File(fixture);
        WriteFileBytes(path, ContactFixture(fixture));
        dialogs.openAnswers.push_back(QString::fromStdString(path));
        window->Dialogs().SetDialogRunner([&](QDialog&) {
            previewed = true;
            // Rejects the preview if it should open after all, so nothing would be imported and
            // the flag alone reports it.
            return int(QDialog::Rejected);
        });
        window->Imports().Import->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
        EXPECT_EQ(boxes.shown[0].text, "Nie można zaimportować pliku " + path + "\n" + reason)
            << boxes.shown[0].text;
        // The file is refused while it is being read, before a preview could offer any rows.
        EXPECT_FALSE(previewed);
        EXPECT_EQ(storage::FormatTableFile(window->Table()), before);
    }
    // A file that is not there, and a cancelled dialog.
    boxes.shown.clear();
    dialogs.openAnswers.push_back(QString::fromStdString(folder.File("nie-ma.vcf")));
    window->Imports().Import->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, Box::ActionError);
    EXPECT_EQ(boxes.shown[0].text,
              "Nie można zaimportować pliku " + folder.File("nie-ma.vcf") +
                  "\nNie można odczytać pliku:\n" +
                  phonebook::SystemReasonText(phonebook::SystemReason::NoSuchFile) + ".");
    boxes.shown.clear();
    // No answer is queued this time, so the scripted dialog returns no file, as when the user
    // cancels, and this must pass without a box.
    window->Imports().Import->trigger();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(storage::FormatTableFile(window->Table()), before);
    // Neither the refused files nor the cancelled dialog left an undo step, so "Cofnij" has
    // nothing to take back.
    EXPECT_EQ(window->UndoStack().count(), 0);
}

}  // namespace
