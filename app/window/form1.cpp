// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form1.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <cmath>
#include <limits>

#include "app/common/artwork.h"
#include "app/common/help_manual.h"
#include "app/common/run_handler.h"
#include "app/common/single_line_validator.h"
#include "app/common/table_context.h"
#include "app/common/window_frame.h"
#include "app/contacts/export_actions.h"
#include "app/contacts/import_actions.h"
#include "app/copies/copies_actions.h"
#include "app/menu/window_actions.h"
#include "app/platform/taskbar_progress.h"
#include "app/printout/print_actions.h"
#include "app/table/grid_worksheet.h"
#include "app/table/phone_book_model.h"
#include "app/table/t_string_grid.h"
#include "app/window/announcer.h"
#include "app/window/input_blocker.h"
#include "app/window/t_bevel.h"
#include "device/port_paths.h"
#include "device/programming_run.h"
#include "device/serial_layer.h"
#include "operations/run_operation.h"

namespace app {

const char* const TForm1::Caption =
    "   Programator elektronicznej książki telefonicznej      V 2.0";

namespace {

constexpr int kDesignTextHeight = 13;
constexpr int kHintHideAfterMs = 2500;
constexpr int kTimerIntervalMs = 500;
// The client area as designed.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 553;

QFont WindowFont(int pixelSize) {
    // The window was drawn for MS Sans Serif; where it is missing, a font of
    // similar width stands in.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

// The text height as the layout was measured: ascent and descent, each
// rounded up to whole pixels.
double TextHeight(const QFontMetricsF& metrics) {
    return std::ceil(metrics.ascent()) + std::ceil(metrics.descent());
}

void SetHint(QWidget* widget, const char* hint) {
    widget->setToolTip(QString::fromUtf8(hint));
    widget->setToolTipDuration(kHintHideAfterMs);
}

}  // namespace

TForm1::TForm1(MessageBoxes& boxes, QWidget* parent)
    : TForm1(boxes, device::SystemSerialLayer(), device::SystemDeviceFolder(), parent) {
    SetPortSettings(ProgramSettings());
}

TForm1::TForm1(MessageBoxes& boxes, device::SerialLayer& serial, const std::string& deviceFolder,
               QWidget* parent)
    : QWidget(parent),
      m_boxes(boxes),
      m_model(new PhoneBookModel(m_table, this)),
      m_inputBlocker(new InputBlocker(this)),
      m_taskbarRun(std::make_unique<RunOnTaskbar>()) {
    // Before anything asks for the window's accessible interface, which Qt
    // keeps once made.
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(Caption));
    // The task bar's entry (X11's icon name) shows the application title.
    setWindowIconText(QString::fromStdString(ApplicationTitle(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString())));
    setWindowIcon(ProgramIcon());
    setFont(WindowFont(11));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    m_scale = TextHeight(QFontMetricsF(font())) / kDesignTextHeight;

