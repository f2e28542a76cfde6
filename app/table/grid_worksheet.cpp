// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table/grid_worksheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>

#include "app/common/message_boxes.h"
#include "app/common/qt_text.h"
#include "app/table/find_dialog.h"
#include "contacts/import_plan.h"
#include "contacts/number_cleaning.h"
#include "phonebook/pasted_rows.h"
#include "phonebook/phone_book_table.h"
#include "phonebook/slot_search.h"
#include "phonebook/table_edit.h"

namespace app {

namespace {

using phonebook::SlotContents;
using phonebook::SlotRange;
using phonebook::TableEdit;

// Carries out the edits, clipboard work and searches on a phone book table for the grid that shows
// it, with undo. Most edits change a copy of the contents and hand it to Apply, which pushes the
// difference as a TableCommand; the push runs redo(), and that writes the table. RecordChange
// serves changes made straight on the table: it compares the states before and after and pushes
// what differs. SelectedRange and Select translate between the grid's cells and ranges of slots,
// whose positions start at 0.
constexpr char kInsertRefused[] =
    "Nie można wstawić pustej pozycji: na końcu tabeli (do pozycji 127) nie ma pustego miejsca";

// One change of the table on the undo stack. Undoing and redoing it bring
// back the slots' texts and change marks and, given a way to select them,
// select the slots it changed.
class TableCommand : public QUndoCommand {
public:
    // Keeps a reference to the table, so the command must be gone before the table is.
    TableCommand(const QString& name, phonebook::PhoneBookTable& table, TableEdit edit,
                 std::function<void(SlotRange)> select, SlotRange before, SlotRange after)
        : QUndoCommand(name),
          m_table(table),
          m_edit(std::move(edit)),
          m_select(std::move(select)),
          m_before(before),
          m_after(after) {}

    // QUndoStack::push calls this at once, so a new command is carried out by being pushed.
    void redo() override {
        m_edit.Redo(m_table);
        if (m_select) {
            m_select(m_after);
        }
    }
    // For a command from Apply, m_before is what was selected before the edit; for one from
    // RecordChange it is the changed slots.
    void undo() override {
        m_edit.Undo(m_table);
        if (m_select) {
            m_select(m_before);
        }
    }

private:
    phonebook::PhoneBookTable& m_table;
    TableEdit m_edit;
    std::function<void(SlotRange)> m_select;
    SlotRange m_before;
    SlotRange m_after;
};

// The slots an edit changes, first to last.
SlotRange ChangedRange(const TableEdit& edit) {
    // Without changes there is no front() or back() to read.
    if (edit.Empty()) {
        return SlotRange{0, 0};
    }
    // Relies on the changes being in ascending order of position. Changes at 5, 7 and 9 give first
    // 5 and count 9 - 5 + 1 = 5, so unchanged slots in between are included.
    const int first = edit.Changes().front().position;
    return SlotRange{first, edit.Changes().back().position - first + 1};
}

}  // namespace

// The window becomes the QObject parent. Table, grid and boxes are only referred to and have to
// stay alive while this is in use. The grid may be null: then there is no selected range and
// Select does nothing. `inputBlocked` is called without a check, so it must hold a function.
GridWorksheet::GridWorksheet(phonebook::PhoneBookTable& table, QAbstractItemView* grid,
                             MessageBoxes& boxes, std::function<bool()> inputBlocked,
                             QWidget* window)
    : QObject(window),
      m_table(table),
      m_grid(grid),
      m_boxes(boxes),
      m_inputBlocked(std::move(inputBlocked)),
      m_window(window),
      m_undo(new QUndoStack(this)) {}

GridWorksheet::~GridWorksheet() {
    // The commands hold the table, which goes with the window; they go first.
    m_undo->clear();
}

// The noun is in the form that follows a verb in the undo texts: {3, 3} gives "pozycje 3–5", as in
// "Wytnij pozycje 3–5".
QString GridWorksheet::SlotsName(SlotRange range) {
    if (range.count == 1) {
        return QStringLiteral("pozycję %1").arg(range.first);
    }
    return QStringLiteral("pozycje %1–%2").arg(range.first).arg(range.Last());
}

void GridWorksheet::RecordChange(const QString& name, const std::function<void()>& change,
                                 Shown shown) {
    // Taken before `change` runs, as the change works directly on the table and leaves no other
    // trace of the old state.
    const std::vector<phonebook::SlotState> before = phonebook::ReadSlotStates(m_table);
    auto record = [&] {
        TableEdit edit = TableEdit::Between(before, phonebook::ReadSlotStates(m_table));
        if (edit.Empty()) {
            return;
        }
        const SlotRange changed = ChangedRange(edit);
        // Made, undone or redone, it shows the slots it changed, or leaves
        // the grid alone.
        std::function<void(SlotRange)> select;
        if (shown == Shown::SelectingTheSlots) {
            select = [this](SlotRange range) { Select(range); };
        }
        // Here the table already holds the new state; the redo() that push runs brings the same
        // state again, and selects the slots if that was asked for.
        m_undo->push(
            new TableCommand(name, m_table, std::move(edit), std::move(select), changed, changed));
    };
    try {
        change();
    } catch (...) {
        // Whatever was changed before the exception is recorded as well, so the user can undo a
        // change that stopped halfway. The exception then goes on to the caller.
        record();
        throw;
    }
    record();
}

// `contents` is the whole table as it should become, not just the changed slots. When nothing
// differs, no command is pushed, so the undo list gets no step without effect, but the selection
// still moves to `after`.
void GridWorksheet::Apply(const QString& name, const SlotContents& contents, SlotRange after) {
    TableEdit edit = phonebook::EditTo(m_table, contents);
    if (edit.Empty()) {
        Select(after);
        return;
    }
    // Read before the push, because the redo() it runs already moves the selection to `after`.
    const SlotRange before = SelectedRange().value_or(SlotRange{0, 0});
    m_undo->push(new TableCommand(
        name, m_table, std::move(edit), [this](SlotRange range) { Select(range); }, before, after));
}

// Reduces the selected cells to whole slots, from the lowest row to the highest: cells in rows 4
// to 6 give {4, 3}, whichever columns they are in. With no cell selected the current cell's row
// counts as a range of one.
std::optional<SlotRange> GridWorksheet::SelectedRange() const {
    if (m_grid == nullptr) {
        return std::nullopt;
    }
    // Both start outside the table, so the first index sets both, and `last` still at -1
    // afterwards means that no cell was selected.
    int first = phonebook::SlotCount;
    int last = -1;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes()) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    if (last >= 0) {
        return SlotRange{first, last - first + 1};
    }
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return SlotRange{current.row(), 1};
}

