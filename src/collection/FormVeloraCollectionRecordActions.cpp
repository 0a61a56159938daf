// The record actions of the Collection window: add a record by hand, add a copy of the
// current record, edit the current record (these three in the single-record editor), copy
// or delete several records at once, and edit the keywords of one or many records.
//
// Writes of several records run on a worker behind the loading box, whose Stop rolls the
// whole write back. None of them posts into the page: the database is written in one
// transaction and only after its commit does the page show the stored values, so a failed
// write leaves no pending change and never starts the page's in-place save.

#include "browse/CollectionDataSetEvents.h"
#include "browse/CollectionFilterState.h"
#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraMultiSelectKeywords.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraRecordActions.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>

namespace {

// Selected rows of a view, in the order the user selected them.
QList<int> SelectedRows(ICollectionGridView* AView)
{
    return AView ? AView->SelectedRowsInOrder() : QList<int>();
}

} // namespace

void TfrmVeloraCollection::CreateRecordActions()
{
    acnAddSingle->setEnabled(true);
    acnAddSingle->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    acnAddSingleClone
        = NewNamedAction(this, QStringLiteral("acnAddSingleClone"), QStringLiteral("Clone Existing Stamp"));
    // Ctrl+Alt+E is carried by the main window's "Edit Stamp" button, which runs this
    // action: a second enabled action on the same keys would make Qt run neither.
    acnEditSingle = NewNamedAction(this, QStringLiteral("acnEditSingle"), QStringLiteral("Edit Stamp"));
    connect(acnAddSingle, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAddSingleExecute));
    connect(
        acnAddSingleClone, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAddSingleCloneExecute));
    connect(acnEditSingle, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnEditSingleExecute));
    acnDelete = NewNamedAction(this, QStringLiteral("acnDelete"), QStringLiteral("Delete Stamps"));
    acnDelete->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+D")));
    connect(acnDelete, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnDeleteExecute));
    acnEditKeywords = NewNamedAction(this, QStringLiteral("acnEditKeywords"), QStringLiteral("Edit Keyword"));
    connect(acnEditKeywords, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::EditKeywords));
    if (btnEditKeywords)
        connect(btnEditKeywords, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraCollection::EditKeywords));
    addActions({ acnAddSingle, acnAddSingleClone, acnEditSingle, acnDelete, acnEditKeywords });
}

void TfrmVeloraCollection::FollowCollectionOpen()
{
    if (DMVelora && DMVelora->ADConnection1) {
        TFbConnection* connection = DMVelora->ADConnection1;
        connect(connection, &TFbConnection::AfterConnect, this, &TfrmVeloraCollection::UpdateRecordActions);
        connect(connection, &TFbConnection::AfterDisconnect, this, &TfrmVeloraCollection::UpdateRecordActions);
    }
    UpdateRecordActions();
}

void TfrmVeloraCollection::UpdateRecordActions()
{
    const bool open = DMVelora && DMVelora->ADConnection1 && DMVelora->ADConnection1->Connected();
    for (QAction* action :
        { acnAddSingle, acnAddSingleClone, acnEditSingle, acnDelete, acnEditKeywords, acnEditMulti, acnEditMultiTable })
        if (action)
            action->setEnabled(open);
}

TfrmVeloraCollectionAddSingle* TfrmVeloraCollection::SingleEditor()
{
    if (VeloraMainWindow)
        if (auto* resident = qobject_cast<TfrmVeloraCollectionAddSingle*>(VeloraMainWindow->ResidentEditor()))
            return resident;
    if (!FOwnSingleEditor)
        FOwnSingleEditor = new TfrmVeloraCollectionAddSingle(this);
    return FOwnSingleEditor;
}

