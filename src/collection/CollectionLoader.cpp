/*
 * Loads one page of the collection's records. SetDataSetMain reads the host's filter state, builds
 * the filter, finds the record count and opens the page. TPageLoadScope brackets that work, so the
 * host's hooks and the datasets' controls are restored even when a step throws. The count runs on
 * tabTemp or the statistics table and the page on tabCollectionList, each opened on a worker while
 * the current busy scope's loading dialog turns. The page buttons only move the page window and
 * restart a single-shot timer, and the timer's timeout does the load. The constructor attaches
 * three handlers to tabCollectionList, and the destructor detaches them.
 */
#include "collection/CollectionLoader.h"

#include "collection/CollectionQueryBuilder.h"
#include "collection/DataSetOpenThread.h"
#include "data/DataModuleVelora.h"
#include "framework/TesBusyScope.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesSettings.h"
#include "framework/TesStopWatch.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QTimer>

#include <memory>

void ICollectionLoaderHost::ShowLoadError(const QString& AMessage)
{
    TMessageService::Error(AMessage);
}

namespace {

// Milliseconds the paging timer waits after the last page click before it loads.
constexpr int PagingInterval = 500;

int PageSize()
{
    return Settings ? Settings->PageSize : 1000;
}

bool IsDebugged()
{
    return Settings && Settings->IsDebugged;
}

// Ends the load whatever happened: grid events back, datasets' controls enabled, the
// in-progress flag cleared.
class TPageLoadScope
{
public:
    TPageLoadScope(TCollectionLoader* ALoader, ICollectionLoaderHost* AHost, TDataSet* APage, TDataSet* ATemp)
        : FLoader(ALoader)
        , FHost(AHost)
        , FPage(APage)
        , FTemp(ATemp)
    {
        // The flag is set first and the steps are undone in reverse order by the destructor, so
        // tmrPagingTimer sees a load in progress for the whole bracket.
        FLoader->FInProgress = true;
        FHost->BeginPageLoad();
        FPage->DisableControls();
        FTemp->DisableControls();
    }
    ~TPageLoadScope()
    {
        FTemp->EnableControls();
        FPage->EnableControls();
        FHost->EndPageLoad();
        FLoader->FInProgress = false;
    }
    TPageLoadScope(const TPageLoadScope&) = delete;
    TPageLoadScope& operator=(const TPageLoadScope&) = delete;

private:
    TCollectionLoader* FLoader;
    ICollectionLoaderHost* FHost;
    TDataSet* FPage;
    TDataSet* FTemp;
};

} // namespace

TCollectionLoader::TCollectionLoader(TDMVelora* ADMVelora, TDataSet* AtabCollectionList, TDataSet* AtabTemp,
    ICollectionLoaderHost* AHost, QObject* AParent)
    : QObject(AParent)
    , tmrPaging(new QTimer(this))
    , FDMVelora(ADMVelora)
    , tabCollectionList(AtabCollectionList)
    , tabTemp(AtabTemp)
    , FHost(AHost)
{
    setObjectName(QStringLiteral("CollectionLoader"));
    FPageWindow = { 0, PageSize() };
    tmrPaging->setObjectName(QStringLiteral("tmrPaging"));
    tmrPaging->setSingleShot(true);
    tmrPaging->setInterval(PagingInterval);
    connect(tmrPaging, &QTimer::timeout, this, &TCollectionLoader::tmrPagingTimer);

    tabCollectionList->AfterOpen = [this](TDataSet& ADataSet) { tabCollectionListAfterOpen(ADataSet); };
    tabCollectionList->BeforeClose = [this](TDataSet& ADataSet) { tabCollectionListBeforeClose(ADataSet); };
    tabCollectionList->AfterApplyUpdates = [this](TDataSet& ADataSet) { tabCollectionListAfterApplyUpdates(ADataSet); };
}

TCollectionLoader::~TCollectionLoader()
{
    tabCollectionList->AfterOpen = nullptr;
    tabCollectionList->BeforeClose = nullptr;
    tabCollectionList->AfterApplyUpdates = nullptr;
}

TfrmVeloraDlgLoading* TCollectionLoader::LoadingDialog() const
{
    // The dialog belongs to the innermost busy scope at the time of the call; with no scope, the
    // open calls get null.
    TBusyScope* scope = TBusyScope::Current();
    return scope ? scope->Dialog() : nullptr;
}