void GridWorksheet::Select(SlotRange range) {
    // Clamped first, so that the model is asked only for rows of the table.
    range = phonebook::ClampRange(range);
    if (m_grid == nullptr || range.count == 0) {
        return;
    }
    QAbstractItemModel* model = m_grid->model();
    // An invalid current index has column -1; the selection then starts in column 0. Otherwise the
    // user's column is kept.
    const int column = std::max(m_grid->currentIndex().column(), 0);
    const QModelIndex first = model->index(range.first, 0);
    const QModelIndex last = model->index(range.Last(), model->columnCount() - 1);
    // NoUpdate moves the current cell without touching the selection, which the next call replaces
    // with the full rows of the range.
    m_grid->selectionModel()->setCurrentIndex(model->index(range.first, column),
                                              QItemSelectionModel::NoUpdate);
    m_grid->selectionModel()->select(QItemSelection(first, last),
                                     QItemSelectionModel::ClearAndSelect);
    // The order matters when the range is taller than the view: the second call wins, and the
    // first slot ends up in sight.
    m_grid->scrollTo(model->index(range.Last(), column));
    m_grid->scrollTo(model->index(range.first, column));
}

void GridWorksheet::Copy() {
    if (const auto range = SelectedRange()) {
        QApplication::clipboard()->setText(ToQString(phonebook::FormatRows(m_table, *range)));
    }
}

void GridWorksheet::Cut() {
    const auto range = SelectedRange();
    if (!range) {
        return;
    }
    // Has to come before Apply, since Copy reads the texts from the table itself.
    Copy();
    SlotContents contents = phonebook::ReadContents(m_table);
    phonebook::ClearSlots(contents, *range);
    Apply(QStringLiteral("Wytnij ") + SlotsName(*range), contents, *range);
}