void TfrmVeloraCollection::ShowSingleEditor(
    TfrmVeloraCollectionAddSingle* AEditor, bool AClone, const QString& ASourceID)
{
    AEditor->SetDataSet(tabCollectionList, FDataSetEvents.get());
    AEditor->FiViewBy = GetViewByIndex();
    AEditor->FClone = AClone;
    AEditor->FSourceID = ASourceID;
    // One end handler per showing: the editor is shown again and again for the whole run.
    auto* once = new QObject(this);
    // The grid moves with the editor's moves, so the user sees where the editor is.
    connect(tabCollectionList, &TDataSet::CurrentRowChanged, once, [this](int ARow) {
        if (ICollectionGridView* view = GridView(FActiveView); view && ARow >= 0) {
            view->SetCurrentRow(ARow);
            view->ScrollToRow(ARow);
        }
    });
    connect(AEditor, &QDialog::finished, once, [this, AEditor, once] {
        // This showing's handlers end now: the next showing may come before the event loop
        // deletes them, and its end must not run them again.
        disconnect(AEditor, nullptr, once, nullptr);
        disconnect(tabCollectionList, nullptr, once, nullptr);
        once->deleteLater();
        RunGuarded([this, AEditor] {
            const bool deleted = AEditor->FDeletedCount > 0;
            // The deleted rows left the page with the editor's own deletes, and the row
            // after them is current: the page stays as it is.
            if (deleted)
                RecordsDeleted(AEditor->FDeletedCount, AEditor->FDeletedCount);
            else if (AEditor->FChanged)
                FLoader->RefrestDataSetFilteredBy(true);
            if (AEditor->FFinalStatusChanged && !deleted)
                SetViewByStatusGrid(true);
            UpdateDetails();
            dbgList->setFocus();
        });
    });
    AEditor->ShowEditor();
}

void TfrmVeloraCollection::acnAddSingleExecute()
{
    if (FDetailsEdit || FMainGridEdit)
        FDataSetEvents->SaveGridEdits();
    SetMultiInsert(false);
    TfrmVeloraCollectionAddSingle* editor = SingleEditor();
    if (editor->isVisible())
        return;
    if (VeloraMainWindow)
        VeloraMainWindow->HideDownloadDialog();
    if (tabCollectionList->Active())
        tabCollectionList->Insert();
    editor->SetValuesDefault();
    ShowSingleEditor(editor, false, QString());
}

void TfrmVeloraCollection::acnAddSingleCloneExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
        return;
    // Only the current record is copied, whatever else is selected: the copy goes through
    // the editor, and nothing is written until the user saves there.
    TfrmVeloraCollectionAddSingle* editor = SingleEditor();
    if (editor->isVisible())
        return;
    if (VeloraMainWindow)
        VeloraMainWindow->HideDownloadDialog();
    TWaitCursor wait;
    SetMultiInsert(false);
    const QString sourceId = tabCollectionList->FieldByName(QStringLiteral("ID"))->AsString();
    tabCollectionList->Insert();
    ShowSingleEditor(editor, true, sourceId);
}

void TfrmVeloraCollection::acnEditSingleExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
        return;
    TfrmVeloraCollectionAddSingle* editor = SingleEditor();
    if (editor->isVisible())
        return;
    if (VeloraMainWindow)
        VeloraMainWindow->HideDownloadDialog();
    TWaitCursor wait;
    SetMultiInsert(false);
    if (tabCollectionList->State() != dsEdit && tabCollectionList->State() != dsInsert)
        tabCollectionList->Edit();
    editor->SetValuesDefault();
    ShowSingleEditor(editor, false, QString());
}

// ---- Writes of several records --------------------------------------------------------

bool TfrmVeloraCollection::RunRecordWrite(
    int ACount, const std::function<TSaveResult(const std::atomic_bool*, QStringList&)>& AWrite)
{
    std::atomic_bool stop { false };
    QStringList reconcile;
    TSaveResult result;
    if (ACount > 1) {
        TBusyScope busy(BusyMainForm(), this);
        QMetaObject::Connection stopped;
        const auto disconnect = qScopeGuard([&stopped] { QObject::disconnect(stopped); });
        if (TfrmVeloraDlgLoading* dialog = busy.Dialog()) {
            dialog->SetStoppable(true);
            stopped = connect(dialog, &TfrmVeloraDlgLoading::StopClicked, this, [&stop] { stop = true; });
            if (dialog->StopRequested())
                stop = true;
        }
        RunInBackground([&] { result = AWrite(&stop, reconcile); });
    } else {
        const TWaitCursor wait;
        result = AWrite(nullptr, reconcile);
    }
    if (result.Ok)
        return true;
    // A stop is the user's own choice: the write was rolled back and nothing is told.
    if (!stop)
        TMessageService::Error(
            reconcile.isEmpty() ? result.ErrorText : TesResourceString::ApplyingDataReport(objectName(), reconcile),
            window());
    return false;
}

namespace {
TSaveStatements RecordWriteProbe(const std::function<void()>& AHook)
{
    if (!AHook)
        return {};
    return [AHook](TFbTransaction&) { AHook(); };
}
} // namespace

