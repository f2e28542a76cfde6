// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

namespace phonebook {
class PhoneBookTable;
}

namespace app {

// StringGrid1's view of the phone book: the fixed row and column of the
// table appear as the view's headers, the 128 x 2 slot cells as its body.
// It holds no text of its own: it reads the table at every request and
// passes on every change the table reports, so the grid always shows exactly
// what the operations read and write.
class PhoneBookModel : public QAbstractTableModel {
public:
    // The longest text that the view is given of a cell; a longer one shows
    // its beginning and "…", as the cell would elide it anyway.
    static constexpr size_t ShownTextLength = 1024;

    PhoneBookModel(phonebook::PhoneBookTable& table, QObject* parent = nullptr);
    ~PhoneBookModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void CellChanged(int row, int column);

    phonebook::PhoneBookTable& m_table;
};

}  // namespace app
