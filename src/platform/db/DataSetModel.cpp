/*
 * Presents a TDataSet as a Qt table: each column is one visible field and each row one shown
 * record of the dataset. The constructor connects the dataset's begin and end signals to the
 * matching Qt begin and end calls, so views hear of resets, inserts, removals and moves in the
 * order Qt requires. Edits and row changes coming from views go to the dataset, and their
 * exceptions come back as EditFailed. While controls are frozen, the row count stays at its value
 * when freezing, until a thaw or a reset.
 */
#include "platform/db/DataSetModel.h"

#include "platform/db/DataSet.h"

namespace {
// A dataset error gives its own message; any other exception gives its what() text read as UTF-8.
QString MessageOf(const std::exception& AError)
{
    if (const auto* error = dynamic_cast<const EDataSetError*>(&AError))
        return error->Message();
    return QString::fromUtf8(AError.what());
}
} // namespace

TDataSetModel::TDataSetModel(TDataSet* ADataSet, QObject* AParent)
    : QAbstractTableModel(AParent)
    , FDataSet(ADataSet)
{
    // Runs before the null check, so a model without a dataset has no columns.
    UpdateColumns();
    if (!ADataSet)
        return;
    connect(ADataSet, &TDataSet::BeginResetRows, this, &TDataSetModel::DataSetBeginReset);
    connect(ADataSet, &TDataSet::EndResetRows, this, &TDataSetModel::DataSetEndReset);
    connect(ADataSet, &TDataSet::BeginInsertRow, this, &TDataSetModel::DataSetBeginInsert);
    connect(ADataSet, &TDataSet::EndInsertRow, this, &TDataSetModel::DataSetEndInsert);
    connect(ADataSet, &TDataSet::BeginRemoveRow, this, &TDataSetModel::DataSetBeginRemove);
    connect(ADataSet, &TDataSet::EndRemoveRow, this, &TDataSetModel::DataSetEndRemove);
    connect(ADataSet, &TDataSet::BeginMoveRow, this, &TDataSetModel::DataSetBeginMove);
    connect(ADataSet, &TDataSet::EndMoveRow, this, &TDataSetModel::DataSetEndMove);
    connect(ADataSet, &TDataSet::RowChanged, this, &TDataSetModel::DataSetRowChanged);
    connect(ADataSet, &TDataSet::ControlsFrozen, this, &TDataSetModel::DataSetFrozen);
    connect(ADataSet, &TDataSet::ControlsThawed, this, [this] { FFrozen = false; });
    connect(ADataSet, &TDataSet::CurrentRowChanged, this, &TDataSetModel::CurrentRowChanged);
    // A dataset that goes first takes its rows with it.
    connect(ADataSet, &QObject::destroyed, this, [this] {
        // Emptying the columns makes Field return null for every column, so data, flags and
        // headers give nothing afterwards.
        beginResetModel();
        FColumns.clear();
        FFrozen = false;
        endResetModel();
    });
}

void TDataSetModel::UpdateColumns()
{
    FColumns.clear();
    if (!FDataSet)
        return;
    // FColumns maps a model column to a field index, skipping hidden fields: with fields 0, 1 and
    // 2 and field 1 hidden, FColumns is {0, 2} and column 1 shows field 2.
    for (int f = 0; f < FDataSet->FieldCount(); ++f) {
        if (FDataSet->Fields(f)->Visible())
            FColumns << f;
    }
}

TField* TDataSetModel::Field(int AColumn) const
{
    // The last test covers a column list built before the dataset lost fields.
    if (!FDataSet || AColumn < 0 || AColumn >= FColumns.size() || FColumns[AColumn] >= FDataSet->FieldCount())
        return nullptr;
    return FDataSet->Fields(FColumns[AColumn]);
}