void TfrmVeloraCollection::acnDeleteExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty() || !DMVelora)
        return;
    if (FDetailsEdit || FMainGridEdit)
        FDataSetEvents->SaveGridEdits();
    if (VeloraMainWindow)
        VeloraMainWindow->HideDownloadDialog();
    SetMultiInsert(false);
    const QList<qint64> records = StatusTargetIds();
    if (records.isEmpty())
        return;
    if (Settings && Settings->ConformationDelete) {
        const QString question = records.size() > 1
            ? QStringLiteral("Are you sure that you want to delete all selected (%1) records ?").arg(records.size())
            : QStringLiteral("Are you sure that you want to delete the selected record?");
        if (!TMessageService::Confirm(question, window()))
            return;
    }
    TFbConnection* connection = DMVelora->ADConnection1;
    const TSaveStatements probe = RecordWriteProbe(FOnRecordWrite);
    int deleted = 0;
    if (!RunRecordWrite(int(records.size()), [&](const std::atomic_bool* AStop, QStringList& AReconcile) {
            return DeleteCollectionRecords(*connection, records, deleted, AReconcile, AStop, probe);
        }))
        return;

    // The rows leave the page as the database lost them: no pending change is left. The
    // page never holds pending changes between actions, so committing its cache marks
    // these deletions alone as done.
    int removed = 0;
    {
        TDisableControlsScope controls(tabCollectionList);
        const QSet<qint64> gone(records.begin(), records.end());
        const TField* idField = tabCollectionList->FieldByName(QStringLiteral("ID"));
        for (int row = tabCollectionList->RecordCount() - 1; row >= 0; --row) {
            const QVariant id = tabCollectionList->RowValue(row, idField->Index());
            if (id.isNull() || !gone.contains(id.toLongLong()))
                continue;
            tabCollectionList->SetRecNo(row + 1);
            tabCollectionList->Delete();
            ++removed;
        }
        tabCollectionList->CommitUpdates();
    }
    RecordsDeleted(deleted, removed);
}

void TfrmVeloraCollection::RecordsDeleted(int ADeleted, int ARemoved)
{
    if (FLoader->FRecCount >= 0)
        FLoader->FRecCount = std::max<qint64>(0, FLoader->FRecCount - ADeleted);
    FLoader->FRecCountView = std::max<qint64>(0, FLoader->FRecCountView - ARemoved);
    FLoader->SetNumberOfRecordsCaption(true);
    if (FOnRecordInserted)
        FOnRecordInserted();
    TLoadRequest request;
    request.StatusTree = true;
    request.ViewBy = true;
    request.RecountIfChecksLost = true;
    request.FilterCaption = true;
    // A page emptied while records remain shows the records that are left.
    if (tabCollectionList->IsEmpty() && FLoader->FRecCount > 0) {
        request.Page = TLoadRequest::lpKnownCount;
        request.KnownCount = FLoader->FRecCount;
    }
    FLoader->Load(request);
    InvalidateDetails();
}

// ---- Keywords -------------------------------------------------------------------------

void TfrmVeloraCollection::EditKeywords()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty() || !DMVelora)
        return;
    SetMultiInsert(false);
    if (SelectedRows(GridView(FActiveView)).size() < 2)
        EditKeywordsSingle();
    else
        EditKeywordsMulti(StatusTargetIds());
}

namespace {
bool RunKeywordPicker(
    TfrmVeloraMultiSelectKeywords& APicker, const std::function<bool(TfrmVeloraMultiSelectKeywords&)>& ARun)
{
    if (ARun)
        return ARun(APicker);
    return APicker.exec() == QDialog::Accepted;
}
} // namespace

void TfrmVeloraCollection::EditKeywordsSingle()
{
    const TField* idField = tabCollectionList->FindField(QStringLiteral("ID"));
    if (!idField || idField->IsNull())
        return;
    const qint64 id = idField->AsLargeInt();
    // The keywords shown are read again: another window may have changed them.
    FKeywordsRecord = -1;
    SetKeywordsDetails();
    QStringList given;
    if (const TField* keyId = tabKeywords->Active() ? tabKeywords->FindField(QStringLiteral("KEY_ID")) : nullptr)
        for (int row = 0; row < tabKeywords->RecordCount(); ++row)
            given << tabKeywords->RowValue(row, keyId->Index()).toString().trimmed();
    TfrmVeloraMultiSelectKeywords picker(DMVelora->ADConnection1, &given, 0, window());
    if (!RunKeywordPicker(picker, FOnKeywordPicker))
        return;
    QVector<TKeywordLinkChange> changes;
    for (const TKeywordPick& pick : picker.Chosen())
        changes.append({ pick.Id, true });
    WriteRecordKeywords({ id }, changes, true);
}

