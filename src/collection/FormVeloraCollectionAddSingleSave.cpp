// The record editor's save and delete: the record, its keyword links, pictures and status
// links written or removed together in one transaction.

#include "browse/CollectionDataSetEvents.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/RecordBinding.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDerivedColumns.h"
#include "data/VeloraRecordLinks.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ui/MessageService.h"

#include <QScopeGuard>

// Saving starts in SaveRecord. It checks for a connection, decides whether anything changed, may
// ask the user, and fills the derived columns. PostAndApply then posts the record, the keyword
// list and the picture list, and applies them together with the status-link statements in one
// ApplyUpdatesAndCommit call. After a successful save, SaveRecord refreshes the affected lookup
// lists, sets FChanged for the caller, and turns the keyword and status marks into final marks.
// DeleteRecord discards pending edits, deletes the record and its pictures, and removes the stored
// status and keyword links in the same commit, bringing the record back if the commit fails.
// DiscardAll serves both the "No" answer and deletion.
bool TfrmVeloraCollectionAddSingle::SaveRecord(bool AAsk, bool AFromNavigation)
{
    if (!FDataSet || !FDataSet->Active() || !DMVelora || !DMVelora->ADConnection1
        || !DMVelora->ADConnection1->Connected()) {
        // Nowhere to write: what the user typed stays in the editor, and the user is told.
        if (!FBinding->Modified() && !FbImagesChanged && !FbKeywordsChanged && !FbStatusChanged)
            return true;
        TMessageService::Error(TesResourceString::RecordNotSavedNoDatabase(), this);
        return false;
    }
    CommitEdits();
    MarkCollectionDisplayOnlyFields(FDataSet);
    const bool changed = IsRecordModified(FDataSet) || FbImagesChanged || FbKeywordsChanged || FbStatusChanged;
    if (!changed) {
        // An unchanged record is cancelled and reported as saved, so no write happens.
        const TOwnMove ownMove(this);
        FDataSet->Cancel();
        return true;
    }
    // The picture and keyword marks stay through the question: a "Yes" saves exactly what
    // a save without question would, stamp and keyword lists included.
    if (AAsk && (!AFromNavigation || (Settings && Settings->ConformationEditingOneByOne))) {
        const int answer = TMessageService::Show(TMsgDlgType::mtConfirmation,
            QStringLiteral("Do you want to save your changes?"), mbYes | mbNo | mbCancel, this);
        if (answer == mrNo) {
            // "No" drops every pending edit and mark and returns true, so the caller may go on;
            // Cancel returns false.
            DiscardAll();
            FbImagesChanged = FbKeywordsChanged = FbStatusChanged = false;
            return true;
        }
        if (answer != mrYes)
            return false;
    }
    // Taken before PostAndApply, which posts the record and changes its state.
    const bool inserted = FDataSet->State() == dsInsert || FDataSet->UpdateStatus() == usInserted;
    // Collected before posting; it later picks the lookup lists to refresh and decides FChanged.
    QStringList changedColumns;
    for (const TGridEditColumn& column : GridEditColumns())
        if (FieldChanged(FDataSet->FindField(column.Column)))
            changedColumns << column.Column;
    const bool keywordsChanged = FbKeywordsChanged;
    const bool statusChanged = FbStatusChanged;

    {
        const TOwnMove ownMove(this);
        const TDisableControlsScope off(FDataSet);
        // The derived columns below can only be set in edit state.
        if (!FDataSet->Editing())
            FDataSet->Edit();
        // The country name is filled in only when COU_ID changed.
        if (changedColumns.contains(QStringLiteral("COU_ID")))
            ApplyCountryName(FDataSet, DMVeloraList ? DMVeloraList->tabCountry : nullptr);
        const TField* nimboImage = FDataSet->FindField(QStringLiteral("NIMBO_IMAGE_EXISTS"));
        // A picture counts as the record's own when pictures changed, NIMBO_IMAGE_EXISTS is absent
        // or 0, and IMAGE is not empty.
        const bool ownPicture = FbImagesChanged && (!nimboImage || nimboImage->AsInteger() == 0)
            && !FDataSet->FieldByName(QStringLiteral("IMAGE"))->AsBytes().isEmpty();
        if (CatalogueDataChanged(FDataSet) || ownPicture || keywordsChanged)
            ApplyCatalogueChangeStamp(FDataSet, true);
        // The name-year value is rebuilt only when NAME or ISSUED_YEAR changed.
        if (FieldChanged(FDataSet->FindField(QStringLiteral("NAME")))
            || FieldChanged(FDataSet->FindField(QStringLiteral("ISSUED_YEAR"))))
            ApplyNameYear(FDataSet);
        ApplyCatalogNumberKeys(FDataSet, ckEmptyWithoutRun);
        // STATUS_ID is rewritten only when the status list changed.
        if (statusChanged)
            if (TField* statusId = FDataSet->FindField(QStringLiteral("STATUS_ID")))
                statusId->SetValue(StatusIdText());

        if (!PostAndApply(statusChanged)) {
            // Every edit stays, the record in edit state, for the user to mend and save again.
            if (!FDataSet->Editing() && !FDataSet->IsEmpty())
                FDataSet->Edit();
            return false;
        }
    }

    // The record is stored: what follows reports its own failures.
    if (DMVeloraList) {
        // Refresh failures are shown, but the save still returns true because the record is
        // already committed.
        try {
            for (const TGridEditColumn& column : GridEditColumns())
                if (changedColumns.contains(column.Column))
                    for (TDMVeloraList::TLookupList list : column.Lists)
                        DMVeloraList->SetDataSet(list, true);
            if (keywordsChanged) {
                DMVeloraList->SetDataSetKeywords(true);
                DMVeloraList->SetDataSetKeywordsInColl(true);
            }
        } catch (const std::exception& E) {
            TMessageService::Error(QString::fromUtf8(E.what()), this);
        }
    }
    if (inserted)
        FChanged = true;
    // FChanged is set when the view-by field changed: with FiViewBy pointing at a COU_ID entry, a
    // changed COU_ID sets it. An index out of range never does.
    if (FiViewBy == vbKeywords ? keywordsChanged
                               : FiViewBy >= 0 && FiViewBy < ViewByFields().size()
                && changedColumns.contains(ViewByFields().at(FiViewBy).Column))
        FChanged = true;
    // The pictures are stored: a later save of this or another record must not take them
    // for a change again (it would stamp records nobody touched).
    FbImagesChanged = false;
    if (keywordsChanged) {
        // The final marks stay set for the caller after the per-save marks are cleared.
        FFinalKeywordsChanged = true;
        FbKeywordsChanged = false;
    }
    if (statusChanged) {
        FFinalStatusChanged = true;
        FbStatusChanged = false;
    }
    return true;
}

