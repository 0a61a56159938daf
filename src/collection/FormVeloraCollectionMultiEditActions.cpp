// The Collection window's bulk edits: "Edit Multi Stamps" writes the ticked fields of a
// dialog into every selected record, "Edit Multi Stamps (Table)" edits the page's rows in
// a grid. Both work on the page's cached dataset and save it in one transaction.

#include "browse/CollectionDataSetEvents.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionMultiEdit.h"
#include "collection/FormVeloraCollectionMultiEditTable.h"
#include "collection/MultiEditRules.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/FormVeloraDlgProgress.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesResourceString.h"
#include "framework/TesSystem.h"
#include "framework/TesUserInput.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>

#include <cmath>

void TfrmVeloraCollection::CreateMultiEditActions()
{
    acnEditMulti = NewNamedAction(this, QStringLiteral("acnEditMulti"), QStringLiteral("Edit Multi Stamps"));
    acnEditMulti->setToolTip(QStringLiteral("Multi Edit"));
    acnEditMultiTable
        = NewNamedAction(this, QStringLiteral("acnEditMultiTable"), QStringLiteral("Edit Multi Stamps (Table)"));
    acnEditMultiTable->setToolTip(QStringLiteral("Edit Multi Stamps (Table)"));
    connect(acnEditMulti, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnEditMultiExecute));
    connect(
        acnEditMultiTable, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnEditMultiTableExecute));
    addActions({ acnEditMulti, acnEditMultiTable });
}

void TfrmVeloraCollection::acnEditMultiExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
        return;
    // An open in-place edit is saved first; one whose save failed stays for the user to mend.
    SavePendingEditBeforeLoad();
    if (FMainGridEdit || FDetailsEdit)
        return;
    if (VeloraMainWindow)
        VeloraMainWindow->HideDownloadDialog();

    const QList<qint64> ids = StatusTargetIds();
    const int viewBy = GetViewByIndex();
    const TBookmark bookmark = tabCollectionList->GetBookmark();
    tabCollectionList->DisableControls();
    dbgList->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this, bookmark] {
        if (tabCollectionList->BookmarkValid(bookmark))
            tabCollectionList->GotoBookmark(bookmark);
        tabCollectionList->EnableControls();
        dbgList->setUpdatesEnabled(true);
        dblNameYear->show();
        FocusGrid();
    });

    TfrmVeloraCollectionMultiEdit dialog(window());
    const bool ok = FOnMultiEdit ? FOnMultiEdit(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    const TMultiEditChoice choice = dialog.Choice();

    TMultiEditResult result;
    {
        MngGridEvents(false);
        const auto attach = qScopeGuard([this] { MngGridEvents(true); });
        TfrmVeloraDlgProgress progress(this);
        progress.labStatus->setText(QStringLiteral("Editing Records..."));
        // The bar runs over the records and then over the rows written.
        const int count = int(ids.size());
        progress.ProgressBar->setMaximum(qMax(1, 2 * count));
        // Stop rolls back whatever the run wrote, up to the commit.
        bool stopped = false;
        auto* stop = NewNamed<QPushButton>(QStringLiteral("btnStop"), TesResourceString::StopCaption(), &progress);
        progress.layout()->addWidget(stop);
        progress.setFixedHeight(progress.height() + stop->sizeHint().height() + 8);
        connect(stop, &QPushButton::clicked, &progress, [&stopped, stop] {
            stopped = true;
            stop->setEnabled(false);
        });
        const TDisabledFormControls disabled(BusyMainForm(), this);
        progress.ShowBusy();
        dblNameYear->hide();
        const TWaitCursor wait;
        // Events come in only here, with every click but those on the progress box dropped:
        // nothing the user does can start another action inside the run.
        const auto letEventsIn = [&progress] { ProcessEventsWithoutUserInput(&progress); };
        result = RunMultiEdit(*DMVelora->ADConnection1, *tabCollectionList, ids, choice,
            DMVeloraList ? DMVeloraList->tabCountry : nullptr, objectName(), [&](TMultiEditStage AStage, int ADone) {
                switch (AStage) {
                case msEditing:
                    progress.ProgressBar->setValue(qMin(ADone, count));
                    if (ADone % 30 == 0 || ADone == count)
                        letEventsIn();
                    break;
                case msWriting:
                    progress.ProgressBar->setValue(qMin(count + ADone, 2 * count));
                    if (ADone % 30 == 0)
                        letEventsIn();
                    break;
                case msCommitting:
                    // The commit cannot be undone half-way: Stop can no longer act.
                    stop->setEnabled(false);
                    progress.labStatus->setText(QStringLiteral("Saving Records..."));
                    progress.ProgressBar->setValue(progress.ProgressBar->maximum());
                    letEventsIn();
                    return true;
                }
                return !stopped;
            });
        // Clicks made while the commit ran are dropped here, before the controls return.
        letEventsIn();
    }

    if (result.Outcome == moStopped)
        TMessageService::Information(TesResourceString::MultiEditStopped(), this);
    if (result.Outcome == moPostFailed || result.Outcome == moSaveFailed)
        TMessageService::Error(result.ErrorText, this);
    if (result.Outcome != moSaved)
        return;
    // Stored: what follows reports its own failure and never undoes the save.
    const QStringList ticked = choice.TickedColumns();
    if (DMVeloraList) {
        const QString failures = ReopenLookupLists(*DMVeloraList, ticked);
        if (!failures.isEmpty())
            TMessageService::Error(failures, this);
    }
    if (ViewByReloadNeeded(viewBy, ticked))
        RunGuarded([this] { FLoader->RefrestDataSetFilteredBy(true); });
}

void TfrmVeloraCollection::acnEditMultiTableExecute()
{
    if (!tabCollectionList->Active() || tabCollectionList->IsEmpty())
        return;
    SavePendingEditBeforeLoad();
    if (FMainGridEdit || FDetailsEdit)
        return;
    if (VeloraMainWindow)
        VeloraMainWindow->HideDownloadDialog();

    TfrmVeloraCollectionMultiEditTable editor(window());
    MngGridEvents(false);
    FMultiEditTable = true;
    dblNameYear->hide();
    dbgList->setUpdatesEnabled(false);
    FDataSetEvents->BeforePostRules = [&editor](TDataSet& ARecord) { editor.BeforePostTableRow(ARecord); };
    const auto restore = qScopeGuard([this] {
        FDataSetEvents->BeforePostRules = nullptr;
        // What the editor leaves unsaved goes: the page shows the database again.
        if (tabCollectionList->Editing())
            tabCollectionList->Cancel();
        if (tabCollectionList->UpdatesPending())
            tabCollectionList->CancelUpdates();
        FMultiEditTable = false;
        dbgList->setUpdatesEnabled(true);
        dblNameYear->show();
        MngGridEvents(true);
    });

    if (QWidget* main = BusyMainForm())
        editor.resize(main->width() - 50, main->height() - 50);
    editor.SetSortLists(FSortFields, FSortAscFields, FSortDescFields);
    editor.SetDataSource(tabCollectionList);
    const bool ok = FOnMultiEditTable ? FOnMultiEditTable(editor) : editor.exec() == QDialog::Accepted;
    if (ok)
        RunGuarded([this] { FLoader->RefrestDataSetFilteredBy(true); });
}
