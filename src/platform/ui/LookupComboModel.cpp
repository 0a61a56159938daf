/*
 * Presents a lookup dataset's key and text columns as a flat list model for a combo box, and holds
 * a bound key that outlives reloads. Dataset resets, inserts, removals, moves, row changes and
 * destruction all call Reload, which rebuilds FChoices and then reselects the bound row in the
 * attached combo box. FSyncing brackets each programmatic change to the combo box so
 * ComboIndexChanged ignores it. Only user picks and SetBoundValue replace FBoundValue and emit
 * BoundValueChanged. Every key match goes through SameKey.
 */
#include "platform/ui/LookupComboModel.h"

#include "platform/db/DataSet.h"

#include <QComboBox>

namespace {

// A null key never matches, not even another null, so RowOfKey(null) is -1 and an unbound control
// selects nothing. The fallback compares text forms: an int 5 and the string "5" both read "5".
bool SameKey(const QVariant& ALeft, const QVariant& ARight)
{
    if (ALeft.isNull() || ARight.isNull())
        return false;
    if (ALeft == ARight)
        return true;
    // A key read from one query as INTEGER and bound from another as BIGINT or text.
    return ALeft.toString() == ARight.toString();
}

} // namespace

TLookupComboModel::TLookupComboModel(
    TDataSet* AList, const QString& AKeyField, const QString& AListField, QObject* AParent)
    : QAbstractListModel(AParent)
    , FList(AList)
    , FKeyField(AKeyField)
    , FListField(AListField)
{
    if (AList) {
        connect(AList, &TDataSet::EndResetRows, this, &TLookupComboModel::Reload);
        connect(AList, &TDataSet::EndInsertRow, this, &TLookupComboModel::Reload);
        connect(AList, &TDataSet::EndRemoveRow, this, &TLookupComboModel::Reload);
        connect(AList, &TDataSet::EndMoveRow, this, &TLookupComboModel::Reload);
        connect(AList, &TDataSet::RowChanged, this, &TLookupComboModel::Reload);
        // By the time destroyed is emitted, the QPointer FList reads null, so this Reload empties
        // the list.
        connect(AList, &QObject::destroyed, this, &TLookupComboModel::Reload);
    }
    // The first fill; with a null AList the list stays empty.
    Reload();
}

int TLookupComboModel::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FChoices.size());
}

QVariant TLookupComboModel::data(const QModelIndex& AIndex, int ARole) const
{
    // A combo box with no current item asks for the icon and text of "no index": nothing.
    if (!AIndex.isValid())
        return QVariant();
    // Rejects a row past FChoices, such as a stale index held across a reset.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TChoice& choice = FChoices[AIndex.row()];
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return choice.Text;
    // A name too long for the list's width shows cut; the tooltip tells it whole.
    case Qt::ToolTipRole:
        return choice.Text;
    // QComboBox::currentData reads Qt::UserRole by default, so it yields the key.
    case Qt::UserRole:
        return choice.Key;
    default:
        return QVariant();
    }
}

QVariant TLookupComboModel::KeyValue(int ARow) const
{
    // An out-of-range row gives a null key, which SameKey never matches.
    return ARow >= 0 && ARow < FChoices.size() ? FChoices[ARow].Key : QVariant();
}

QString TLookupComboModel::Text(int ARow) const
{
    return ARow >= 0 && ARow < FChoices.size() ? FChoices[ARow].Text : QString();
}

int TLookupComboModel::RowOfKey(const QVariant& AKey) const
{
    for (int i = 0; i < FChoices.size(); ++i) {
        if (SameKey(FChoices[i].Key, AKey))
            return i;
    }
    return -1;
}

void TLookupComboModel::SetBoundValue(const QVariant& AValue)
{
    // Bound 3 and set null counts as a change. Null set over null does not. Bound 3 (int) and set
    // "3" is no change, yet FBoundValue still takes the new variant.
    const bool changed = !(AValue.isNull() && FBoundValue.isNull()) && !SameKey(AValue, FBoundValue);
    FBoundValue = AValue;
    // Runs even without a change, so the combo box is put back on the bound row.
    ShowBoundRow();
    if (changed)
        emit BoundValueChanged(FBoundValue);
}

void TLookupComboModel::AttachComboBox(QComboBox* ACombo)
{
    // Stops the previous combo box's index changes from rebinding; that box keeps the model.
    if (FCombo)
        disconnect(FComboConnection);
    FCombo = ACombo;
    if (!ACombo)
        return;
    FSyncing = true;
    ACombo->setModel(this);
    FSyncing = false;
    // Connected only after setModel, so the index the box picks while taking the model is not read
    // as a pick. ShowBoundRow then sets the real row.
    FComboConnection
        = connect(ACombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TLookupComboModel::ComboIndexChanged);
    ShowBoundRow();
}

void TLookupComboModel::Reload()
{
    QVector<TChoice> choices;
    // Fields of a query are made anew at each open, so they are looked up each time.
    const TField* key = FList && FList->Active() ? FList->FindField(FKeyField) : nullptr;
    const TField* text = FList && FList->Active() ? FList->FindField(FListField) : nullptr;
    if (key && text) {
        const int rows = FList->RecordCount();
        choices.reserve(rows);
        for (int row = 0; row < rows; ++row)
            choices.append({ FList->RowValue(row, key->Index()), FList->RowValue(row, text->Index()).toString() });
    }
    FSyncing = true;
    beginResetModel();
    FChoices = std::move(choices);
    endResetModel();
    FSyncing = false;
    // If the bound key is gone, the box shows no row and FBoundValue stays unchanged.
    ShowBoundRow();
}

void TLookupComboModel::ShowBoundRow()
{
    if (!FCombo)
        return;
    FSyncing = true;
    FCombo->setCurrentIndex(BoundRow());
    FSyncing = false;
}

void TLookupComboModel::ComboIndexChanged(int AIndex)
{
    // A -1 index, as when the list empties, does not unbind.
    if (FSyncing || AIndex < 0)
        return;
    const QVariant key = KeyValue(AIndex);
    if (SameKey(key, FBoundValue))
        return;
    FBoundValue = key;
    emit BoundValueChanged(FBoundValue);
}