QString TfrmVeloraCollectionAddSingle::StatusIdText()
{
    QStringList indexes;
    // StatusIdText gives the trimmed SYS_INDEX of rows that are both checked and SYS, joined with
    // commas, e.g. "2,5", or an empty string if the list is inactive.
    if (!tabStatusList->Active())
        return QString();
    const TBookmark mark = tabStatusList->GetBookmark();
    // The list runs in group and position order.
    for (tabStatusList->First(); !tabStatusList->Eof(); tabStatusList->Next())
        if (tabStatusList->FieldByName(QStringLiteral("CHECKED"))->AsInteger() == 1
            && tabStatusList->FieldByName(QStringLiteral("SYS"))->AsInteger() == 1)
            indexes << tabStatusList->FieldByName(QStringLiteral("SYS_INDEX"))->AsString().trimmed();
    // Restoring the bookmark keeps the user's current status row.
    tabStatusList->GotoBookmark(mark);
    return indexes.join(QLatin1Char(','));
}

bool TfrmVeloraCollectionAddSingle::PostAndApply(bool AStatusLinks)
{
    // The record comes first; each list joins only while active, and only datasets in edit state
    // are posted.
    QList<TDataSet*> dataSets { FDataSet };
    for (TDataSet* list : { tabKeywordsAlready, tabImages })
        if (list->Active())
            dataSets << list;
    const TDisableControlsScope off1(tabKeywordsAlready);
    const TDisableControlsScope off2(tabImages);
    for (TDataSet* dataSet : dataSets) {
        if (!dataSet->Editing())
            continue;
        try {
            dataSet->Post();
        } catch (const std::exception& E) {
            TMessageService::Error(
                TesResourceString::PostingDataError(objectName(), dataSet->Name(), QString::fromUtf8(E.what())), this);
            // The first failing post stops the save before anything is applied.
            return false;
        }
    }

    // Every checked row's ID is collected here, not only the SYS rows that StatusIdText uses.
    QList<qint64> checked;
    if (AStatusLinks && tabStatusList->Active()) {
        const TBookmark mark = tabStatusList->GetBookmark();
        for (tabStatusList->First(); !tabStatusList->Eof(); tabStatusList->Next())
            if (tabStatusList->FieldByName(QStringLiteral("CHECKED"))->AsInteger() == 1)
                checked << tabStatusList->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        tabStatusList->GotoBookmark(mark);
    }
    const qint64 id = FDataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt();
    TSaveStatements statusLinks;
    if (AStatusLinks)
        statusLinks = [&](TFbTransaction& ATransaction) {
            ReplaceRecordStatusLinks(*DMVelora->ADConnection1, id, checked, ATransaction);
        };

    QStringList reconcile;
    // Cleared before and after, so reconcile errors from this apply are not left behind for a
    // later one.
    DMVelora->FReconcileErrors.clear();
    const TSaveResult saved = ApplyUpdatesAndCommit(*DMVelora->ADConnection1, dataSets, reconcile, statusLinks);
    DMVelora->FReconcileErrors.clear();
    if (!saved.Ok) {
        // Rolled back already; every change is still pending for another try.
        TMessageService::Error(
            reconcile.isEmpty() ? saved.ErrorText : TesResourceString::ApplyingDataReport(objectName(), reconcile),
            this);
        return false;
    }
    return true;
}

