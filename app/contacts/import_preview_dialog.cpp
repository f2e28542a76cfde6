// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contacts/import_preview_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/single_line_validator.h"
#include "app/common/window_frame.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_limits.h"

namespace app {

namespace {

using contacts::ImportPlan;
using contacts::Placement;
using contacts::PlanRow;

// What the dialog opens at where the screen has room: the rows' columns side
// by side, and some twenty rows.
constexpr QSize kDesignedSize(1000, 600);

// Shows the rows an import would bring and lets the user tick, edit and place them before anything
// is stored. The dialog owns the plan, and the model only borrows a pointer to it, so the model
// must be given another pointer before a plan is destroyed. Ticks and edited descriptions go
// through setData() into the plan, and a new placement goes straight to it; the model's
// dataChanged then makes ShowPlan() rewrite the summary, the list and the button. Another choice
// of columns builds a new plan instead. Row heights follow separately, through a timer that
// measures what is in sight.
QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// What the file holds, a line's worth of each: a file may give a cell of
// megabytes.
QString FromFileText(const PlanRow& row) {
    QString text = Utf8(contacts::ShownText(row.source.description));
    if (!row.source.number.empty()) {
        // Two spaces part the number from the description, and only when there is one: "Biuro" and
        // "600" give "Biuro  600", an empty description and "600" give "600".
        text += (text.isEmpty() ? QString() : QStringLiteral("  ")) +
                Utf8(contacts::ShownText(row.source.number));
    }
    return text;
}

// What the cleaning did, and a number that the table holds already.
QString NotesText(const PlanRow& row) {
    QString notes = Utf8(contacts::FlagsText(row.flags));
    // Tests whether a position is present, not its value, so a number found at position 0 is noted
    // too.
    if (row.alreadyInTable) {
        notes += (notes.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("już w tabeli: pozycja %1").arg(*row.alreadyInTable);
    }
    return notes;
}

// A tooltip takes a text that looks like markup for markup; a file's text
// is shown as it stands, whatever it holds.
QString PlainTooltip(const QString& text) {
    // The conversion escapes the markup, and WhiteSpacePre keeps runs of spaces as they are in the
    // file; other texts need no conversion.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

// The edit box of a description: the editor's one-line rule and length.
class DescriptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the editor's creation is overridden: the base class still fills it from the model's
    // EditRole and hands the result to setData(). The view passes its own widget as the parent,
    // which owns the edit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(phonebook::MaxDescriptionLength);
        edit->setValidator(new SingleLineValidator(edit));
        return edit;
    }
};

}  // namespace

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

// The plan is borrowed, and null is allowed: the model then has no rows. A reset sends modelReset
// but no dataChanged, so a caller that wants the summary renewed must call ShowPlan() itself.
void ImportPreviewModel::SetPlan(ImportPlan* plan) {
    beginResetModel();
    m_plan = plan;
    endResetModel();
}

void ImportPreviewModel::Refresh() {
    // Without rows there is no valid index to announce, so nothing is emitted.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() || m_plan == nullptr ? 0 : static_cast<int>(m_plan->Rows().size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The order of the tests decides the text: a row that cannot be stored says so even if it is also
// left out. What remains after both tests is a row that wants a slot and found none.
QString ImportPreviewModel::NoPlaceText(const PlanRow& row) {
    if (!row.Storable()) {
        return QStringLiteral("nie do zapisu");
    }
    if (row.leftOut) {
        return QStringLiteral("pominięty");
    }
    return QStringLiteral("brak miejsca");
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the present plan, since an index kept from a longer plan would
    // read past its rows.
    if (!index.isValid() || m_plan == nullptr || index.row() >= rowCount()) {
        return QVariant();
    }
    const PlanRow& row = m_plan->Rows()[static_cast<size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == LeaveOut) {
        return row.leftOut ? Qt::Checked : Qt::Unchecked;
    }
    // Dark red marks a row that should be imported but found no slot; grey marks one left out or
    // not storable. Position 0 is a real slot, and the test is for a missing position only.
    if (role == Qt::ForegroundRole && !row.position) {
        return row.Storable() && !row.leftOut ? QVariant(QColor(Qt::darkRed))
                                              : QVariant(QColor(Qt::gray));
    }
    // The long texts whole in the tooltip as well: a word wider than its
    // column is cut where the rest wraps.
    if (role == Qt::ToolTipRole) {
        if (index.column() == Flags && !NotesText(row).isEmpty()) {
            return NotesText(row);
        }
        if (index.column() == FromFile) {
            return PlainTooltip(FromFileText(row));
        }
        return QVariant();
    }
    // This must come before the role filter below, which would turn EditRole away and open the
    // edit box empty.
    if (role == Qt::EditRole && index.column() == Description) {
        return ToQString(row.description);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return QVariant();
    }
    switch (index.column()) {
        case LeaveOut:
            // The column shows only a check box, so its state is given in words to screen readers
            // and no text is displayed.
            return role == Qt::AccessibleTextRole
                       ? QVariant(row.leftOut ? QStringLiteral("pominięty")
                                              : QStringLiteral("importowany"))
                       : QVariant();
        case Position:
            return row.position ? QString::number(*row.position) : NoPlaceText(row);
        case Description:
            return ToQString(row.description);
        case Number:
            return ToQString(row.number);
        case Flags:
            return NotesText(row);
        case FromFile:
            return FromFileText(row);
        default:
            return QVariant();
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return QVariant();
    }
    if (orientation == Qt::Vertical) {
        // Counts the preview's rows from 1, so section 0 shows 1. This is not the slot, which the
        // position column gives.
        return section + 1;
    }
    switch (section) {
        case LeaveOut:
            return QStringLiteral("Pomiń");
        case Position:
            return QStringLiteral("Pozycja");
        case Description:
            return QStringLiteral("Opis numeru");
        case Number:
            return QStringLiteral("Nr telefonu");
        case Flags:
            return QStringLiteral("Uwagi");
        case FromFile:
            return QStringLiteral("W pliku");
        default:
            return QVariant();
    }
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || m_plan == nullptr) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row that cannot be stored can be neither ticked nor edited, but it stays enabled and
    // selectable so that its notes can be read.
    const bool storable = m_plan->Rows()[static_cast<size_t>(index.row())].Storable();
    if (index.column() == LeaveOut && storable) {
        flags |= Qt::ItemIsUserCheckable;
    }
    if (index.column() == Description && storable) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// Takes two kinds of change, a description from the edit box and a tick from the check box, and
// answers false to any other. The plan may refuse either one; then nothing is emitted and the view
// keeps showing what the plan holds.
bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (m_plan != nullptr && index.isValid() && index.column() == Description &&
        role == Qt::EditRole) {
        if (!m_plan->SetDescription(static_cast<size_t>(index.row()),
                                    FromQString(value.toString()))) {
            return false;
        }
        // Announces the whole row rather than the one cell. The signal also runs ShowPlan(), so a
        // row listed as not fitting shows its new description there.
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
        return true;
    }
    if (m_plan == nullptr || !index.isValid() || index.column() != LeaveOut ||
        role != Qt::CheckStateRole) {
        return false;
    }
    // The tick arrives as a Qt::CheckState number; anything but Checked means that the row is
    // imported.
    const bool leaveOut = value.toInt() == Qt::Checked;
    if (!m_plan->SetLeftOut(static_cast<size_t>(index.row()), leaveOut)) {
        return false;
    }
    // The rows after it may move to other slots, or find one now.
    Refresh();
    return true;
}

// The order of the steps matters: the layout sets the ranges and the model, then the widgets get
// their first values, and the signals that change the plan are connected last. Connected earlier,
// the first values would already run PlacementChanged() or RebuildPlan().
ImportPreviewDialog::ImportPreviewDialog(const phonebook::PhoneBookTable& table,
                                         contacts::ImportSource source, const QString& fileName,
                                         QWidget* parent)
    : QDialog(parent),
      DescriptionColumn(new QComboBox(this)),
      NumberColumn(new QComboBox(this)),
      IntoFreeSlots(new QRadioButton(QStringLiteral("Do &wolnych pozycji, od pozycji:"), this)),
      FromPosition(new QSpinBox(this)),
      ReplaceTable(new QRadioButton(QStringLiteral("Zastąp &całą tabelę"), this)),
      Rows(new QTableView(this)),
      Summary(new QLabel(this)),
      NotFitting(new QListWidget(this)),
      Buttons(new QDialogButtonBox(this)),
      m_table(table),
      m_source(std::move(source)),
      m_model(new ImportPreviewModel(this)) {
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Importuj kontakty – podgląd"));
    setModal(true);
    m_plan = std::make_unique<ImportPlan>(m_table, m_source.rows);
    BuildLayout(fileName);
    FillColumnChoices();

    const auto first = m_plan->FirstFreePosition();
    // BuildLayout() must have set the range by now: a spin box starts with 0 to 99 and would cut a
    // higher position to 99. A table with no free position gives 0.
    FromPosition->setValue(first.value_or(0));
    IntoFreeSlots->setChecked(true);
    m_model->SetPlan(m_plan.get());
    ShowPlan();

    // The two radio buttons share a parent and exclude each other, so this one toggles whichever
    // of them is clicked, and one connection is enough.
    connect(IntoFreeSlots, &QRadioButton::toggled, this, [this] { PlacementChanged(); });
    connect(FromPosition, &QSpinBox::valueChanged, this, [this] { PlacementChanged(); });
    connect(DescriptionColumn, &QComboBox::currentIndexChanged, this, [this] { RebuildPlan(); });
    connect(NumberColumn, &QComboBox::currentIndexChanged, this, [this] { RebuildPlan(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { ShowPlan(); });
}

ImportPreviewDialog::~ImportPreviewDialog() {
    // The rows' widgets go after the timer that fits them: nothing of theirs
    // may start it any more.
    Rows->viewport()->removeEventFilter(this);
    disconnect(Rows->verticalScrollBar(), nullptr, this, nullptr);
    disconnect(Rows->horizontalHeader(), nullptr, this, nullptr);
    // Must precede SetPlan(nullptr), whose reset would otherwise start the timer again. Only
    // connections to the dialog are cut; the view still hears of the reset.
    disconnect(m_model, nullptr, this, nullptr);
    // The plan is a member and is destroyed before the model, which is a child object deleted
    // later by the base class. Clearing the pointer keeps the model from reading a destroyed plan.
    m_model->SetPlan(nullptr);
}

// Null until BuildLayout() has set the standard buttons.
QPushButton* ImportPreviewDialog::ImportButton() const {
    return Buttons->button(QDialogButtonBox::Ok);
}

void ImportPreviewDialog::BuildLayout(const QString& fileName) {
    auto* layout = new QVBoxLayout(this);
    // Both texts go in with one arg() call, so a "%2" within a file name is not taken for a place
    // marker.
    auto* file = new QLabel(
        QStringLiteral("Plik: %1 – %2")
            .arg(QFileInfo(fileName).fileName(), Utf8(contacts::SourceFormatName(m_source.format))),
        this);
    file->setObjectName(QStringLiteral("FileLabel"));
    file->setTextFormat(Qt::PlainText);
    layout->addWidget(file);

    // One widget holds the label and both choices, so that a single call hides or shows them
    // together.
    m_columns = new QWidget(this);
    auto* columns = new QGridLayout(m_columns);
    columns->setContentsMargins(0, 0, 0, 0);
    m_columnsLabel = new QLabel(
        QStringLiteral("Nie rozpoznano rodzaju pliku: wybierz kolumny z opisem i z numerem."),
        m_columns);
    columns->addWidget(m_columnsLabel, 0, 0, 1, 4);
    auto* descriptionLabel = new QLabel(QStringLiteral("&Opis numeru z kolumny:"), m_columns);
    descriptionLabel->setBuddy(DescriptionColumn);
    auto* numberLabel = new QLabel(QStringLiteral("&Nr telefonu z kolumny:"), m_columns);
    numberLabel->setBuddy(NumberColumn);
    DescriptionColumn->setParent(m_columns);
    NumberColumn->setParent(m_columns);
    columns->addWidget(descriptionLabel, 1, 0);
    columns->addWidget(DescriptionColumn, 1, 1);
    columns->addWidget(numberLabel, 1, 2);
    columns->addWidget(NumberColumn, 1, 3);
    columns->setColumnStretch(1, 1);
    columns->setColumnStretch(3, 1);
    layout->addWidget(m_columns);
    m_columns->setVisible(m_source.format == contacts::SourceFormat::OtherCsv);

    auto* placement = new QHBoxLayout;
    // Positions count from 0, so the last one is one less than the number of slots.
    FromPosition->setRange(0, phonebook::PhoneBookTable::SlotCount - 1);
    FromPosition->setAccessibleName(QStringLiteral("Od pozycji"));
    placement->addWidget(IntoFreeSlots);
    placement->addWidget(FromPosition);
    placement->addSpacing(24);
    placement->addWidget(ReplaceTable);
    placement->addStretch(1);
    layout->addLayout(placement);

    Rows->setObjectName(QStringLiteral("Rows"));
    Rows->setAccessibleName(QStringLiteral("Wiersze z pliku"));
    Rows->setModel(m_model);
    Rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rows->setSelectionMode(QAbstractItemView::SingleSelection);
    // A description is edited as in the window's editor: one line, 16
    // characters; F2 or a double click opens it.
    Rows->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate; its parent, the view, deletes it.
    Rows->setItemDelegateForColumn(ImportPreviewModel::Description, new DescriptionDelegate(Rows));
    // The notes and the file's text are wrapped, each row as tall as its
    // text needs: they are read whole, not guessed from a cut end. Only the
    // rows in sight are measured (FitRowsInSight): a file of fifty thousand
    // rows measured whole takes seconds at every tick.
    Rows->setWordWrap(true);
    Rows->setTextElideMode(Qt::ElideNone);
    Rows->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    // Widths from the font rather than from the rows, which may be thousands:
    // a description of 16 wide letters, a number of 16 digits.
    const QFontMetrics metrics(font());
    const int padding = metrics.averageCharWidth() * 2;
    Rows->setColumnWidth(ImportPreviewModel::LeaveOut,
                         metrics.horizontalAdvance(QStringLiteral("Pomiń")) + padding * 2);
    Rows->setColumnWidth(ImportPreviewModel::Position,
                         metrics.horizontalAdvance(QStringLiteral("nie do zapisu")) + padding);
    Rows->setColumnWidth(ImportPreviewModel::Description,
                         metrics.horizontalAdvance(QStringLiteral("Mmmmmmmmmmmmmmmm")) + padding);
    Rows->setColumnWidth(ImportPreviewModel::Number,
                         metrics.horizontalAdvance(QString(16, QLatin1Char('0'))) + padding);
    Rows->setColumnWidth(ImportPreviewModel::Flags, metrics.averageCharWidth() * 42);
    Rows->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Rows, 1);
    // With an interval of 0 the timer fires once the pending events are handled. Each start()
    // replaces the one before, so a burst of scrolling or resizing ends in one measurement.
    m_rowFitting.setSingleShot(true);
    m_rowFitting.setInterval(0);
    connect(&m_rowFitting, &QTimer::timeout, this, [this] { FitRowsInSight(); });
    const auto fitLater = [this] { m_rowFitting.start(); };
    // Heights are measured again when other rows come into sight, when a column's width changes
    // the wrapping, and when the plan's texts change. The event filter adds the resizing of the
    // view itself.
    connect(Rows->verticalScrollBar(), &QScrollBar::valueChanged, this, fitLater);
    connect(Rows->horizontalHeader(), &QHeaderView::sectionResized, this, fitLater);
    connect(m_model, &QAbstractItemModel::dataChanged, this, fitLater);
    connect(m_model, &QAbstractItemModel::modelReset, this, fitLater);
    Rows->viewport()->installEventFilter(this);

    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setWordWrap(true);
    layout->addWidget(Summary);
    m_notFittingLabel =
        new QLabel(QStringLiteral("Nie zmieszczą się w tabeli (zostaną pominięte):"), this);
    m_notFittingLabel->setBuddy(NotFitting);
    layout->addWidget(m_notFittingLabel);
    NotFitting->setObjectName(QStringLiteral("NotFitting"));
    // About five lines high at most; a longer list scrolls and leaves the room to the rows.
    NotFitting->setMaximumHeight(QFontMetrics(font()).height() * 5);
    layout->addWidget(NotFitting);

    Buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ImportButton()->setText(QStringLiteral("&Importuj"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Anuluj"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);
    resize(kDesignedSize);
}

QRect ImportPreviewDialog::FittedGeometry(const QRect& available, const QMargins& frame,
                                          const QSize& designed) {
    const QRect inside = available.marginsRemoved(frame);
    // The smaller of each dimension is taken on its own. An available area of 1280 by 800 at (0,
    // 0) with a frame of 8 left, 31 top, 8 right and 8 bottom leaves 1264 by 761, so 1000 by 600
    // fits and lands at (140, 112). An area of 800 by 600 leaves 784 by 561, and the dialog fills
    // it.
    QRect client(QPoint(0, 0), designed.boundedTo(inside.size()));
    client.moveCenter(inside.center());
    return client;
}

// Only watches: the event is passed on, so the view still handles its own resize.
bool ImportPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Rows->viewport() && event->type() == QEvent::Resize) {
        m_rowFitting.start();
    }
    return QDialog::eventFilter(watched, event);
}

void ImportPreviewDialog::FitRowsInSight() {
    const int count = m_model->rowCount();
    if (count == 0) {
        return;
    }
    // A row grown or shrunk moves the last one in sight: measured until it
    // stays, each row once.
    const int first = std::max(Rows->rowAt(0), 0);
    int measured = first;
    for (;;) {
        const int last = Rows->rowAt(Rows->viewport()->height() - 1);
        // -1 at the bottom edge means that the rows end above it, so all up to the last are in
        // sight. If rows 0 to 9 shrink and 14 becomes the last in sight, the next round measures
        // 10 to 14; if they grow, the last moves up and the loop ends. As `measured` only rises,
        // it ends at the row count at the latest.
        const int end = last < 0 ? count : last + 1;
        if (measured >= end) {
            break;
        }
        for (; measured < end; ++measured) {
            Rows->resizeRowToContents(measured);
        }
    }
}

void ImportPreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing sets the geometry; a dialog hidden and shown again keeps the size and
    // place the user gave it.
    if (!m_fitted) {
        m_fitted = true;
        FitToScreen();
    }
}

void ImportPreviewDialog::FitToScreen() {
    // The parent's screen is preferred, since the dialog should open where its window is.
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    if (screen == nullptr) {
        return;
    }
    // Before the window manager has framed the dialog its frame is unknown:
    // a title bar and borders of the usual size are counted instead.
    const QMargins frame =
        frameGeometry() == geometry() ? GuessedFrame(*screen) : MeasuredFrame(*this);
    setGeometry(FittedGeometry(screen->availableGeometry(), frame, kDesignedSize));
}

void ImportPreviewDialog::FillColumnChoices() {
    for (QComboBox* box : {DescriptionColumn, NumberColumn}) {
        // The first item added to an empty box becomes the current one; the blocker keeps that
        // from being signalled as a choice.
        const QSignalBlocker quiet(box);
        box->addItem(QStringLiteral("(żadna)"), -1);
        for (size_t i = 0; i < m_source.columnNames.size(); ++i) {
            // The text counts columns from 1 and the data from 0: the first column, "Name", reads
            // "1: Name" and holds 0, while "(żadna)" holds -1. The name goes in last, so a "%1" in
            // it stays as it is.
            box->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(Utf8(m_source.columnNames[i])),
                         static_cast<int>(i));
        }
    }
    DescriptionColumn->setCurrentIndex(DescriptionColumn->findData(m_source.descriptionColumn));
    NumberColumn->setCurrentIndex(NumberColumn->findData(m_source.numberColumn));
}