    CreateControls();
    m_announcer = new Announcer(this);
    SetAccessibleRole(m_announcer->Widget(), QAccessible::Notification);
    m_runObserver = CreateRunObserver();
    m_run = std::make_unique<operations::RunOperation>(serial, deviceFolder, *m_runObserver);
    m_worksheet = new GridWorksheet(
        m_table, StringGrid1, m_boxes, [this] { return InputBlocked(); }, this);
    m_actions = new WindowActions(this, StringGrid1, m_boxes, [this] { return InputBlocked(); });
    CreateActions();
    ConnectHandlers();
    CreateFeatures();
    SetTabOrder();
    SetAccessibleTexts();
    PlaceOnScreen();
    StringGrid1->setFocus(Qt::OtherFocusReason);
    // The window's own closing is looked at before anything else that
    // watches it (the copy kept at the close): the filter installed last is
    // asked first.
    installEventFilter(this);
}

void TForm1::CreateFeatures() {
    m_dialogs = std::make_unique<DialogSeams>();
    const TableContext context{m_table,
                               [this](const QString& name, const std::function<void()>& change) {
                                   RecordTableChange(name, change);
                               },
                               m_boxes, *this, *m_dialogs};
    // The table files are one submenu, which the import and the exports
    // fill; it is there before their first entry goes in.
    m_actions->ShowAsSubmenu(WindowActions::Group::TableFiles,
                             QStringLiteral("Pliki tabeli i XLSX"));
    m_imports = new ImportActions(context, *m_actions);
    m_exports = new ExportActions(context, *m_actions);
    m_printing = new PrintActions(context, *m_actions);
    m_copies = new CopiesActions(context, *m_actions, *m_run);
}

TForm1::~TForm1() {
    // The grid's model reads the table and, as it goes, lets go of it; the
    // table is gone before QWidget hides and deletes the controls and the
    // window's other children. So the grid lets go of the model, and the
    // model goes, while the table is still there.
    StringGrid1->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // So do the undo stack's commands, which hold the table.
    delete m_worksheet;
    m_worksheet = nullptr;
    // And the features, which hold the table, the dialog seams and the run.
    delete m_copies;
    delete m_printing;
    delete m_exports;
    delete m_imports;
    m_copies = nullptr;
    m_printing = nullptr;
    m_exports = nullptr;
    m_imports = nullptr;
}

void TForm1::SetInputBlocked(bool blocked) {
    m_inputBlocker->SetBlocked(blocked);
}

bool TForm1::InputBlocked() const {
    return m_inputBlocker->Blocked();
}

QRect TForm1::Scaled(int left, int top, int width, int height) const {
    auto scale = [this](int value) { return static_cast<int>(std::lround(value * m_scale)); };
    return QRect(scale(left), scale(top), scale(width), scale(height));
}

QRect TForm1::OpeningGeometry(const QRect& available, const QMargins& frame,
                              const QSize& designed) {
    const QRect inside = available.marginsRemoved(frame);
    return QRect(inside.topLeft(), designed.boundedTo(inside.size()));
}

void TForm1::PlaceOnScreen() {
    // The window opens at the top left of the screen, its title bar whole on
    // it, and never larger than the screen's available area.
    QScreen* screen = this->screen();
    if (screen == nullptr) {
        return;
    }
    const QMargins frame = isVisible() ? MeasuredFrame(*this) : GuessedFrame(*screen);
    const QRect available = screen->availableGeometry();
    resize(OpeningGeometry(available, frame, QSize(kClientWidth, kClientHeight)).size());
    // A window's position is its frame's.
    move(available.topLeft());
}

void TForm1::SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void TForm1::CreateControls() {
    // The controls keep their places and sizes whatever the window's size;
    // when the window is smaller than they need, scroll bars come up.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    // Parented at once, so that the labels measure their texts in the window's font.
    m_canvas = new QWidget(m_scrollArea);
    m_canvas->setObjectName(QStringLiteral("Canvas"));
    m_canvas->setAutoFillBackground(true);
    m_canvas->setBackgroundRole(QPalette::Button);

    auto label = [this](const char* name, int left, int top, const char* text) {
        auto* control = new QLabel(m_canvas);
        control->setObjectName(QString::fromLatin1(name));
        control->move(Scaled(left, top, 0, 0).topLeft());
        SetLabelText(control, QString::fromUtf8(text));
        return control;
    };
    auto bevel = [this](const char* name, TBevel::Shape shape, QRect geometry) {
        auto* control = new TBevel(shape, m_canvas);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        return control;
    };
    auto edit = [this](const char* name, QRect geometry) {
        auto* control = new QLineEdit(m_canvas);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        control->setValidator(new SingleLineValidator(control));
        // The boxes take text of any length.
        control->setMaxLength(std::numeric_limits<int>::max());
        return control;
    };
    auto button = [this](const char* name, const char* caption, QRect geometry, const char* hint) {
        auto* control = new QPushButton(QString::fromUtf8(caption), m_canvas);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        control->setAutoDefault(false);
        SetHint(control, hint);
        return control;
    };
    // The radio buttons sit in a frame of their own that draws nothing, so
    // that screen readers have them as one group; on the canvas they keep
    // their places.
    const QRect ports = Scaled(576, 344, 113, 17).united(Scaled(576, 392, 113, 17));
    m_portGroup = new QWidget(m_canvas);
    m_portGroup->setObjectName(QStringLiteral("PortGroup"));
    SetAccessibleRole(m_portGroup, QAccessible::Grouping);
    m_portGroup->setGeometry(ports);
    auto radio = [this, ports](const char* name, const char* caption, int top) {
        auto* control = new QRadioButton(QString::fromUtf8(caption), m_portGroup);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(Scaled(576, top, 113, 17).translated(-ports.topLeft()));
        return control;
    };

    Label1 = label("Label1", 520, 120, "Pozycja");
    Label2 = label("Label2", 520, 152, "Opis numeru");
    Label3 = label("Label3", 520, 184, "Nr telefonu");
    Bevel1 = bevel("Bevel1", TBevel::Shape::Frame, Scaled(504, 48, 265, 225));
    Label4 = label("Label4", 561, 464, "");
    Label4->setFont(WindowFont(16));
    Label4->adjustSize();
    Label5 = label("Label5", 520, 440, "");
    Label5->setFont(WindowFont(16));
    Label5->adjustSize();
    Bevel2 = bevel("Bevel2", TBevel::Shape::Frame, Scaled(504, 312, 265, 225));
    Bevel3 = bevel("Bevel3", TBevel::Shape::BottomLine, Scaled(512, 312, 249, 113));
    Label6 = label("Label6", 744, 152, "0");
    SetHint(Label6, "Ilość znakow opisu numeru");
    Label7 = label("Label7", 744, 184, "0");
    SetHint(Label7, "Ilość cyfr numeru");

    StringGrid1 = new TStringGrid(m_model, m_scale, m_canvas);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(Scaled(8, 8, 473, 537));
    SetHint(StringGrid1, "Dane do zapisu");

    Edit1 = edit("Edit1", Scaled(584, 112, 73, 21));
    Edit2 = edit("Edit2", Scaled(584, 144, 153, 21));
    Edit3 = edit("Edit3", Scaled(584, 176, 153, 21));

    BitBtn1 = button("BitBtn1", "OK", Scaled(536, 224, 75, 25), "Zapis danych do tabeli");
    BitBtn1->setIcon(CheckMarkGlyph());
    BitBtn1->setIconSize(QSize(18, 18));
    BitBtn1->setDefault(true);
    // A default button clicks itself on Enter whatever the modifiers; the
    // window's rule is that Enter with Shift, Ctrl or Alt clicks nothing.
    BitBtn1->installEventFilter(this);

    CheckBox1 = new QCheckBox(QStringLiteral("Autoinkrementacja"), m_canvas);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(Scaled(560, 72, 121, 17));
    SetHint(CheckBox1,
            "Automatyczne zwiększanie numeru pozycji po dokonaniu wpisu danych do tabeli");

    Button1 = button("Button1", "&Programowanie", Scaled(528, 496, 89, 25), "Programowanie");
    RadioButton1 = radio("RadioButton1", "COM1", 344);
    RadioButton1->setChecked(true);
    RadioButton2 = radio("RadioButton2", "COM2", 368);
    RadioButton3 = radio("RadioButton3", "COM3", 392);
    m_previousPort = RadioButton1;
    CreatePortChoice();
    Button2 = button("Button2", "Wyczyść", Scaled(664, 224, 75, 25),
                     "Wyczyszczenie okreslonej pozycji tabeli ");
    Button3 = button("Button3", "&Zapis na dysk", Scaled(656, 496, 89, 25),
                     "Zapis danych z tabeli na dysk");

    // In the free space above the editor's frame, at its right edge.
    MoreButton =
        button("MoreButton", "Więcej…", Scaled(694, 16, 75, 25), "Dalsze działania na tabeli");
    MoreButton->setFocusPolicy(Qt::NoFocus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    Timer1->setTimerType(Qt::PreciseTimer);

    const QRect used = m_canvas->childrenRect();
    m_canvas->resize(used.right() + 1, used.bottom() + 1);
    m_scrollArea->setWidget(m_canvas);
}

void TForm1::ConnectHandlers() {
    // A click that reaches a button while the window's input is blocked, as
    // a screen reader's press action does without any input event, does
    // nothing.
    const struct {
        QPushButton* button;
        void (TForm1::*handler)();
    } clicks[] = {{BitBtn1, &TForm1::BitBtn1Click},
                  {Button1, &TForm1::Button1Click},
                  {Button2, &TForm1::Button2Click},
                  {Button3, &TForm1::Button3Click}};
    for (const auto& click : clicks) {
        connect(click.button, &QPushButton::clicked, this, [this, handler = click.handler] {
            if (InputBlocked()) {
                return;
            }
            Run([this, handler] { (this->*handler)(); });
        });
    }
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Run([this] { Edit2Change(); }); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Run([this] { Edit3Change(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Run([this] { Timer1Timer(); }); });

    // Without Alt, P and Z click their buttons whenever the focused control
    // takes no typed text; an edit box keeps the letters for itself. Alt+P
    // and Alt+Z are the buttons' own accelerators; Alt+Shift+P and
    // Alt+Shift+Z, which the accelerators do not match, work from every
    // control as well.
    const struct {
        Qt::Key key;
        QPushButton* button;
    } letters[] = {{Qt::Key_P, Button1}, {Qt::Key_Z, Button3}};
    for (const auto& letter : letters) {
        for (QKeyCombination key : {QKeyCombination(letter.key), Qt::SHIFT | letter.key,
                                    Qt::ALT | Qt::SHIFT | letter.key}) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            connect(shortcut, &QShortcut::activated, letter.button, &QPushButton::click);
        }
    }

    // A double click takes its slot into the editor; a single click and the
    // arrow keys only move the grid's current cell.
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (InputBlocked() || !index.isValid()) {
            return;
        }
        Run([this, row = index.row()] { TakeSlotIntoEditor(row); });
    });
    connect(MoreButton, &QPushButton::clicked, this,
            [this] { m_actions->Popup(MoreButton->mapToGlobal(MoreButton->rect().bottomLeft())); });

    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3}) {
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateRadioTabStops(); });
    }
    ConnectPortChoice();
}