int TDataSetModel::ColumnOf(const QString& AFieldName) const
{
    for (int c = 0; c < FColumns.size(); ++c) {
        const TField* field = Field(c);
        if (field && field->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool TDataSetModel::SetCurrentRow(int ARow)
{
    if (!FDataSet || !FDataSet->Active() || ARow < 0 || ARow >= FDataSet->RecordCount())
        return false;
    // Model rows count from 0 and SetRecNo from 1, so row 0 is record 1 below; the current row
    // itself needs no move.
    if (ARow == FDataSet->CurrentRow())
        return true;
    try {
        FDataSet->SetRecNo(ARow + 1);
    } catch (const std::exception& e) {
        // Views call this from their event handlers, where nothing may escape.
        emit EditFailed(MessageOf(e));
        return false;
    }
    return true;
}

int TDataSetModel::rowCount(const QModelIndex& AParent) const
{
    if (AParent.isValid() || !FDataSet)
        return 0;
    // A frozen model keeps reporting the count taken in DataSetFrozen, whatever the dataset holds
    // meanwhile.
    return FFrozen ? FFrozenRows : FDataSet->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FColumns.size();
}

QVariant TDataSetModel::data(const QModelIndex& AIndex, int ARole) const
{
    const TField* field = AIndex.isValid() ? Field(AIndex.column()) : nullptr;
    if (!field || (ARole != Qt::DisplayRole && ARole != Qt::EditRole))
        return QVariant();
    // Pictures and other binary data have no text to show.
    if (ARole == Qt::DisplayRole && field->DataType() == ftBlob)
        return QVariant();
    return FDataSet->RowValue(AIndex.row(), FColumns[AIndex.column()]);
}

bool TDataSetModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    // The flags check also rejects invalid indexes, unknown columns, read-only fields and blobs,
    // so FColumns is indexed only within its range below.
    if (ARole != Qt::EditRole || !(flags(AIndex) & Qt::ItemIsEditable))
        return false;
    try {
        FDataSet->SetRowValue(AIndex.row(), FColumns[AIndex.column()], AValue);
    } catch (const std::exception& e) {
        // Views call this from their event handlers, where nothing may escape.
        emit EditFailed(MessageOf(e));
        return false;
    }
    return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& AIndex) const
{
    const TField* field = AIndex.isValid() ? Field(AIndex.column()) : nullptr;
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Display-only columns stay editable: a check mark in a selection list is one,
    // and writing it must not make the row look changed.
    if (!field->ReadOnly() && field->DataType() != ftBlob)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant TDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ARole != Qt::DisplayRole)
        return QVariant();
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    const TField* field = Field(ASection);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

void TDataSetModel::DataSetBeginReset()
{
    // Only the first of nested begin signals opens a Qt reset; later ones, and an end without a
    // begin, are ignored.
    if (FInReset)
        return;
    FInReset = true;
    beginResetModel();
}

void TDataSetModel::DataSetEndReset()
{
    if (!FInReset)
        return;
    // The fields may differ after a reset, so the columns are read again, and any freeze ends with
    // it.
    FFrozen = false;
    UpdateColumns();
    FInReset = false;
    endResetModel();
}

void TDataSetModel::DataSetBeginInsert(int ARow)
{
    beginInsertRows(QModelIndex(), ARow, ARow);
}

void TDataSetModel::DataSetEndInsert()
{
    endInsertRows();
}

void TDataSetModel::DataSetBeginRemove(int ARow)
{
    beginRemoveRows(QModelIndex(), ARow, ARow);
}

void TDataSetModel::DataSetEndRemove()
{
    endRemoveRows();
}

void TDataSetModel::DataSetBeginMove(int AFrom, int ATo)
{
    // ATo arrives in Qt's counting: the dataset already adds one when moving down.
    beginMoveRows(QModelIndex(), AFrom, AFrom, QModelIndex(), ATo);
}

void TDataSetModel::DataSetEndMove()
{
    endMoveRows();
}

void TDataSetModel::DataSetRowChanged(int ARow)
{
    if (FColumns.isEmpty() || rowCount() == 0)
        return;
    // A negative row means every row: with 5 rows, -1 covers rows 0 to 4.
    const int first = ARow < 0 ? 0 : ARow;
    const int last = ARow < 0 ? rowCount() - 1 : ARow;
    // A row beyond the current count, which can happen while frozen, is not signalled.
    if (last >= rowCount())
        return;
    emit dataChanged(index(first, 0), index(last, FColumns.size() - 1));
}

void TDataSetModel::DataSetFrozen()
{
    // Without a dataset the frozen count is 0.
    FFrozenRows = FDataSet ? FDataSet->RecordCount() : 0;
    FFrozen = true;
}
