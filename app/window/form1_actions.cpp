// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCoreApplication>
#include <QUndoStack>

#include "app/common/help_manual.h"
#include "app/common/qt_text.h"
#include "app/menu/window_actions.h"
#include "app/table/grid_worksheet.h"
#include "app/table/t_string_grid.h"
#include "app/window/form1.h"

namespace app {

// The menu of the window's further actions, filled group by group. The
// order of the groups is WindowActions::Group's; within a group, the order
// of the calls here. Each part of the window adds its own group's actions.
// The letters marked here are the customary ones ("&Kopiuj", "Wy&tnij");
// the other entries share out the rest.

namespace {

using Group = WindowActions::Group;
using Scope = WindowActions::Scope;

}  // namespace

void TForm1::CreateActions() {
    AddHistoryActions();
    AddGridActions();
    AddHelpAction();
}

QUndoStack& TForm1::UndoStack() {
    return m_worksheet->UndoStack();
}

void TForm1::RecordTableChange(const QString& name, const std::function<void()>& change) {
    m_worksheet->RecordChange(name, change);
}

void TForm1::AddHistoryActions() {
    // Undo and redo over every change of the table, named after the change
    // ("Cofnij: Wyczyść pozycję 5"). The edit boxes keep their own Ctrl+Z.
    QUndoStack& stack = UndoStack();
    QAction* undo =
        m_actions->Add(Group::History, QStringLiteral("&Cofnij"), [&stack] { stack.undo(); },
                       {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    undo->setObjectName(QStringLiteral("UndoAction"));
    QAction* redo = m_actions->Add(
        Group::History, QStringLiteral("&Ponów"), [&stack] { stack.redo(); },
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setObjectName(QStringLiteral("RedoAction"));
    // The step's name may hold a file's name: its "&" is shown, and takes
    // no letter from the entry.
    auto named = [](const char* verb, const QString& what) {
        return what.isEmpty() ? QString::fromUtf8(verb)
                              : QString::fromUtf8(verb) + ": " + LiteralCaption(what);
    };
    auto update = [=, &stack] {
        undo->setEnabled(stack.canUndo());
        undo->setText(named("&Cofnij", stack.undoText()));
        redo->setEnabled(stack.canRedo());
        redo->setText(named("&Ponów", stack.redoText()));
    };
    connect(&stack, &QUndoStack::indexChanged, this, update);
    connect(&stack, &QUndoStack::cleanChanged, this, update);
    update();
}

void TForm1::AddGridActions() {
    GridWorksheet& sheet = *m_worksheet;
    auto add = [this](Group group, const char* text, std::function<void()> handler,
                      const QList<QKeySequence>& keys = {}, Scope scope = Scope::Grid) {
        return m_actions->Add(group, QString::fromUtf8(text), std::move(handler), keys, scope);
    };

    add(Group::Slot, "&Edytuj pozycję",
        [this] {
            const QModelIndex current = StringGrid1->currentIndex();
            if (current.isValid()) {
                TakeSlotIntoEditor(current.row());
            }
        },
        {QKeySequence(Qt::Key_F2)});
    add(Group::Slot, "Za&mień z pozycją…", [&sheet] { sheet.SwapWithAsked(); });

    add(Group::Clipboard, "&Kopiuj", [&sheet] { sheet.Copy(); },
        {QKeySequence(Qt::CTRL | Qt::Key_C)});
    add(Group::Clipboard, "Wy&tnij", [&sheet] { sheet.Cut(); },
        {QKeySequence(Qt::CTRL | Qt::Key_X)});
    add(Group::Clipboard, "&Wklej", [&sheet] { sheet.Paste(); },
        {QKeySequence(Qt::CTRL | Qt::Key_V)});
    add(Group::Clipboard, "Wklej na pozycje z wierszy",
        [&sheet] { sheet.Paste(phonebook::PastePlacement::AtRowPositions); },
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});

    // The rows' moves share one entry too, which leaves the menu a letter
    // for each of its entries, "Pomoc" the last among them.
    m_actions->ShowAsSubmenu(Group::Rows, QStringLiteral("Wiersze"));
    add(Group::Rows, "Przesuń w &górę", [&sheet] { sheet.MoveUp(); },
        {QKeySequence(Qt::CTRL | Qt::Key_Up)});
    add(Group::Rows, "Przesuń w dół", [&sheet] { sheet.MoveDown(); },
        {QKeySequence(Qt::CTRL | Qt::Key_Down)});
    add(Group::Rows, "Wst&aw pustą pozycję", [&sheet] { sheet.InsertEmpty(); },
        {QKeySequence(Qt::Key_Insert)});
    add(Group::Rows, "&Usuń pozycję", [&sheet] { sheet.Delete(); },
        {QKeySequence(Qt::CTRL | Qt::Key_Delete)});

    // The two orders share one entry of the menu, which has fewer letters to
    // give than it would have entries.
    m_actions->ShowAsSubmenu(Group::Sort, QStringLiteral("&Sortuj"));
    add(Group::Sort, "według &opisu", [&sheet] { sheet.Sort(phonebook::SortKey::Description); });
    add(Group::Sort, "według &numeru", [&sheet] { sheet.Sort(phonebook::SortKey::Number); });

    add(
        Group::Find, "&Znajdź…", [&sheet] { sheet.ShowFind(); },
        {QKeySequence(Qt::CTRL | Qt::Key_F)}, Scope::Window);
    add(Group::Find, "Znajdź powtórzone numery", [&sheet] { sheet.ShowRepeatedNumbers(); });
}

void TForm1::AddHelpAction() {
    // F1 works wherever the focus is; like every action, not during a run.
    m_help = std::make_unique<HelpManual>(m_boxes, QCoreApplication::applicationDirPath());
    QAction* help = m_actions->Add(Group::Help, QStringLiteral("Pomoc"), [this] { m_help->Open(); },
                                   {QKeySequence(Qt::Key_F1)});
    help->setObjectName(QStringLiteral("HelpAction"));
}

}  // namespace app
