/*
 * Holds the insert and post rules of the collection's main dataset and the save of an in-place
 * edit of its current record. Attach installs the dataset's AfterInsert, BeforePost and AfterPost.
 * AfterPost calls SaveGridEdits while a details or grid edit is marked. SaveGridEdits ends the
 * window's editing through hooks, posts the row with its derived columns filled in, applies and
 * commits, and then reopens lookup lists and reloads the view-by list. FSaving stops the Post
 * inside the save from starting the save again, and a scope guard resets the edit flags and
 * reattaches the details handlers on every exit.
 */
#include "browse/CollectionDataSetEvents.h"

#include "browse/CollectionFields.h"
#include "browse/ViewByList.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDerivedColumns.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesResourceString.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>

namespace {

// Lets the same defaults serve datasets that lack some columns; a missing field is skipped without
// error.
void SetIfPresent(TDataSet& ADataSet, const QString& AField, const QVariant& AValue)
{
    if (TField* Field = ADataSet.FindField(AField))
        Field->SetValue(AValue);
}

QDateTime Today()
{
    // Midnight of the current day, so stamps made on the same day compare equal.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace

void CollectionInsertDefaults(TDataSet& ADataSet)
{
    SetIfPresent(ADataSet, QStringLiteral("RECORD_ADDED"), Today());
    // INDEX_AUTO_SHOW is set only when the new row already has a non-null ID.
    if (const TField* Id = ADataSet.FindField(QStringLiteral("ID")); Id && !Id->IsNull())
        SetIfPresent(ADataSet, QStringLiteral("INDEX_AUTO_SHOW"), IndexAutoShowText(Id->AsLargeInt()));
    SetIfPresent(ADataSet, QStringLiteral("NEW_SORT"), 0);
    SetIfPresent(ADataSet, QStringLiteral("UNIQUE_GUID"), NewGuidText());
}

TDataSetState CollectionBeforePost(TDataSet& ADataSet)
{
    const TDataSetState State = ADataSet.State();
    // Only an edited row is stamped; an inserted row is left without RECORD_LAST_EDIT here.
    if (State == dsEdit)
        SetIfPresent(ADataSet, QStringLiteral("RECORD_LAST_EDIT"), Today());
    ApplyNameAndSeriesRules(&ADataSet);
    return State;
}

const QStringList& CollectionDisplayOnlyFields()
{
    static const QStringList Fields
        = { QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("STATUS_ID"),
              QStringLiteral("STATUS_NAME"), QStringLiteral("NEW_SORT"), QStringLiteral("CHECKED") };
    return Fields;
}

void MarkCollectionDisplayOnlyFields(TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return;
    for (const QString& Name : CollectionDisplayOnlyFields())
        if (TField* Field = ADataSet->FindField(Name)) {
            Field->SetProviderFlags(0);
            Field->SetDisplayOnly(true);
        }
}

const QVector<TGridEditColumn>& GridEditColumns()
{
    // Built once, on the first call, from GroupableFields, so it keeps their view-by order and
    // holds only fields that have a column.
    static const QVector<TGridEditColumn> Columns = [] {
        QVector<TGridEditColumn> Result;
        for (const TCollectionField* Field : GroupableFields())
            if (Field->GridEditable)
                Result.push_back({ Field->Column, Field->ViewByIndex, Field->Lists, Field->CatalogueData });
        return Result;
    }();
    return Columns;
}

TDblClickAction DblClickAction(bool AShiftOrCtrl, const QString& AColumnCaption, bool AOnRecord,
    bool AMainDataStatusEdit, bool AMainDataSetDblClickTableEdit)
{
    if (AShiftOrCtrl)
        return daNothing;
    const bool StatusColumn = AColumnCaption == QLatin1String("Status");
    const auto Open = [AOnRecord] { return AOnRecord ? daOpenRecord : daNothing; };
    // The status column with status editing switched on edits in place before the table-edit
    // setting is checked.
    if (StatusColumn && AMainDataStatusEdit)
        return daGridEditing;
    // Name & Year and Image never edit in place, and no column does while double-click table
    // editing is off.
    if (AColumnCaption == QLatin1String("Name & Year") || AColumnCaption == QLatin1String("Image")
        || !AMainDataSetDblClickTableEdit)
        return Open();
    // Otherwise the status column opens the record and any other column edits in place. For
    // example, caption Country, on a record, with status editing off and table editing on, gives
    // daGridEditing.
    return StatusColumn ? Open() : daGridEditing;
}

// ---------------------------------------------------------------------------------------

TCollectionDataSetEvents::TCollectionDataSetEvents(
    TDataSet* ADataSet, TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList)
    : FDataSet(ADataSet)
    , FDMVelora(ADMVelora)
    , FDMVeloraList(ADMVeloraList)
{ }

void TCollectionDataSetEvents::Attach()
{
    FDataSet->AfterInsert = [this](TDataSet& ADataSet) {
        CollectionInsertDefaults(ADataSet);
        if (OnRecordInserted)
            OnRecordInserted();
    };
    // The editor's rules run first, so the window's name and series rules see their results.
    FDataSet->BeforePost = [this](TDataSet& ADataSet) {
        if (BeforePostRules)
            BeforePostRules(ADataSet);
        // The window keeps this state to tell an applied insert from an edit.
        FDataSetState = CollectionBeforePost(ADataSet);
    };
    FDataSet->AfterPost = [this](TDataSet& ADataSet) { AfterPost(ADataSet); };
}

TCollectionDataSetEvents::~TCollectionDataSetEvents()
{
    // The dataset may outlive this object: its owner's events go with it.
    FDataSet->AfterInsert = nullptr;
    FDataSet->BeforePost = nullptr;
    FDataSet->AfterPost = nullptr;
}

void TCollectionDataSetEvents::AfterPost(TDataSet&)
{
    // While FSaving is set, this Post comes from SaveGridEditsCore itself.
    if (!FSaving && (FDetailsEdit || FMainGridEdit))
        SaveGridEdits();
}

TGridEditResult TCollectionDataSetEvents::SaveGridEdits()
{
    // The save posts the row itself: its after-post must not start a second save.
    FSaving = true;
    // The details pane's handlers stay detached while the editing ends and the row is posted; the
    // guard below attaches them again.
    if (SetDetailsHandlers)
        SetDetailsHandlers(false);
    struct TRestore
    {
        TCollectionDataSetEvents* Self;
        // Runs on every return of SaveGridEditsCore and also while an exception leaves it, so the
        // flags never stay set.
        ~TRestore()
        {
            Self->FDetailsEdit = false;
            Self->FMainGridEdit = false;
            Self->FSaving = false;
            if (Self->SetDetailsHandlers)
                Self->SetDetailsHandlers(true);
        }
    } Restore { this };

    if (FDetailsEdit && EndDetailsEditing)
        EndDetailsEditing();
    if (FMainGridEdit && EndGridEditing)
        EndGridEditing();
    return SaveGridEditsCore();
}

TGridEditResult TCollectionDataSetEvents::SaveGridEditsCore()
{
    TGridEditResult Result;
    // An inactive dataset gives geNothingChanged without touching anything.
    if (!FDataSet->Active())
        return Result;
    // Marked before the modified check, so a written check mark or status icon does not count as a
    // change.
    MarkCollectionDisplayOnlyFields(FDataSet);

    if (!IsRecordModified(FDataSet)) {
        // Only this record's own edit goes: marks set on other rows stay pending.
        FDataSet->RevertRecord();
        return Result;
    }

    // The changed columns are collected before any derived column is written, so they reflect only
    // the user's edit.
    for (const TGridEditColumn& Column : GridEditColumns())
        if (FieldChanged(FDataSet->FindField(Column.Column)))
            Result.ChangedColumns << Column.Column;
    const bool CountryChanged = Result.ChangedColumns.contains(QStringLiteral("COU_ID"));
    const bool CatalogueChanged = CatalogueDataChanged(FDataSet);
    const bool NameYearChanged = FieldChanged(FDataSet->FindField(QStringLiteral("NAME")))
        || FieldChanged(FDataSet->FindField(QStringLiteral("ISSUED_YEAR")));

    try {
        // The derived columns are written into a row that is in edit or insert state; a row in any
        // other state is put into edit first.
        if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
            FDataSet->Edit();
        if (CountryChanged)
            ApplyCountryName(FDataSet, FDMVeloraList ? FDMVeloraList->tabCountry : nullptr);
        if (CatalogueChanged)
            ApplyCatalogueChangeStamp(FDataSet, true);
        if (NameYearChanged)
            ApplyNameYear(FDataSet);
        ApplyCatalogNumberKeys(FDataSet, ckMichelMinusOne);
        FDataSet->Post();
    } catch (const std::exception& E) {
        Result.Outcome = gePostFailed;
        Result.ErrorText = TesResourceString::PostingDataError(FormName, FDataSet->Name(), QString::fromUtf8(E.what()));
        TMessageService::Error(Result.ErrorText);
        // The failed record's changes are reverted before gePostFailed is returned.
        FDataSet->RevertRecord();
        return Result;
    }

    // The save collects the reconcile lines itself; the module's list (which the dataset's
    // handler may fill as well) is emptied before and after so no line outlives the save.
    QStringList Reconcile;
    FDMVelora->FReconcileErrors.clear();
    const TSaveResult Saved = ApplyUpdatesAndCommit(*FDMVelora->ADConnection1, { FDataSet }, Reconcile);
    FDMVelora->FReconcileErrors.clear();
    if (!Saved.Ok) {
        // Rolled back already; the message names what the engine refused.
        Result.Outcome = geApplyFailed;
        Result.ErrorText
            = Reconcile.isEmpty() ? Saved.ErrorText : TesResourceString::ApplyingDataReport(FormName, Reconcile);
        TMessageService::Error(Result.ErrorText);
        FDataSet->CancelUpdates();
        return Result;
    }
    Result.Outcome = geSaved;

    // From here on the record is stored: what follows reports its own failures.
    if (FDMVeloraList) {
        try {
            // Each lookup list that offers a changed column's values is reopened, e.g. a changed
            // SERIES reopens llSeries. An exception stops the rest of the reopening but leaves the
            // outcome at geSaved.
            for (const TGridEditColumn& Column : GridEditColumns())
                if (Result.ChangedColumns.contains(Column.Column))
                    for (TDMVeloraList::TLookupList List : Column.Lists)
                        FDMVeloraList->SetDataSet(List, true);
        } catch (const std::exception& E) {
            TMessageService::Error(QString::fromUtf8(E.what()));
        }
    }
    const int ViewBy = GetViewByIndex ? GetViewByIndex() : -1;
    // The bounds check also covers the -1 given for no view-by item or a missing hook; Keywords is
    // left out because its grouped field has no column.
    if (ViewBy >= 0 && ViewBy < ViewByFields().size() && ViewBy != vbKeywords)
        Result.ReloadViewBy = Result.ChangedColumns.contains(ViewByFields().at(ViewBy).Column);
    // Result.ReloadViewBy is reported even when no hook is set to act on it.
    if (Result.ReloadViewBy && ReloadViewBy) {
        try {
            ReloadViewBy();
        } catch (const std::exception& E) {
            TMessageService::Error(QString::fromUtf8(E.what()));
        }
    }
    return Result;
}
