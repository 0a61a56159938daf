/*
 * Remembers by key which rows of a list are checked and which row is current, then, after the list
 * has been rebuilt, finds those keys again to set the checks and the current row back. Rows are
 * matched through the caller's key function, with one linear scan of the list per key.
 */
#include "browse/CheckedRowsKeeper.h"

#include "platform/db/DataSet.h"

namespace {

int CheckedField(const TDataSet* AList)
{
    return AList->FieldByName(QStringLiteral("CHECKED"))->Index();
}

} // namespace

TCheckedRowsKeeper::TCheckedRowsKeeper(TDataSet* AList, bool ALocate, const QString& AAllKey, TKeyOf AKeyOf)
    : FList(AList)
    , FLocate(ALocate)
    , FAllKey(AAllKey)
    , FKeyOf(std::move(AKeyOf))
{
    if (!FLocate || !FList->Active() || FList->IsEmpty())
        return;
    FHadCurrent = FList->CurrentRow() >= 0;
    if (FHadCurrent)
        FCurrent = FKeyOf(*FList, FList->CurrentRow());
    const int checked = CheckedField(FList);
    for (int row = 0; row < FList->RecordCount(); ++row) {
        const QString key = FKeyOf(*FList, row);
        // The "all" row is never remembered, so the restore cannot check it alongside real rows.
        if (FList->RowValue(row, checked).toInt() == 1 && key != FAllKey)
            FChecked << key;
    }
}

int TCheckedRowsKeeper::RowOf(const QString& AKey) const
{
    // Returns -1 when no row has the key, for example when the rebuild removed that value.
    for (int row = 0; row < FList->RecordCount(); ++row)
        if (FKeyOf(*FList, row) == AKey)
            return row;
    return -1;
}

bool TCheckedRowsKeeper::Restore()
{
    if (!FLocate) {
        FList->First();
        return true;
    }
    const int checked = CheckedField(FList);
    bool found = false;
    for (const QString& key : FChecked) {
        const int row = RowOf(key);
        if (row >= 0) {
            // The value 1 marks a checked row, as the constructor reads it.
            FList->SetRowValue(row, checked, 1);
            found = true;
        }
    }
    if (found) {
        const int all = RowOf(FAllKey);
        if (all >= 0)
            FList->SetRowValue(all, checked, 0);
    }
    const int current = FHadCurrent ? RowOf(FCurrent) : -1;
    // SetRecNo is one-based, so row 4 becomes record 5.
    if (current >= 0)
        FList->SetRecNo(current + 1);
    else
        FList->First();
    return found || FChecked.isEmpty();
}