void GridWorksheet::Paste(phonebook::PastePlacement placement) {
    // With nothing selected the paste starts at position 0.
    const SlotRange at = SelectedRange().value_or(SlotRange{0, 1});
    const phonebook::PastePlan plan =
        phonebook::PlanPaste(FromQString(QApplication::clipboard()->text()), at.first, placement,
                             contacts::CleanPastedNumber);
    // A refused paste leaves here before anything is written, so the table and the undo list stay
    // as they were.
    if (plan.Refused()) {
        m_boxes.ShowActionError(plan.refusal);
        return;
    }
    SlotContents contents = phonebook::ReadContents(m_table);
    phonebook::WritePastedSlots(contents, plan.placed);
    // Each starts at the opposite end, so the loop finds the span whatever order the placed slots
    // come in.
    int first = phonebook::LastPosition;
    int last = 0;
    for (const phonebook::PastedSlot& slot : plan.placed) {
        first = std::min(first, slot.position);
        last = std::max(last, slot.position);
    }
    // Compares the number of slots with the span they cover. Positions 3, 4, 5 give 3 == 5 - 3 + 1
    // and "Wklej pozycje 3–5"; positions 3, 4, 7 span 5 slots and give "Wklej wiersze (3)".
    const int count = static_cast<int>(plan.placed.size());
    const QString name = count == 1 ? QStringLiteral("Wklej pozycję %1").arg(first)
                         : count == last - first + 1
                             ? QStringLiteral("Wklej ") + SlotsName(SlotRange{first, count})
                             : QStringLiteral("Wklej wiersze (%1)").arg(count);
    Apply(name, contents, SlotRange{first, last - first + 1});
}

void GridWorksheet::MoveUp() {
    const auto range = SelectedRange();
    SlotContents contents = phonebook::ReadContents(m_table);
    // A move that is not possible returns false, and the changed copy is simply dropped. Otherwise
    // the selection follows the slots: {5, 2} becomes {4, 2}, so that repeated calls carry the
    // same block on.
    if (range && phonebook::MoveUp(contents, *range)) {
        Apply(QStringLiteral("Przesuń w górę ") + SlotsName(*range), contents,
              SlotRange{range->first - 1, range->count});
    }
}

void GridWorksheet::MoveDown() {
    const auto range = SelectedRange();
    SlotContents contents = phonebook::ReadContents(m_table);
    if (range && phonebook::MoveDown(contents, *range)) {
        Apply(QStringLiteral("Przesuń w dół ") + SlotsName(*range), contents,
              SlotRange{range->first + 1, range->count});
    }
}

void GridWorksheet::InsertEmpty() {
    const auto range = SelectedRange();
    if (!range) {
        return;
    }
    SlotContents contents = phonebook::ReadContents(m_table);
    // Works on the copy, so a refusal costs the table nothing and only the message is shown.
    if (!phonebook::InsertEmpty(contents, *range)) {
        m_boxes.ShowActionInformation(kInsertRefused);
        return;
    }
    const QString name = range->count == 1
                             ? QStringLiteral("Wstaw pustą pozycję %1").arg(range->first)
                             : QStringLiteral("Wstaw puste ") + SlotsName(*range);
    Apply(name, contents, *range);
}

void GridWorksheet::Delete() {
    const auto range = SelectedRange();
    SlotContents contents = phonebook::ReadContents(m_table);
    if (range && phonebook::DeleteSlots(contents, *range)) {
        // The selection stays on the same positions, not on the slots that were there.
        Apply(QStringLiteral("Usuń ") + SlotsName(*range), contents, *range);
    }
}