void TCollectionLoader::SetDataSetMain(bool ARecount, qint64 AKnownCount)
{
    // Without a data module or an open connection nothing is loaded, and the counts stay as they
    // are.
    if (!FDMVelora || !FDMVelora->ADConnection1->Connected())
        return;

    std::unique_ptr<TStopWatch> wholeCall;
    std::unique_ptr<TStopWatch> step;
    // The stopwatches exist only while debugging, so every timing step below checks them for null.
    if (IsDebugged()) {
        wholeCall.reset(new TStopWatch(true));
        step.reset(new TStopWatch(false));
        FHost->DebugLine(QString());
    }

    QString error;
    {
        TPageLoadScope loading(this, FHost, tabCollectionList, tabTemp);
        const TCollectionFilterState state = FHost->CollectFilterState();
        const QString where = BuildMainFilter(state);

        if (step)
            step->Start();
        // FMainFilter takes the new filter only after the count succeeds, so a failed count leaves
        // the last good filter for the report and export windows.
        if (FindRecCount(where, ARecount, AKnownCount, error)) {
            if (step)
                FHost->DebugLine(QStringLiteral("Record Count: %1").arg(step->ElapsedMilliseconds()));
            FMainFilter = where;
            if (step)
                step->Start();
            if (OpenPage(state, where, error)) {
                if (step)
                    FHost->DebugLine(QStringLiteral("Main DataSet: %1").arg(step->ElapsedMilliseconds()));
                FDatabaseName = FDMVelora->FDatabaseName;
                FHost->SetFilterCaptionColor();
            }
        }
        if (!error.isEmpty()) {
            // An empty page with zero counts; the window stays usable for another try.
            tabCollectionList->Close();
            FRecCount = 0;
            FRecCountView = 0;
            FHost->SetItemsCountCaption(QStringLiteral("of 0"), true);
        }
    }
    // The error is shown only after the scope has ended, so grid events, enabled controls and the
    // cleared in-progress flag are all back before the message appears.
    if (!error.isEmpty())
        FHost->ShowLoadError(error);
    if (wholeCall)
        FHost->DebugLine(QStringLiteral("SetDataSetMain: %1").arg(wholeCall->ElapsedMilliseconds()));
}