// Starts again from the source's columns, so ticks and descriptions edited in the old plan are not
// carried over; only the placement is.
void ImportPreviewDialog::RebuildPlan() {
    const Placement placement = m_plan->CurrentPlacement();
    auto plan = std::make_unique<ImportPlan>(
        m_table, contacts::RowsFromColumns(m_source, DescriptionColumn->currentData().toInt(),
                                           NumberColumn->currentData().toInt()));
    plan->SetPlacement(placement);
    // The model must point to the new plan before the next line destroys the old one. Moving the
    // unique_ptr leaves the plan at the same address, so the pointer stays valid.
    m_model->SetPlan(plan.get());
    m_plan = std::move(plan);
    // Called directly, because the model's reset does not emit the dataChanged that otherwise
    // leads here.
    ShowPlan();
}

// Reads the widgets' present state, whichever signal called it, and changes the existing plan, so
// ticks and edited descriptions stay.
void ImportPreviewDialog::PlacementChanged() {
    Placement placement;
    if (ReplaceTable->isChecked()) {
        placement.mode = Placement::Mode::ReplaceTable;
    } else {
        placement.mode = Placement::Mode::FreeSlotsFrom;
        placement.from = FromPosition->value();
    }
    // The disabled box keeps its value, so going back to the free slots uses the same position
    // again.
    FromPosition->setEnabled(!ReplaceTable->isChecked());
    m_plan->SetPlacement(placement);
    // Its dataChanged also runs ShowPlan() and the measuring of rows.
    m_model->Refresh();
}

