// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "phonebook/phone_book_table.h"
#include "storage/table_copies.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace app {

// "Przywróć kopię…": the kept copies of the data file of this folder, newest
// first, each with its date, time, kind and how many slots it fills; beside
// the list, the filled slots of the copy picked and how each compares with
// the table, before anything changes. The user picks one and "Przywróć"
// closes the dialog accepted; the caller then loads Chosen() into the table.
class RestoreCopyDialog : public QDialog {
public:
    // `table` is the window's, only read, to compare the copies with.
    RestoreCopyDialog(std::vector<storage::TableCopy> copies, const QString& folder,
                      const phonebook::PhoneBookTable& table, QWidget* parent = nullptr);

    // The copy picked; nothing while none is.
    std::optional<storage::TableCopy> Chosen() const;

    QTreeWidget* const Copies;
    // The picked copy's filled slots: position, description, number, and
    // the slot in the table: "ta sama", "inna" or "pusta".
    QTreeWidget* const Preview;
    // How many slots the copy fills and how many a restore would change, or
    // why the copy cannot be read.
    QLabel* const Summary;
    QDialogButtonBox* const Buttons;
    QPushButton* RestoreButton() const;

    // "2026-12-24 11:30:05" as the list shows it: "24.12.2026" and "11:30:05".
    static QString DateText(const std::string& time);
    static QString TimeText(const std::string& time);

private:
    void ShowChosen();

    std::vector<storage::TableCopy> m_copies;
    const phonebook::PhoneBookTable& m_table;
};

}  // namespace app