bool TCollectionLoader::FindRecCount(const QString& AWhere, bool ARecount, qint64 AKnownCount, QString& AError)
{
    // ChooseCountSource decides from the arguments and the filter. Only csCountQuery falls out of
    // the switch, to run a COUNT statement on tabTemp.
    switch (ChooseCountSource(ARecount, AKnownCount, AWhere)) {
    case csKeep:
        return true;
    case csKnown:
        FRecCount = AKnownCount;
        return true;
    case csStoredTotal:
        try {
            TDataSet* statistics = FDMVelora->tabStatistics;
            statistics->Close();
            statistics->Open();
            FRecCount = statistics->FieldByName(QStringLiteral("REC_COUNT"))->AsLargeInt();
            return true;
        } catch (const std::exception& e) {
            AError = QString::fromUtf8(e.what());
            return false;
        }
    case csCountQuery:
        break;
    }
    // tabTemp is shared, so the update table and key fields left by any earlier use are cleared
    // before it takes the count statement.
    tabTemp->Close();
    tabTemp->UpdateTableName.clear();
    tabTemp->KeyFields.clear();
    tabTemp->SetConnection(FDMVelora->ADConnection1);
    tabTemp->SetSQL(BuildCountSql(AWhere));
    // The open runs on a worker. On failure AError holds the engine's text and FRecCount keeps its
    // old value.
    if (!TDataSetOpenThread::OpenDataSet(tabTemp, LoadingDialog(), &AError))
        return false;
    try {
        FRecCount = tabTemp->FieldByName(QStringLiteral("REC_COUNT"))->AsLargeInt();
    } catch (const std::exception& e) {
        AError = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool TCollectionLoader::OpenPage(const TCollectionFilterState& AState, const QString& AWhere, QString& AError)
{
    const int pageSize = PageSize();
    // The window as typed in the spin edits is first repaired for the page size, then placed
    // against the new count, and shown before the page opens.
    FPageWindow = PlacePageWindow(RepairPageWindow(FPageWindow, pageSize), FRecCount, pageSize);
    FHost->ShowPageWindow(FPageWindow);
    FRecCountView = PageRecordCount(FPageWindow, FRecCount);
    FHost->SetItemsCountCaption(QStringLiteral("of %1").arg(FRecCount), true);

    FMainOrderBy = BuildOrderBy(AState.SortFields, AState.SortDescFields);
    FMainSQL = BuildPageSql(BuildPagingText(FPageWindow.From, FPageWindow.To), AWhere,
        BuildPageOrderBy(FMainOrderBy, AState.SortFields, AState.SortDescFields));

    // The dataset is closed before its update table, key, generator and statement are set for this
    // load.
    tabCollectionList->Close();
    tabCollectionList->UpdateTableName = QStringLiteral("STM_COLLECTION");
    tabCollectionList->KeyFields = QStringLiteral("ID");
    tabCollectionList->AutoIncField = QStringLiteral("ID");
    tabCollectionList->GeneratorName = QStringLiteral("STM_COLLECTION_ID_GEN");
    TDMVelora* dataModule = FDMVelora;
    // The handler captures the data module rather than this, so reconcile errors go to the data
    // module's handler.
    tabCollectionList->OnReconcileError
        = [dataModule](TDataSet& ADataSet, const QString& AError, TUpdateStatus AKind, TReconcileAction& AAction) {
              dataModule->ReconcileErrorHandler(ADataSet, AError, AKind, AAction);
          };
    tabCollectionList->SetConnection(FDMVelora->ADConnection1);
    tabCollectionList->SetSQL(FMainSQL);
    if (!TDataSetOpenThread::OpenDataSet(tabCollectionList, LoadingDialog(), &AError))
        return false;
    try {
        SortDataSetByFields(tabCollectionList, AState.SortFields, AState.SortDescFields, true, false);
    } catch (const std::exception& e) {
        // The engine has delivered the page in this order already; the local index only
        // keeps it when rows are added, so the page stays usable.
        FHost->DebugLine(QString::fromUtf8(e.what()));
    }
    return true;
}

void TCollectionLoader::SetNumberOfRecordsCaption(bool AVisible)
{
    // Counts are treated as open only while the page is active and the caller asks for them.
    // Otherwise selected is -1 and no selection count is passed on.
    const bool open = tabCollectionList->Active() && AVisible;
    const int selected = open ? FHost->SelectedRecordCount() : -1;
    const TRecordCountTexts texts = NumberOfRecordsTexts(open && selected >= 0, FRecCount, FRecCountView, selected);
    FHost->SetStatusBarTexts(texts.Panel0, texts.Panel1);
    FHost->SetItemsCountCaption(texts.ItemsCount, texts.ItemsCountVisible);
}

void TCollectionLoader::RefrestDataSetFilteredBy(bool ALocate)
{
    TBusyScope busy(FHost->BusyMainForm(), FHost->BusyForm());
    // The host returns false when no checked view-by entry is left. The page is then reloaded with
    // a fresh count, with -1 meaning no known count.
    if (!FHost->SetDataSetFilteredBy(ALocate))
        SetDataSetMain(true, -1);
    FHost->SetFilterCaption();
}

void TCollectionLoader::RestartPaging(TPageWindow AOld)
{
    FHost->ShowPageWindow(FPageWindow);
    // Starting a running single-shot timer restarts its interval, so clicks less than 500 ms apart
    // lead to a single load, of the window left by the last click. A click that leaves the window
    // unchanged loads nothing.
    if (FPageWindow != AOld)
        tmrPaging->start();
}

void TCollectionLoader::btnItemsNextClick()
{
    const TPageWindow old = FPageWindow;
    NextPageWindow(FPageWindow, FRecCount, PageSize());
    RestartPaging(old);
}

void TCollectionLoader::btnItemsPriorClick()
{
    const TPageWindow old = FPageWindow;
    PriorPageWindow(FPageWindow, FRecCount, PageSize());
    RestartPaging(old);
}

void TCollectionLoader::tmrPagingTimer()
{
    tmrPaging->stop();
    // A click during a load is dropped: the load in progress shows the window it began with.
    if (FInProgress)
        return;
    {
        TBusyScope busy(FHost->BusyMainForm(), FHost->BusyForm());
        // With no recount and -1, the count of the last load is kept, and the page then starts at
        // its first record.
        SetDataSetMain(false, -1);
        if (tabCollectionList->Active())
            tabCollectionList->First();
    }
    FHost->FocusGrid();
}

void TCollectionLoader::tabCollectionListAfterOpen(TDataSet& ADataSet)
{
    // Computed columns: never written back, never used to find a row.
    for (const char* name : { "NAME_YEAR", "INDEX_AUTO_SHOW", "STATUS_ID", "STATUS_NAME", "NEW_SORT" })
        if (TField* field = ADataSet.FindField(QString::fromLatin1(name)))
            field->SetProviderFlags(0);
    SetNumberOfRecordsCaption(true);
}

void TCollectionLoader::tabCollectionListBeforeClose(TDataSet& ADataSet)
{
    // Clears the local sort and writes the counts as for a closed page.
    ClearDataSetSort(&ADataSet);
    SetNumberOfRecordsCaption(false);
}

void TCollectionLoader::tabCollectionListAfterApplyUpdates(TDataSet& ADataSet)
{
    // A single insert adds one to both counts; while FMultiInsert is set, no count changes here.
    // The state is reset after every apply, so a later apply without a new post is not counted
    // again.
    if (!FMultiInsert && FDataSetState == dsInsert) {
        ++FRecCount;
        ++FRecCountView;
        SetNumberOfRecordsCaption(true);
    }
    FDataSetState = dsInactive;
}