// A function in m_askSwapPosition answers instead of the dialog when one is set. Nothing comes
// back when the user cancels.
std::optional<int> GridWorksheet::AskSwapPosition(int current) {
    if (m_askSwapPosition) {
        return m_askSwapPosition(current);
    }
    QInputDialog dialog(m_window);
    dialog.setWindowTitle(QStringLiteral("Zamień z pozycją"));
    dialog.setLabelText(QStringLiteral("Zamień pozycję %1 z pozycją:").arg(current));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(0, phonebook::LastPosition);
    // Proposes the slot below, or for the last position the one above: 5 offers 6, 127 offers 126,
    // so the value stays within the range.
    dialog.setIntValue(current < phonebook::LastPosition ? current + 1 : current - 1);
    dialog.setOkButtonText(QStringLiteral("Zamień"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.intValue();
}

void GridWorksheet::SwapWithAsked() {
    const auto range = SelectedRange();
    if (!range) {
        return;
    }
    // Only the first slot of a selected block takes part in the swap.
    const int current = range->first;
    const std::optional<int> other = AskSwapPosition(current);
    // The dialog runs its own event loop, so input may have become blocked while it was open;
    // hence the check after the answer.
    if (!other || m_inputBlocked()) {
        return;
    }
    // Read after the dialog, so that changes made to the table meanwhile are not overwritten with
    // older contents.
    SlotContents contents = phonebook::ReadContents(m_table);
    if (phonebook::SwapSlots(contents, current, *other)) {
        Apply(QStringLiteral("Zamień pozycje %1 i %2").arg(current).arg(*other), contents,
              SlotRange{*other, 1});
    }
}

void GridWorksheet::Sort(phonebook::SortKey key) {
    // The selected slots, or the whole table when one slot or none is
    // selected; then the selection stays as it was.
    const std::optional<SlotRange> selected = SelectedRange();
    SlotRange range = selected.value_or(SlotRange{0, phonebook::SlotCount});
    // One slot alone has nothing to be sorted against: {5, 1} sorts the whole table, while {5, 3}
    // sorts just positions 5 to 7.
    const bool whole = range.count < 2;
    if (whole) {
        range = SlotRange{0, phonebook::SlotCount};
    }
    SlotContents contents = phonebook::ReadContents(m_table);
    phonebook::SortSlots(contents, range, key);
    const QString name = key == phonebook::SortKey::Description
                             ? QStringLiteral("Sortuj według opisu")
                             : QStringLiteral("Sortuj według numeru");
    Apply(whole ? name : name + QStringLiteral(" ") + SlotsName(range), contents,
          whole ? selected.value_or(SlotRange{0, 1}) : range);
}

FindDialog* GridWorksheet::Find() const {
    return m_find;
}

// The dialog is made at the first call and used again afterwards, so it keeps its text and the
// place the user moved it to.
void GridWorksheet::ShowFind() {
    if (m_find == nullptr) {
        m_find = new FindDialog(
            // While a programming run lasts the grid stays where it is.
            [this](const QString& text, bool forward) -> std::optional<QString> {
                // An empty string rather than nullopt: the dialog then shows a blank result and
                // does not claim that the text is missing.
                if (m_inputBlocked()) {
                    return QString();
                }
                const std::optional<int> found = FindNext(text, forward);
                if (!found) {
                    return std::nullopt;
                }
                // Description and number go in with one call of arg(), which fills %2 and %3
                // together; with separate calls a description containing "%3" would have the
                // number put into it.
                return QStringLiteral("Pozycja %1: %2, %3")
                    .arg(*found)
                    .arg(ToQString(m_table.GetSlotDescription(*found)),
                         ToQString(m_table.GetSlotNumber(*found)));
            },
            m_window);
        // Beside the grid, over the window's free right part, so that the
        // slots found stay in sight.
        if (m_grid != nullptr) {
            // Gives the dialog its proper height before it is shown, as the centring below needs
            // it: beside a grid 400 high, a dialog 100 high starts 150 below the grid's top.
            m_find->adjustSize();
            m_find->move(m_grid->mapToGlobal(
                QPoint(m_grid->width() + 12, (m_grid->height() - m_find->height()) / 2)));
        }
    }
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->Text()->setFocus(Qt::OtherFocusReason);
    // Typing then replaces the text of the last search.
    m_find->Text()->selectAll();
}

// Searches from the first selected slot, or from -1 when there is none. As a slot found becomes
// the selection, the next call goes on from there; a search without a result leaves the selection
// alone.
std::optional<int> GridWorksheet::FindNext(const QString& text, bool forward) {
    const auto range = SelectedRange();
    const int from = range ? range->first : -1;
    const std::optional<int> found = phonebook::FindSlot(
        m_table, FromQString(text), from,
        forward ? phonebook::SearchDirection::Forward : phonebook::SearchDirection::Backward);
    if (found) {
        Select(SlotRange{*found, 1});
    }
    return found;
}

void GridWorksheet::ShowRepeatedNumbers() {
    m_boxes.ShowActionInformation(
        phonebook::DescribeRepeatedNumbers(phonebook::FindRepeatedNumbers(m_table)));
}

}  // namespace app