void TfrmVeloraCollection::EditKeywordsMulti(const QList<qint64>& ARecords)
{
    TfrmVeloraMultiSelectKeywords picker(DMVelora->ADConnection1, nullptr, 1, window());
    if (!RunKeywordPicker(picker, FOnKeywordPicker))
        return;
    QVector<TKeywordLinkChange> changes;
    for (const TKeywordPick& pick : picker.Chosen())
        changes.append({ pick.Id, pick.Selected == 1 });
    const bool removeExisting = picker.RemoveExisting();
    if (changes.isEmpty() && !removeExisting)
        return;
    WriteRecordKeywords(ARecords, changes, removeExisting);
    FocusGrid();
}

void TfrmVeloraCollection::WriteRecordKeywords(
    const QList<qint64>& ARecords, const QVector<TKeywordLinkChange>& AChanges, bool ARemoveExisting)
{
    // An in-place edit is saved on its own first: this write must not carry it along.
    if (FDetailsEdit || FMainGridEdit)
        FDataSetEvents->SaveGridEdits();
    TFbConnection* connection = DMVelora->ADConnection1;
    const TSaveStatements probe = RecordWriteProbe(FOnRecordWrite);
    const QDateTime stamp = QDateTime::currentDateTime();
    QList<qint64> touched;
    const bool written
        = RunRecordWrite(int(ARecords.size()), [&](const std::atomic_bool* AStop, QStringList& AReconcile) {
              return WriteKeywordLinks(
                  *connection, ARecords, AChanges, ARemoveExisting, stamp, touched, AReconcile, AStop, probe);
          });
    if (written)
        ShowStoredKeywordStamps(touched, stamp);
    FKeywordsRecord = -1;
    SetKeywordsDetails();
    if (written && GetViewByIndex() == vbKeywords)
        FLoader->RefrestDataSetFilteredBy(true);
}

void TfrmVeloraCollection::ShowStoredKeywordStamps(const QList<qint64>& ARecords, const QDateTime& AStamp)
{
    if (ARecords.isEmpty() || !tabCollectionList->Active())
        return;
    const TField* idField = tabCollectionList->FindField(QStringLiteral("ID"));
    TField* nimboEdit = tabCollectionList->FindField(QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"));
    TField* lastEdit = tabCollectionList->FindField(QStringLiteral("RECORD_LAST_EDIT"));
    if (!idField || !nimboEdit || !lastEdit
        || (tabCollectionList->State() != dsBrowse && tabCollectionList->State() != dsInactive))
        return;
    // The values are stored already: written as display values they become the rows'
    // stored values, with no pending change and no post.
    struct TShownAsStored
    {
        TField* Field;
        bool DisplayOnly;
        TProviderFlags Flags;
        ~TShownAsStored()
        {
            Field->SetDisplayOnly(DisplayOnly);
            Field->SetProviderFlags(Flags);
        }
    };
    const TShownAsStored restoreNimbo { nimboEdit, nimboEdit->DisplayOnly(), nimboEdit->ProviderFlags() };
    const TShownAsStored restoreLast { lastEdit, lastEdit->DisplayOnly(), lastEdit->ProviderFlags() };
    nimboEdit->SetDisplayOnly(true);
    lastEdit->SetDisplayOnly(true);
    const QSet<qint64> targets(ARecords.begin(), ARecords.end());
    const QDateTime day(AStamp.date(), QTime(0, 0));
    const int current = tabCollectionList->RecNo();
    TDisableControlsScope controls(tabCollectionList);
    for (int row = 0; row < tabCollectionList->RecordCount(); ++row) {
        const QVariant id = tabCollectionList->RowValue(row, idField->Index());
        if (id.isNull() || !targets.contains(id.toLongLong()))
            continue;
        tabCollectionList->SetRowValue(row, nimboEdit->Index(), AStamp);
        tabCollectionList->SetRowValue(row, lastEdit->Index(), day);
    }
    if (current > 0)
        tabCollectionList->SetRecNo(current);
}
