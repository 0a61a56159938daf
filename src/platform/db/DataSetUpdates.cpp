// Cached updates of TDataSet: committing, reverting and writing the change log.
#include "platform/db/DataSet.h"

// ---------------------------------------------------------------------------
// Cached updates

void TDataSet::CommitUpdates()
{
    CheckActive();
    for (TRow* row : FChangeLog) {
        if (row->Status == usDeleted) {
            RemoveFromStore(row);
        } else {
            row->Original = row->Current;
            row->Status = usUnmodified;
        }
    }
    const bool any = !FChangeLog.empty();
    FChangeLog.clear();
    if (any && Notifying())
        emit RowChanged(-1);
}

void TDataSet::RevertRow(TRow* ARow)
{
    if (ARow->Status == usInserted) {
        RemoveFromStore(ARow);
        return;
    }
    ARow->Current = ARow->Original;
    ARow->Status = usUnmodified;
}

void TDataSet::CancelUpdates()
{
    CheckActive();
    Cancel();
    if (FChangeLog.empty())
        return;
    const TBookmark keep = GetBookmark();
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    std::vector<TRow*> log;
    log.swap(FChangeLog);
    for (TRow* row : log)
        RevertRow(row);
    RebuildView(keep);
    if (notify)
        emit EndResetRows();
    DoScroll();
}

void TDataSet::RevertRecord()
{
    CheckActive();
    Cancel();
    TRow* row = CurrentRecord();
    if (!row || row->Status == usUnmodified)
        return;
    UnlogChange(row);
    if (row->Status == usInserted) {
        const int pos = FCurrent;
        const bool notify = Notifying();
        if (notify)
            emit BeginRemoveRow(pos);
        FView.erase(FView.begin() + pos);
        if (notify)
            emit EndRemoveRow();
        RemoveFromStore(row);
        FCurrent = -1;
        SetCurrent(FView.empty() ? -1 : std::min(pos, int(FView.size()) - 1), true);
        FEof = FBof = FView.empty();
        return;
    }
    RevertRow(row);
    if (Notifying())
        emit RowChanged(FCurrent);
    Reposition(row);
}

bool TDataSet::WritableChange(const TRow* ARow) const
{
    for (const auto& field : FFields) {
        const int f = field->Index();
        if ((field->ProviderFlags() & pfInUpdate) && !field->DisplayOnly() && ARow->Current[f] != ARow->Original[f])
            return true;
    }
    return false;
}

int TDataSet::ApplyUpdates(TFbTransaction& ATransaction, int AMaxErrors)
{
    Q_UNUSED(ATransaction);
    Q_UNUSED(AMaxErrors);
    CheckActive();
    CheckBrowseMode();
    return 0;
}

void TDataSet::ApplyRow(TFbTransaction& ATransaction, TRow* ARow)
{
    Q_UNUSED(ATransaction);
    Q_UNUSED(ARow);
}
