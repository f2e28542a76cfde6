#pragma once

#include <QAbstractTableModel>
#include <array>
#include <string>

// The phone book: 128 slots of a description and a number, held as the cells
// of a 3-column, 129-row grid of Windows-1250 texts. Row 0 carries the column
// headers, column 0 the position labels; slot p lives in row p + 1.
//
// The table checks nothing: the callers keep positions within 0..127 and the
// texts within the slot limits. It is also the model that StringGrid1 shows:
// the fixed row and column appear as the view's headers, the 128 x 2 slot
// cells as its body, so the view always shows exactly what the operations
// read and write.
class PhoneBookTable : public QAbstractTableModel {
public:
    static constexpr int SlotCount = 128;
    static constexpr int MaxDescriptionLength = 16;
    static constexpr int MaxNumberLength = 16;
    static constexpr int GridColumnCount = 3;
    static constexpr int GridRowCount = SlotCount + 1;
    // The longest text that the view is given of a cell; a longer one shows
    // its beginning and "…", as the cell would elide it anyway.
    static constexpr size_t ShownTextLength = 1024;

    explicit PhoneBookTable(QObject* parent = nullptr);

    void ResetTableLabels();
    std::string GetSlotDescription(int p) const;
    std::string GetSlotNumber(int p) const;
    void SetSlotDescription(int p, const std::string& text);
    void SetSlotNumber(int p, const std::string& text);
    void MarkSlotChanged(int p);

    // The text of any grid cell, the fixed row and column included.
    const std::string& Cell(int row, int column) const;

    static std::string PlainLabel(int p);
    static std::string ChangedLabel(int p);

    // QAbstractTableModel: the body holds the slots, the headers the fixed cells.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void WriteCell(int row, int column, const std::string& text);

    std::array<std::array<std::string, GridColumnCount>, GridRowCount> m_cells;
};
