// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "phonebook/phone_book_table.h"
#include "storage/data_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSettings;
class QTimer;
class QUndoStack;

namespace device {
class PortList;
class ProgrammingRun;
enum class RunStatus;
class SerialLayer;
}  // namespace device

namespace operations {
class RunObserver;
class RunOperation;
}  // namespace operations

namespace app {

class Announcer;
class CopiesActions;
class DialogSeams;
class ExportActions;
class GridWorksheet;
class HelpManual;
class ImportActions;
class InputBlocker;
class MessageBoxes;
class PhoneBookModel;
class PrintActions;
class RunOnTaskbar;
class TaskbarProgress;
class TBevel;
class TStringGrid;
class WindowActions;

inline constexpr char SavedMessage[] = "Dane zostały zapamiętane w pliku dane.dat";

// The program's one window: the phone-book grid on the left, the entry
// editor framed at the top right, the port choice and the programming
// controls framed at the bottom right. Its handlers read the controls, hand
// the work to the phone book's editor, the data file and the programming run,
// and show what comes back; every one of them runs through RunHandler, so an
// exception that leaves it ends in the exception box and never reaches Qt's
// event loop.
//
// The controls keep their designer names and are public, as on a designer form.
class TForm1 : public QWidget {
public:
    static const char* const Caption;

    // The program's window: its ports are the system's serial ports.
    explicit TForm1(MessageBoxes& boxes, QWidget* parent = nullptr);
    // A window whose programming run opens its ports through `serial`, with
    // the port names leading into `deviceFolder` instead of "/dev".
    TForm1(MessageBoxes& boxes, device::SerialLayer& serial, const std::string& deviceFolder,
           QWidget* parent = nullptr);
    ~TForm1() override;

    phonebook::PhoneBookTable& Table() { return m_table; }
    MessageBoxes& Boxes() { return m_boxes; }
    // The programming run: the port, its settings, PortError and RecordIndex.
    const device::ProgrammingRun& Programming() const;
    // The run from its start to its end, and the copy that its end keeps.
    operations::RunOperation& ProgrammingOperation() { return *m_run; }
    // The features in the menu of further actions: import, export, print
    // and PDF, and the copies of the data file.
    ImportActions& Imports() { return *m_imports; }
    ExportActions& Exports() { return *m_exports; }
    PrintActions& Printing() { return *m_printing; }
    CopiesActions& DataFileCopies() { return *m_copies; }
    // The file dialogs and the modal dialogs' runner of all those features;
    // the tests hand in theirs.
    DialogSeams& Dialogs() { return *m_dialogs; }
    // The ratio of the font's text height to the 13 pixels the layout was drawn for.
    double LayoutScale() const { return m_scale; }
    // While a programming run lasts the window takes no input from the user;
    // its controls stay enabled and are drawn as usual. A button clicked all
    // the same, by a screen reader's press action, say, starts nothing.
    void SetInputBlocked(bool blocked);
    bool InputBlocked() const;

    // Closing the window ends the program, but not while a run lasts: the
    // window's own close (its close box, Alt+F4, its window menu) is then
    // refused, as all its other input is. EndProgram closes it whatever it
    // is doing: the task-bar entry's close, which still ends a run.
    void EndProgram();
    // Where a run's progress is shown beside the window: the task bar's
    // entry. None, as in tests, shows nothing.
    void SetTaskbarProgress(std::unique_ptr<TaskbarProgress> progress);

    // The ports the port chooser lists: the system's, unless a test hands
    // in a list of its own.
    void SetPortList(device::PortList& ports);
    // Where the other port is remembered; none, as in tests, keeps it for
    // the window's life only. The window reads the port remembered there.
    void SetPortSettings(std::unique_ptr<QSettings> settings);
    // The program's own settings: the registry on Windows, ~/.config
    // elsewhere.
    static std::unique_ptr<QSettings> ProgramSettings();
    // The other port, the fourth choice's; empty until one is chosen.
    const std::string& OtherPort() const { return m_otherPort; }
    // Opens the port chooser; true when a port was chosen, which the fourth
    // choice then shows, checked.
    bool ChooseOtherPort();

    // Event handlers.
    void FormActivate();
    void BitBtn1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit2Change();
    void Edit3Change();
    void Timer1Timer();

    // Fills Pozycja, Opis numeru and Nr telefonu with slot p, to be changed
    // and stored with OK; the counters follow. The focus goes to Opis numeru,
    // its text selected.
    void TakeSlotIntoEditor(int p);

    // The routines that go with the handlers.
    // Opens and sets up the port chosen in the window, as a run's start does.
    void OpenPort();
    void SendRecord();
    // Writes the table to "dane.dat" and, when all of it is on disk, shows
    // the information box; where the file that the start-up could not read
    // was kept beside it, a second box says where. Raises
    // storage::InOutError.
    void SaveTable();

    // Labels size themselves to their text.
    static void SetLabelText(QLabel* label, const QString& text);
    // Label4 and Label5 during a programming run: the position of the last
    // record sent and the run's status, shown and, for screen readers,
    // named ("Pozycja: 17") and announced.
    void ShowRecordSent(int position);
    void ClearRunProgress();
    void ShowRunStatus(device::RunStatus status);

