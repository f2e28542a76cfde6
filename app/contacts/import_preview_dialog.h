// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <memory>

#include "contacts/import_plan.h"
#include "contacts/import_source.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace phonebook {
class PhoneBookTable;
}

namespace app {

// The preview's rows: the tick that leaves a row out, where it goes, the
// description and the number exactly as the slot will hold them, what the
// cleaning did, and what the file said. It reads the plan at every request;
// the plan decides everything.
class ImportPreviewModel : public QAbstractTableModel {
public:
    enum Column { LeaveOut, Position, Description, Number, Flags, FromFile, ColumnCount };

    explicit ImportPreviewModel(QObject* parent = nullptr);

    // The plan shown; the model changes it only through its ticks.
    void SetPlan(contacts::ImportPlan* plan);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Every row anew: a tick or a new placement moves the rows after it.
    void Refresh();

    // The text of the position column for a row that gets no slot.
    static QString NoPlaceText(const contacts::PlanRow& row);

private:
    contacts::ImportPlan* m_plan = nullptr;
};

// The import's preview: what the file brings and where it goes, before the
// table changes. For a CSV file of no known kind the user picks the columns
// of the description and of the number; the rows go into the free slots from
// a chosen position (the first free one at first), or replace the whole
// table; rows that find no slot are listed. "Importuj" closes it accepted;
// the caller then stores Plan() into the table.
class ImportPreviewDialog : public QDialog {
public:
    ImportPreviewDialog(const phonebook::PhoneBookTable& table, contacts::ImportSource source,
                        const QString& fileName, QWidget* parent = nullptr);
    ~ImportPreviewDialog() override;

    const contacts::ImportPlan& Plan() const { return *m_plan; }

    // The dialog's client area on a screen whose available area is
    // `available`, for a window frame of `frame`: `designed` where it fits
    // with its frame, else as large as fits, centred in the available area,
    // so that the title bar and the buttons at the bottom are on the screen.
    static QRect FittedGeometry(const QRect& available, const QMargins& frame,
                                const QSize& designed);

    // Shown only for a CSV file of no known kind.
    QComboBox* const DescriptionColumn;
    QComboBox* const NumberColumn;
    QRadioButton* const IntoFreeSlots;
    QSpinBox* const FromPosition;
    QRadioButton* const ReplaceTable;
    QTableView* const Rows;
    QLabel* const Summary;
    QListWidget* const NotFitting;
    QDialogButtonBox* const Buttons;
    QPushButton* ImportButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout(const QString& fileName);
    // Sized and placed on the screen the dialog opens on, with its frame.
    void FitToScreen();
    // The rows in sight as tall as their wrapped texts need.
    void FitRowsInSight();
    void FillColumnChoices();
    // A new plan from the rows of the chosen columns, keeping the placement.
    void RebuildPlan();
    void PlacementChanged();
    void ShowPlan();

    const phonebook::PhoneBookTable& m_table;
    contacts::ImportSource m_source;
    std::unique_ptr<contacts::ImportPlan> m_plan;
    ImportPreviewModel* m_model;
    QLabel* m_columnsLabel = nullptr;
    QWidget* m_columns = nullptr;
    QLabel* m_notFittingLabel = nullptr;
    bool m_fitted = false;
    QTimer m_rowFitting;
};

}  // namespace app