// Writes the plan's state into the widgets and never changes the plan, so it can run after any
// change without setting off another.
void ImportPreviewDialog::ShowPlan() {
    const auto& rows = m_plan->Rows();
    int leftOut = 0;
    int unstorable = 0;
    for (const PlanRow& row : rows) {
        // Tested first, as in NoPlaceText(), so that a row is counted once and under the same
        // heading as in its position column.
        if (!row.Storable()) {
            ++unstorable;
        } else if (row.leftOut) {
            ++leftOut;
        }
    }
    const std::vector<size_t> notFitting = m_plan->RowsThatDoNotFit();
    QString summary = Utf8(contacts::TallyText(*m_plan));
    // Only counts above zero are named: 3 left out and 1 not storable add " Numery pominiętych: 3,
    // nie do zapisu: 1.".
    QStringList numbers;
    if (leftOut > 0) {
        numbers << QStringLiteral("pominiętych: %1").arg(leftOut);
    }
    if (unstorable > 0) {
        numbers << QStringLiteral("nie do zapisu: %1").arg(unstorable);
    }
    if (!notFitting.empty()) {
        numbers << QStringLiteral("nie zmieści się: %1").arg(notFitting.size());
    }
    if (!numbers.isEmpty()) {
        summary +=
            QStringLiteral(" Numery ") + numbers.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (m_plan->CurrentPlacement().mode == Placement::Mode::ReplaceTable) {
        summary += QStringLiteral(" Dotychczasowa zawartość tabeli zostanie usunięta.");
    }
    summary += QStringLiteral(" Nic nie zostanie zapisane na dysku, dopóki nie zapiszesz tabeli.");
    Summary->setText(summary);

    NotFitting->clear();
    // These are indexes into the plan's rows, not positions in the table.
    for (size_t index : notFitting) {
        const PlanRow& row = rows[index];
        NotFitting->addItem(
            QStringLiteral("%1  %2").arg(ToQString(row.description), ToQString(row.number)));
    }
    m_notFittingLabel->setVisible(!notFitting.empty());
    NotFitting->setVisible(!notFitting.empty());
    // The plan decides whether there is anything to import; it is asked after each change, so the
    // last tick can switch the button off.
    ImportButton()->setEnabled(m_plan->Imports());
}

}  // namespace app
