#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

class TDataSet;
class TField;

// Shows a dataset in any item view: one column per visible field (header = display
// label), one row per visible dataset row in the dataset's order. Edits go through
// the dataset (edit, write, post), so its events and row states stay in charge;
// read-only fields and binary blobs are not editable.
//
// Does not own the dataset; follows its inserts, deletes, moves and resets, and
// while the dataset's controls are disabled it keeps showing the old row count until
// the one reset at the end. User-interface thread only.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet* ADataSet, QObject* AParent = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    // Field shown in a column; nullptr outside the columns.
    TField* Field(int AColumn) const;
    // Column of a field by name; -1 when it is not shown.
    int ColumnOf(const QString& AFieldName) const;

    // Moves the dataset to a row, as a view's current index does (posting a pending edit).
    // False when the row does not exist or the pending edit could not be posted.
    bool SetCurrentRow(int ARow);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

signals:
    // The dataset's current row moved (row of this model, -1 for none).
    void CurrentRowChanged(int ARow);
    // An edit made through setData was refused; the text says why.
    void EditFailed(const QString& AMessage);

private:
    void DataSetBeginReset();
    void DataSetEndReset();
    void DataSetBeginInsert(int ARow);
    void DataSetEndInsert();
    void DataSetBeginRemove(int ARow);
    void DataSetEndRemove();
    void DataSetBeginMove(int AFrom, int ATo);
    void DataSetEndMove();
    void DataSetRowChanged(int ARow);
    void DataSetFrozen();
    void UpdateColumns();

    QPointer<TDataSet> FDataSet;
    QVector<int> FColumns; // field index per column
    bool FInReset = false;
    bool FFrozen = false;
    int FFrozenRows = 0;
};