void TForm1::SetTabOrder() {
    const QList<QWidget*> order = {StringGrid1,  Edit1,   Edit2,        Edit3,        BitBtn1,
                                   CheckBox1,    Button1, RadioButton1, RadioButton2, RadioButton3,
                                   RadioButton4, Button2, Button3};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    UpdateRadioTabStops();
}

void TForm1::UpdateRadioTabStops() {
    // Of the radio buttons only the checked one is a Tab stop.
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

template <typename Handler>
void TForm1::Run(Handler&& handler) {
    RunHandler(m_boxes, std::forward<Handler>(handler));
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize) {
        m_scrollArea->setGeometry(rect());
    }
    // By the window's first activation the window manager has framed it:
    // the guessed frame gives way to the real one. A window that opened
    // maximised (a shortcut set to run maximised) stays so: its place when
    // restored is the one given before it was shown.
    if (event->type() == QEvent::WindowActivate && !m_placed) {
        m_placed = true;
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            PlaceOnScreen();
        }
    }
    // The table is prepared and loaded once, when the window first comes up:
    // at its first showing or, for a window started minimised, when it is
    // first restored; at its first activation where that comes first. A
    // desktop that never activates the window still gets the table. From the
    // showing the load goes on once the window is up, so that its box does
    // not open inside the show.
    if (!m_loaded) {
        const bool activated = event->type() == QEvent::WindowActivate;
        const bool shown =
            (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) &&
            isVisible() && !isMinimized();
        if (activated) {
            m_loaded = true;
            Run([this] { FormActivate(); });
        } else if (shown) {
            m_loaded = true;
            QMetaObject::invokeMethod(
                this, [this] { Run([this] { FormActivate(); }); }, Qt::QueuedConnection);
        }
    }
    return handled;
}

namespace {

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool HasModifier(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
}

}  // namespace

void TForm1::EndProgram() {
    m_endingProgram = true;
    close();
    m_endingProgram = false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Close && m_run->Running() && !m_endingProgram) {
        // The run's window takes no close of its own: nothing is kept, and
        // the run goes on. Ending the program ends the run: the copies' watch
        // of the close interrupts it, which keeps what went out.
        event->ignore();
        return true;
    }
    if (watched == BitBtn1 &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key) && HasModifier(key)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter that the focused control leaves unhandled clicks the focused push
    // button, or else the default button "OK". With Shift, Ctrl or Alt it
    // clicks nothing.
    if (!IsEnter(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (HasModifier(event)) {
        return;
    }
    QWidget* focused = focusWidget();
    for (QPushButton* button : {BitBtn1, Button1, Button2, Button3}) {
        if (focused == button) {
            button->click();
            return;
        }
    }
    BitBtn1->click();
}

}  // namespace app