void TfrmVeloraCollectionAddSingle::DiscardAll()
{
    const TDisableControlsScope off1(FDataSet);
    const TDisableControlsScope off2(tabKeywordsAlready);
    const TDisableControlsScope off3(tabImages);
    // The record's edits go through DiscardEdits; each active list is cancelled and its cached
    // updates are dropped.
    DiscardEdits();
    for (TDataSet* list : { tabKeywordsAlready, tabImages })
        if (list->Active()) {
            list->Cancel();
            list->CancelUpdates();
        }
}

void TfrmVeloraCollectionAddSingle::DeleteRecord()
{
    // The same guard as ChangePictures: an empty dataset is acted on only during an insert.
    if (!FDataSet || !FDataSet->Active() || (FDataSet->IsEmpty() && FDataSet->State() != dsInsert))
        return;
    // Confirmation is asked only when the delete setting is on.
    if (Settings && Settings->ConformationDelete
        && TMessageService::Show(TMsgDlgType::mtConfirmation,
               QStringLiteral("Are you sure that you want to delete the current record?"), mbYes | mbNo, this)
            != mrYes)
        return;
    FBinding->Revert();
    {
        const TOwnMove ownMove(this);
        const TDisableControlsScope off1(FDataSet);
        const TDisableControlsScope off2(tabKeywordsAlready);
        const TDisableControlsScope off3(tabImages);
        // A record never written needs no database call.
        if (FDataSet->State() == dsInsert) {
            // Never written: it is only dropped.
            DiscardAll();
        } else {
            // The record's own pending edits go with it; what was stored is deleted.
            DiscardAll();
            // The ID is kept as text so the cursor can find the record again if the delete fails.
            const QString id = FieldText(FDataSet, "ID");
            const qint64 recordId = FDataSet->FieldByName(QStringLiteral("ID"))->AsLargeInt();
            FDataSet->Delete();
            // Every picture row is deleted so that its removal is applied in the same commit as
            // the record.
            if (tabImages->Active())
                while (!tabImages->IsEmpty()) {
                    tabImages->First();
                    tabImages->Delete();
                }
            QList<TDataSet*> dataSets { FDataSet };
            if (tabImages->Active())
                dataSets << tabImages;
            QStringList reconcile;
            DMVelora->FReconcileErrors.clear();
            // The links go first, all that are stored, whatever the keyword list shows: the
            // status links' foreign key holds the record row, and a record deleted while it
            // still has keyword links would leave the keyword links not known whole.
            const TSaveResult saved = ApplyUpdatesAndCommit(
                *DMVelora->ADConnection1, dataSets, reconcile, {}, [&](TFbTransaction& ATransaction) {
                    DeleteRecordStatusLinks(*DMVelora->ADConnection1, recordId, ATransaction);
                    DeleteRecordKeywordLinks(*DMVelora->ADConnection1, recordId, ATransaction);
                });
            DMVelora->FReconcileErrors.clear();
            if (saved.Ok) {
                ++FDeletedCount;
            } else {
                TMessageService::Error(reconcile.isEmpty()
                        ? saved.ErrorText
                        : TesResourceString::ApplyingDataReport(objectName(), reconcile),
                    this);
                // The record comes back as it is stored.
                DiscardAll();
                // CancelUpdates brings back the deleted record, and Locate moves the cursor onto
                // it.
                FDataSet->CancelUpdates();
                FDataSet->Locate(QStringLiteral("ID"), id);
            }
        }
    }
    // FChanged is set whatever the outcome, and all marks are cleared.
    FChanged = true;
    FbImagesChanged = FbKeywordsChanged = FbStatusChanged = false;
    // With no record left, the editor closes as cancelled.
    if (FDataSet->IsEmpty()) {
        FCancel = true;
        FOK = false;
        close();
        return;
    }
    // Otherwise editing continues on whichever record is now current.
    EditCurrent();
    SetLookupTexts();
}
