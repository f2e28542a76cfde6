// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "storage/table_copies.h"

class QDialogButtonBox;
class QPushButton;
class QTreeWidget;

namespace app {

// "Przywróć kopię…": the kept copies of the data file of this folder, newest
// first, each with its date, time, kind and how many slots it fills. The
// user picks one and "Przywróć" closes the dialog accepted; the caller then
// loads Chosen() into the table.
class RestoreCopyDialog : public QDialog {
public:
    RestoreCopyDialog(std::vector<storage::TableCopy> copies, const QString& folder,
                      QWidget* parent = nullptr);

    // The copy picked; nothing while none is.
    std::optional<storage::TableCopy> Chosen() const;

    QTreeWidget* const Copies;
    QDialogButtonBox* const Buttons;
    QPushButton* RestoreButton() const;

    // "2026-12-24 11:30:05" as the list shows it: "24.12.2026" and "11:30:05".
    static QString DateText(const std::string& time);
    static QString TimeText(const std::string& time);

private:
    std::vector<storage::TableCopy> m_copies;
};

}  // namespace app
