/*
 * Sorts, unsorts and inspects TDataSet objects through local indexes. SortDataSetByFields drops
 * whatever index is active, builds the SortFields index from the joined field lists, and keeps the
 * current record by bookmark, with DisableControls and EnableControls around the work.
 * ClearDataSetSort only drops the active index. IsRecordModified compares each field that is
 * written back with its old value through SameFieldValue, so null and empty text stay distinct.
 */
#include "framework/TesDataSetHelpers.h"

#include "platform/db/DataSet.h"

QString SortFieldsIndexName()
{
    return QStringLiteral("SortFields");
}

QString NewRecordsFirstField()
{
    return QStringLiteral("NEW_SORT");
}

bool SameFieldValue(const QVariant& ALeft, const QVariant& ARight)
{
    // An invalid QVariant counts as null too.
    const bool LeftNull = !ALeft.isValid() || ALeft.isNull();
    const bool RightNull = !ARight.isValid() || ARight.isNull();
    // Null against an empty text gives true and false, so the result is false. Null against an
    // invalid value gives true.
    if (LeftNull || RightNull)
        return LeftNull == RightNull;
    return ALeft == ARight;
}

void SortDataSetByFields(TDataSet* ADataSet, const QStringList& ASortFields, const QStringList& ADescFields,
    bool AIndexWithoutFields, bool ANewRecordsFirst)
{
    if (!ADataSet)
        return;
    // The lists are joined into the ';' form that AddIndex takes, e.g. {NAME, YEAR} gives
    // "NAME;YEAR".
    const QString SortText = ASortFields.join(QLatin1Char(';')).trimmed();
    const QString DescText = ADescFields.join(QLatin1Char(';')).trimmed();
    // A dataset with SQL text counts as a query. Only a query can be indexed without sort fields.
    const bool IsQuery = !ADataSet->SQL().isEmpty();

    ADataSet->DisableControls();
    // Zero stands for no bookmark when the dataset is closed. Both restore paths test it before
    // GotoBookmark.
    const TBookmark Current = ADataSet->Active() ? ADataSet->GetBookmark() : 0;
    try {
        const QString OldIndex = ADataSet->IndexName();
        // The active index is removed first, so the rows fall back to their loaded order when no
        // new index is built.
        if (!OldIndex.isEmpty()) {
            ADataSet->SetIndexName(QString());
            ADataSet->DeleteIndex(OldIndex);
        }
        if (IsQuery ? (!SortText.isEmpty() || AIndexWithoutFields) : !SortText.isEmpty()) {
            QString FieldText = SortText;
            if (IsQuery && AIndexWithoutFields && ANewRecordsFirst)
                FieldText = NewRecordsFirstField() + (SortText.isEmpty() ? QString() : QStringLiteral(";")) + SortText;
            // A SortFields index that is not active would clash with the new one of the same name.
            if (ADataSet->HasIndex(SortFieldsIndexName()))
                ADataSet->DeleteIndex(SortFieldsIndexName());
            // The rows are those of an ORDER BY, or go where one would put them: the
            // engine's order, so that a page and its local sort never disagree.
            ADataSet->AddIndex(SortFieldsIndexName(), FieldText, DescText, TIndexOrder::Engine);
            ADataSet->SetIndexName(SortFieldsIndexName());
        }
    } catch (...) {
        // A bad field list leaves no half-made index behind.
        if (ADataSet->IndexName().isEmpty() && ADataSet->HasIndex(SortFieldsIndexName()))
            ADataSet->DeleteIndex(SortFieldsIndexName());
        // The record is restored before the rethrow, so the dataset sits where it was.
        if (Current && ADataSet->BookmarkValid(Current))
            ADataSet->GotoBookmark(Current);
        ADataSet->EnableControls();
        throw;
    }
    if (Current && ADataSet->BookmarkValid(Current))
        ADataSet->GotoBookmark(Current);
    ADataSet->EnableControls();
}

void ClearDataSetSort(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return;
    const QString OldIndex = ADataSet->IndexName();
    if (OldIndex.isEmpty())
        return;
    ADataSet->SetIndexName(QString());
    ADataSet->DeleteIndex(OldIndex);
}

bool IsRecordModified(const TDataSet* ADataSet)
{
    // An empty dataset has no current record, unless one is being inserted.
    if (!ADataSet || !ADataSet->Active() || (ADataSet->IsEmpty() && ADataSet->State() != dsInsert))
        return false;
    // A row whose update status is still usInserted counts as changed even after it has been
    // posted.
    if (ADataSet->State() == dsInsert || ADataSet->UpdateStatus() == usInserted)
        return true;
    static const QStringList Ignored
        = { QStringLiteral("RECORD_LAST_EDIT"), QStringLiteral("STATUS_NAME"), QStringLiteral("STATUS_ID") };
    for (int I = 0; I < ADataSet->FieldCount(); ++I) {
        const TField* Field = ADataSet->Fields(I);
        if (Ignored.contains(Field->FieldName(), Qt::CaseInsensitive))
            continue;
        // Computed and display-only columns take no part in updates.
        if (Field->ProviderFlags() == 0 || Field->DisplayOnly())
            continue;
        if (Field->DataType() == ftBlob)
            continue;
        // The first differing field ends the scan.
        if (!SameFieldValue(Field->AsVariant(), Field->OldValue()))
            return true;
    }
    return false;
}
