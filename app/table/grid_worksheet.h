// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "phonebook/pasted_rows.h"
#include "phonebook/worksheet.h"

class QAbstractItemView;
class QUndoStack;
class QWidget;

namespace phonebook {
class PhoneBookTable;
}

namespace app {

class FindDialog;
class MessageBoxes;

// The grid's worksheet actions: rows copied, cut and pasted through the
// clipboard, moved, inserted, deleted, swapped and sorted, slots found, and
// every change of the table kept on the undo stack. The decisions are the
// phone book's (phonebook/worksheet.h, pasted_rows.h, slot_search.h); here
// the grid's selection is read, the clipboard and the boxes are reached, and
// each change becomes one command on the stack.
class GridWorksheet : public QObject {
public:
    GridWorksheet(phonebook::PhoneBookTable& table, QAbstractItemView* grid, MessageBoxes& boxes,
                  std::function<bool()> inputBlocked, QWidget* window);
    ~GridWorksheet() override;

    QUndoStack& UndoStack() const { return *m_undo; }

    // Whether the grid shows a recorded change as it is made, undone and
    // redone: by selecting the slots it changed and scrolling to them, or
    // not at all, leaving the grid's current cell, selection and scroll
    // position as the user left them.
    enum class Shown { SelectingTheSlots, LeavingTheGrid };

    // Runs `change`, which writes the table, and puts what it changed on the
    // undo stack as one command named `name`; the change marks count as
    // part of it. A change that changes nothing puts nothing there. When
    // `change` throws, what it changed until then is recorded all the same.
    void RecordChange(const QString& name, const std::function<void()>& change,
                      Shown shown = Shown::SelectingTheSlots);

    // The selected slots; the current slot when nothing is selected.
    std::optional<phonebook::SlotRange> SelectedRange() const;

    void Copy();
    void Cut();
    // Rows from the clipboard, from the current slot on or at the positions
    // the rows carry.
    void Paste(phonebook::PastePlacement placement = phonebook::PastePlacement::FromFirstSlot);
    void MoveUp();
    void MoveDown();
    void InsertEmpty();
    void Delete();
    void SwapWithAsked();
    void Sort(phonebook::SortKey key);
    void ShowFind();
    // Moves the grid to the next or previous slot that holds the text and
    // returns it; none when no slot does.
    std::optional<int> FindNext(const QString& text, bool forward);
    void ShowRepeatedNumbers();

    // Asks the position to swap the current slot with; none when the user
    // gives up. Tests hand in their answer.
    using PositionAsker = std::function<std::optional<int>(int current)>;
    void SetSwapPositionAsker(PositionAsker asker) { m_askSwapPosition = std::move(asker); }
    FindDialog* Find() const;

    // Names of the commands, as the undo menu entries show them
    // ("Wyczyść pozycję 5"): one slot or a run of them.
    static QString SlotsName(phonebook::SlotRange range);

private:
    // Turns the table into `contents` as one command, and selects `after`.
    void Apply(const QString& name, const phonebook::SlotContents& contents,
               phonebook::SlotRange after);
    void Select(phonebook::SlotRange range);
    std::optional<int> AskSwapPosition(int current);

    phonebook::PhoneBookTable& m_table;
    QPointer<QAbstractItemView> m_grid;
    MessageBoxes& m_boxes;
    std::function<bool()> m_inputBlocked;
    QPointer<QWidget> m_window;
    QUndoStack* m_undo;
    PositionAsker m_askSwapPosition;
    QPointer<FindDialog> m_find;
};

}  // namespace app
