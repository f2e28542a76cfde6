// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

// The small dialog "Znajdź" over the window: a text and the buttons
// "Następny" and "Poprzedni", which move the grid to the next or previous
// slot that holds the text. It stays open beside the grid until closed.
class FindDialog : public QDialog {
public:
    // `find` moves the grid and tells which slot it found, as the dialog
    // shows it ("Pozycja 5: Dom, 0123"); none when no slot holds the text.
    using Finder = std::function<std::optional<QString>(const QString& text, bool forward)>;
    FindDialog(Finder find, QWidget* parent);

    QLineEdit* Text() const { return m_text; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }
    // What the last search came to: the slot found, or that none was.
    QLabel* Result() const { return m_result; }

private:
    void Search(bool forward);

    Finder m_findSlot;
    QLineEdit* m_text;
    QPushButton* m_next;
    QPushButton* m_previous;
    QLabel* m_result;
};

}  // namespace app