    // The menu of the window's further actions: the right-click menu, the
    // Menu key's and Shift+F10's, and the button "Więcej…"'s.
    WindowActions& Actions() { return *m_actions; }
    // The users' manual that F1 and "Pomoc" open.
    HelpManual& Help() { return *m_help; }
    // The grid's worksheet actions and the undo stack over every change of
    // the table.
    GridWorksheet& Worksheet() { return *m_worksheet; }
    QUndoStack& UndoStack();
    // Runs `change`, which writes the table (an import, a restored copy), and
    // keeps what it changed as one step that "Cofnij" undoes, named `name`.
    void RecordTableChange(const QString& name, const std::function<void()>& change);

    // Where the window opens, as the client area's geometry: the frame's
    // corner at the top left of the screen's available area, the client
    // area at `designed` size or, where that does not fit with the frame, as
    // large as fits.
    static QRect OpeningGeometry(const QRect& available, const QMargins& frame,
                                 const QSize& designed);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    TBevel* Bevel1;
    QLabel* Label4;
    QLabel* Label5;
    TBevel* Bevel2;
    TBevel* Bevel3;
    QLabel* Label6;
    QLabel* Label7;
    TStringGrid* StringGrid1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox1;
    QPushButton* Button1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    // The fourth choice: any other port, and the button that opens the port
    // chooser; both in free space of the port group, no Tab stops of their
    // own but the checked choice.
    QRadioButton* RadioButton4;
    QPushButton* PortButton;
    QPushButton* Button2;
    QPushButton* Button3;
    QTimer* Timer1;
    // Opens the menu of further actions; it sits in free space above the
    // editor's frame and is no Tab stop, so the tab order stays as it was.
    QPushButton* MoreButton;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    // Fills the menu of further actions, group by group.
    void CreateActions();
    void AddHistoryActions();
    void AddGridActions();
    void AddHelpAction();
    // The import, the exports, the printout and the copies, each with the
    // window's table, undo stack, boxes and dialogs.
    void CreateFeatures();
    void ConnectHandlers();
    void SetTabOrder();
    void SetAccessibleTexts();
    // The role that a plain widget plays for screen readers, where it is not
    // the mere client area Qt takes a QWidget for: a QAccessible::Role.
    static void SetAccessibleRole(QWidget* widget, int role);
    // Label6 or Label7: the count, shown and, for screen readers, named
    // after the counter's hint ("Ilość cyfr numeru: 7") and, while its edit
    // box has the focus, announced when the typing pauses.
    void ShowCount(QLabel* counter, const QString& count);
    // A stored or cleared slot, announced to screen readers.
    void AnnounceSlot(const char* what, int position);
    void UpdateRadioTabStops();
    void CreatePortChoice();
    void ConnectPortChoice();
    void RadioButton4Click();
    void ShowOtherPort();
    void PlaceOnScreen();
    QRect Scaled(int left, int top, int width, int height) const;
    template <typename Handler>
    void Run(Handler&& handler);
    std::unique_ptr<operations::RunObserver> CreateRunObserver();
    // The port that the radio buttons choose: COM1 to COM3 or the other
    // port; with none checked, the last one opened.
    std::string ChosenPortName() const;

    MessageBoxes& m_boxes;
    phonebook::PhoneBookTable m_table;
    // "dane.dat" in the folder the program runs in, at each load and save.
    storage::DataFile m_dataFile;
    // A child of the window that reads m_table: ~TForm1 deletes it while the
    // table is still there.
    PhoneBookModel* m_model;
    InputBlocker* m_inputBlocker;
    WindowActions* m_actions = nullptr;
    std::unique_ptr<DialogSeams> m_dialogs;
    ImportActions* m_imports = nullptr;
    ExportActions* m_exports = nullptr;
    PrintActions* m_printing = nullptr;
    CopiesActions* m_copies = nullptr;
    GridWorksheet* m_worksheet = nullptr;
    std::unique_ptr<HelpManual> m_help;
    // What screen readers are told that no control with the focus shows.
    Announcer* m_announcer = nullptr;
    std::unique_ptr<RunOnTaskbar> m_taskbarRun;
    std::unique_ptr<operations::RunObserver> m_runObserver;
    std::unique_ptr<operations::RunOperation> m_run;
    double m_scale = 1.0;
    // The table has been loaded (or its load has been set off), once per run.
    bool m_loaded = false;
    // The window has been placed by its real frame.
    bool m_placed = false;
    // EndProgram: this close is let through during a run.
    bool m_endingProgram = false;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_canvas = nullptr;
    // COM1 to COM3 and the other port, for screen readers the group "Port";
    // it draws nothing.
    QWidget* m_portGroup = nullptr;
    device::PortList* m_portList = nullptr;
    std::unique_ptr<QSettings> m_settings;
    std::string m_otherPort;
    // The one of COM1 to COM3 that was checked last, to go back to when the
    // chooser is cancelled with no other port.
    QRadioButton* m_previousPort = nullptr;
    bool m_otherCheckedAtPress = false;
};

}  // namespace app
