#include "browse/CollectionLoader.h"

#include "browse/CollectionQueryBuilder.h"
#include "browse/CountsCache.h"
#include "browse/LaterCounts.h"
#include "data/DataModuleVelora.h"
#include "framework/DataSetOpenThread.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesBusyScope.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesSettings.h"
#include "framework/TesStopWatch.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

void ICollectionLoaderHost::ShowLoadError(const QString& AMessage)
{
    TMessageService::Error(AMessage);
}

namespace {

constexpr int PagingInterval = 500;

int PageSize()
{
    return Settings ? Settings->PageSize : 1000;
}

bool IsDebugged()
{
    return Settings && Settings->IsDebugged;
}

// A record count as the counts cache keeps it: the one row of the count statement.
TDataSetFetch CountFetch(qint64 ACount)
{
    TDataSetFetch fetch;
    TDataSetFetch::TColumn column;
    column.Name = QStringLiteral("REC_COUNT");
    column.Type = ftLargeInt;
    fetch.Columns << column;
    fetch.Rows << QVector<QVariant> { QVariant(ACount) };
    return fetch;
}

// The count of a count statement's result; -1 when it holds none.
qint64 CountOf(const TDataSetFetch& AFetch)
{
    if (!AFetch.Error.isEmpty() || AFetch.Rows.isEmpty() || AFetch.Rows.first().isEmpty())
        return -1;
    return AFetch.Rows.first().first().toLongLong();
}

// Ends the page step whatever happened: grid events back, datasets' controls enabled.
class TPageLoadScope
{
public:
    TPageLoadScope(ICollectionLoaderHost* AHost, TDataSet* APage, TDataSet* ATemp)
        : FHost(AHost)
        , FPage(APage)
        , FTemp(ATemp)
    {
        FHost->BeginPageLoad();
        FPage->DisableControls();
        FTemp->DisableControls();
    }
    ~TPageLoadScope()
    {
        FTemp->EnableControls();
        FPage->EnableControls();
        FHost->EndPageLoad();
    }
    TPageLoadScope(const TPageLoadScope&) = delete;
    TPageLoadScope& operator=(const TPageLoadScope&) = delete;

private:
    ICollectionLoaderHost* FHost;
    TDataSet* FPage;
    TDataSet* FTemp;
};

// The depth of running loads, also when a step raises.
class TLoadDepth
{
public:
    explicit TLoadDepth(int& ADepth)
        : FDepth(ADepth)
    {
        ++FDepth;
    }
    ~TLoadDepth() { --FDepth; }
    TLoadDepth(const TLoadDepth&) = delete;
    TLoadDepth& operator=(const TLoadDepth&) = delete;

private:
    int& FDepth;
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

    FLaterCount = new TLaterCounts(FDMVelora ? FDMVelora->ADConnection1 : nullptr, this);
    // A count's own attachment must be gone before the database is closed (a restore
    // replaces the file); the count it was finding is no longer awaited.
    if (FDMVelora)
        connect(
            FDMVelora->ADConnection1, &TFbConnection::BeforeDisconnect, this, [this] { CancelBackgroundCount(true); });

    // An observer of the page: the page's row-changing events belong to its events object.
    connect(tabCollectionList, &TDataSet::EventFired, this, [this](TDataSetEvent AEvent) {
        switch (AEvent) {
        case deAfterOpen:
            tabCollectionListAfterOpen(*tabCollectionList);
            break;
        case deBeforeClose:
            tabCollectionListBeforeClose(*tabCollectionList);
            break;
        case deBeforePost:
            // The state the last post had, to count an applied insert.
            FDataSetState = tabCollectionList->State();
            break;
        case deAfterApplyUpdates:
            tabCollectionListAfterApplyUpdates(*tabCollectionList);
            break;
        default:
            break;
        }
    });
}

TCollectionLoader::~TCollectionLoader()
{
    CancelBackgroundCount(true);
}

TLoadRequest TLoadRequest::PageOnly(bool ARecount, qint64 AKnownCount)
{
    TLoadRequest request;
    request.Page = ARecount ? lpRecount : AKnownCount >= 0 ? lpKnownCount : lpKeepCount;
    request.KnownCount = request.Page == lpKnownCount ? AKnownCount : -1;
    return request;
}

TLoadRequest MergeLoadRequests(const TLoadRequest& AOlder, const TLoadRequest& ANewer)
{
    TLoadRequest merged = ANewer;
    merged.StatusTree = AOlder.StatusTree || ANewer.StatusTree;
    merged.ViewBy = AOlder.ViewBy || ANewer.ViewBy;
    // Checks of a list that shows another field since are no use to it any more.
    merged.ViewByLocate = (!AOlder.ViewBy || AOlder.ViewByLocate) && (!ANewer.ViewBy || ANewer.ViewByLocate);
    merged.RecountIfChecksLost = AOlder.RecountIfChecksLost || ANewer.RecountIfChecksLost;
    if (AOlder.Page > ANewer.Page) {
        merged.Page = AOlder.Page;
        merged.KnownCount = AOlder.KnownCount;
    }
    merged.FilterCaption = AOlder.FilterCaption || ANewer.FilterCaption;
    merged.GoFirst = AOlder.GoFirst || ANewer.GoFirst;
    return merged;
}

QString BuildLoadPageSql(TFbConnection* AConnection, const TCollectionFilterState& AState, const QString& AWhere,
    const QString& APagingText, const QString& APageOrderBy, qint64 ARecordsNeeded)
{
    const TSearchTextFilter search = BuildSearchTextFilter(AState);
    if (search.Match.isEmpty())
        return BuildPageSql(APagingText, AWhere, APageOrderBy);
    // An order only a sort makes sorts every match whichever way they are found.
    bool fromMatches = true;
    if (OrderWalksAnIndex(APageOrderBy)) {
        try {
            const TFbResult sample = AConnection->Select(BuildSearchSampleSql(search.Match, APageOrderBy));
            const QVector<QVariant> row = sample.Rows.value(0);
            fromMatches = SearchPageFromMatches(
                row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong(), ARecordsNeeded);
        } catch (const std::exception&) {
            // Without a sample the page is read as it always was.
            fromMatches = false;
        }
    }
    return fromMatches ? BuildPageSql(APagingText, search.OtherWhere, APageOrderBy, search.Match)
                       : BuildPageSql(APagingText, AWhere, APageOrderBy);
}

TfrmVeloraDlgLoading* TCollectionLoader::LoadingDialog() const
{
    TBusyScope* scope = TBusyScope::Current();
    return scope ? scope->Dialog() : nullptr;
}

void TCollectionLoader::Load(const TLoadRequest& ARequest)
{
    FPending = FPending ? MergeLoadRequests(*FPending, ARequest) : ARequest;
    if (FInProgress > 0)
        return; // the running load takes it up when it ends
    // A failing load must not strand the requests behind it; its error is raised when
    // they have run.
    std::exception_ptr firstError;
    while (FPending) {
        const TLoadRequest request = *FPending;
        FPending.reset();
        try {
            RunLoad(request);
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

void TCollectionLoader::RunLoad(TLoadRequest ARequest)
{
    TLoadDepth depth(FInProgress);
    bool focusGrid = false;
    FStopped = false;
    {
        TBusyScope busy(FHost->BusyMainForm(), FHost->BusyForm());
        if (TfrmVeloraDlgLoading* dialog = busy.Dialog())
            dialog->SetStoppable(true);
        const bool listsLater = FHost->ListCountsLater();
        // Counts that come later start after the page, which then has the engine to itself;
        // only a list of another field is emptied first, so that none of its old checks
        // filters the page.
        const bool statusTreeLater = listsLater && ARequest.StatusTree;
        const bool viewByLater = listsLater && ARequest.ViewBy && ARequest.ViewByLocate;
        if (ARequest.StatusTree && !statusTreeLater)
            FHost->SetViewByStatusGrid(true);
        if (ARequest.ViewBy && !viewByLater) {
            const bool kept = listsLater ? FHost->SetDataSetFilteredByLater(ARequest.ViewByLocate)
                                         : FHost->SetDataSetFilteredBy(ARequest.ViewByLocate);
            if (!kept && ARequest.RecountIfChecksLost)
                ARequest.Page = TLoadRequest::lpRecount;
        }
        ARequest.StatusTree = ARequest.ViewBy = ARequest.RecountIfChecksLost = false;
        // The lists are rebuilt; what is left of this request goes with the newer one.
        auto handOver = [this, &ARequest] {
            if (FStopped)
                // Stopped by the user: neither this request nor one made while it waited runs.
                FPending.reset();
            else
                FPending = MergeLoadRequests(ARequest, *FPending);
        };
        if (busy.Dialog() && busy.Dialog()->StopRequested())
            FStopped = true;
        if (FPending || FStopped)
            return handOver();
        if (ARequest.Page != TLoadRequest::lpNone) {
            const bool recount = ARequest.Page == TLoadRequest::lpRecount;
            if (!LoadPage(recount, recount ? -1 : ARequest.KnownCount))
                return handOver();
            if (ARequest.GoFirst && tabCollectionList->Active())
                tabCollectionList->First();
            focusGrid = ARequest.GoFirst;
        }
        if (statusTreeLater)
            FHost->SetViewByStatusGridLater();
        if (viewByLater)
            FHost->SetDataSetFilteredByLater(true);
        if (ARequest.FilterCaption)
            FHost->SetFilterCaption();
    }
    if (focusGrid)
        FHost->FocusGrid();
}

void TCollectionLoader::SetDataSetMain(bool ARecount, qint64 AKnownCount)
{
    Load(TLoadRequest::PageOnly(ARecount, AKnownCount));
}

bool TCollectionLoader::LoadPage(bool ARecount, qint64 AKnownCount)
{
    if (!FDMVelora || !FDMVelora->ADConnection1->Connected())
        return true;

    std::unique_ptr<TStopWatch> wholeCall;
    std::unique_ptr<TStopWatch> step;
    if (IsDebugged()) {
        wholeCall.reset(new TStopWatch(true));
        step.reset(new TStopWatch(false));
        FHost->DebugLine(QString());
    }

    QString error;
    bool stale = false;
    {
        TPageLoadScope loading(FHost, tabCollectionList, tabTemp);
        const TCollectionFilterState state = FHost->CollectFilterState();
        const QString where = BuildMainFilter(state);

        if (step)
            step->Start();
        qint64 count = FRecCount;
        // The count of what the filter panel asks (a search, a typed name, a year range, the
        // filter builder) can take many times its first page, which the engine finds by
        // walking the sort's index: the page shows first. The navigation lists have counted
        // their own rows already. Only from the first record on, where the page's place
        // needs no count.
        TCollectionFilterState navigationOnly;
        navigationOnly.CheckedStatusIds = state.CheckedStatusIds;
        navigationOnly.ViewByIndex = state.ViewByIndex;
        navigationOnly.ViewByChecks = state.ViewByChecks;
        const bool allowLater
            = BuildMainFilter(navigationOnly) != where && RepairPageWindow(FPageWindow, PageSize()).From == 0;
        QString laterSql;
        if (FindRecCount(state, where, ARecount, AKnownCount, allowLater, count, laterSql, error, stale)) {
            if (step)
                FHost->DebugLine(QStringLiteral("Record Count: %1").arg(step->ElapsedMilliseconds()));
            if (step)
                step->Start();
            if (OpenPage(state, where, count, error, stale)) {
                if (step)
                    FHost->DebugLine(QStringLiteral("Main DataSet: %1").arg(step->ElapsedMilliseconds()));
                FDatabaseName = FDMVelora->FDatabaseName;
                FHost->SetFilterCaptionColor();
                if (!laterSql.isEmpty())
                    StartBackgroundCount(laterSql);
            }
        }
        if (!error.isEmpty()) {
            // An empty page with zero counts; the window stays usable for another try.
            tabCollectionList->Close();
            FMainFilter = where;
            FRecCount = 0;
            FRecCountView = 0;
            FHost->SetItemsCountCaption(QStringLiteral("of 0"), true);
        }
    }
    if (stale && FStopped && tabCollectionList->Active() && FPageWindow != FShownWindow) {
        // Stopped: the page window tells the rows still shown, not the ones asked for.
        FPageWindow = FShownWindow;
        FHost->ShowPageWindow(FPageWindow);
    }
    if (!error.isEmpty())
        FHost->ShowLoadError(error);
    else if (!stale)
        // The views dropped their selection with the old rows only as the load ended.
        SetNumberOfRecordsCaption(true);
    if (wholeCall && !stale)
        FHost->DebugLine(QStringLiteral("SetDataSetMain: %1").arg(wholeCall->ElapsedMilliseconds()));
    return !stale;
}

bool TCollectionLoader::WaitCurrent(TDataSetOpenThread& AThread, bool& AStale)
{
    AThread.Wait(LoadingDialog());
    if (AThread.Stopped())
        FStopped = true;
    AStale = FStopped || FPending.has_value();
    return !AStale;
}

bool TCollectionLoader::FindRecCount(const TCollectionFilterState& AState, const QString& AWhere, bool ARecount,
    qint64 AKnownCount, bool AAllowLater, qint64& ACount, QString& ALaterSql, QString& AError, bool& AStale)
{
    const TCountSource source = ChooseCountSource(ARecount, AKnownCount, AWhere);
    if (source != csKeep)
        // A new count replaces whatever a worker is still counting.
        CancelBackgroundCount(false);
    switch (source) {
    case csKeep:
        return true;
    case csKnown:
        ACount = AKnownCount;
        return true;
    case csStoredTotal:
        try {
            TDataSet* statistics = FDMVelora->tabStatistics;
            statistics->Close();
            statistics->Open();
            ACount = statistics->FieldByName(QStringLiteral("REC_COUNT"))->AsLargeInt();
            return true;
        } catch (const std::exception& e) {
            AError = QString::fromUtf8(e.what());
            return false;
        }
    case csCountQuery:
        break;
    }
    const QString sql = BuildStateCountSql(AState);
    // Paging and sorting change no data: the count of this filter still holds.
    const quint64 version = TFbConnection::DataVersion();
    TDataSetFetch kept;
    if (TCountsCache::IsKept(FDMVelora->ADConnection1, sql, &kept) && CountOf(kept) >= 0) {
        ACount = CountOf(kept);
        return true;
    }
    if (AAllowLater) {
        ACount = -1;
        ALaterSql = sql;
        return true;
    }
    tabTemp->Close();
    tabTemp->UpdateTableName.clear();
    tabTemp->KeyFields.clear();
    tabTemp->SetConnection(FDMVelora->ADConnection1);
    tabTemp->SetSQL(sql);
    TDataSetOpenThread thread(tabTemp);
    if (!WaitCurrent(thread, AStale))
        return false;
    if (!thread.Adopt()) {
        AError = thread.FErrorMessage;
        return false;
    }
    try {
        ACount = tabTemp->FieldByName(QStringLiteral("REC_COUNT"))->AsLargeInt();
    } catch (const std::exception& e) {
        AError = QString::fromUtf8(e.what());
        return false;
    }
    TCountsCache().Keep(FDMVelora->ADConnection1, sql, version, CountFetch(ACount));
    return true;
}

bool TCollectionLoader::OpenPage(
    const TCollectionFilterState& AState, const QString& AWhere, qint64 ACount, QString& AError, bool& AStale)
{
    const int pageSize = PageSize();
    // Without a count (still being found) the window stays where the user put it.
    const TPageWindow window = ACount < 0 ? RepairPageWindow(FPageWindow, pageSize)
                                          : PlacePageWindow(RepairPageWindow(FPageWindow, pageSize), ACount, pageSize);
    const QString orderBy = BuildOrderBy(AState.SortFields, AState.SortDescFields);
    const QString pageOrderBy = BuildPageOrderBy(orderBy, AState.SortFields, AState.SortDescFields);
    // A page nearer the end is read from the end: the engine then passes over the records
    // after it rather than all before it.
    const qint64 pageEnd = std::min<qint64>(window.To, ACount);
    const QString reversedOrderBy
        = ACount >= 0 && ACount - pageEnd < window.From ? BuildReversedOrderBy(pageOrderBy) : QString();
    const QString sql = reversedOrderBy.isEmpty()
        ? BuildLoadPageSql(
            FDMVelora->ADConnection1, AState, AWhere, BuildPagingText(window.From, window.To), pageOrderBy, window.To)
        : BuildLoadPageSql(FDMVelora->ADConnection1, AState, AWhere,
            BuildPagingText(int(ACount - pageEnd), int(ACount - window.From)), reversedOrderBy, ACount - window.From);

    // The page shows its rows until the new ones come: a load the user stops leaves the
    // page he had. A change still held on it goes with its rows, as it always did.
    if (tabCollectionList->Editing() || tabCollectionList->UpdatesPending())
        tabCollectionList->Close();
    tabCollectionList->UpdateTableName = QStringLiteral("STM_COLLECTION");
    tabCollectionList->KeyFields = QStringLiteral("ID");
    tabCollectionList->AutoIncField = QStringLiteral("ID");
    tabCollectionList->GeneratorName = QStringLiteral("STM_COLLECTION_ID_GEN");
    TDMVelora* dataModule = FDMVelora;
    tabCollectionList->OnReconcileError
        = [dataModule](TDataSet& ADataSet, const QString& AError, TUpdateStatus AKind, TReconcileAction& AAction) {
              dataModule->ReconcileErrorHandler(ADataSet, AError, AKind, AAction);
          };
    tabCollectionList->SetConnection(FDMVelora->ADConnection1);
    tabCollectionList->SetSQL(sql);
    TDataSetOpenThread thread(tabCollectionList);
    if (!WaitCurrent(thread, AStale)) {
        // The rows shown are still those of the last page loaded.
        tabCollectionList->SetSQL(FMainSQL);
        return false;
    }

    // Still the latest request: its counts, window and texts go up together with its rows
    // (the page's after-open writes the counts). A count that arrived while this page of
    // a counted search loaded is taken up.
    if (ACount < 0 && FArrivedCount >= 0)
        ACount = FArrivedCount;
    FRecCount = ACount;
    FPageWindow = FShownWindow = window;
    FHost->ShowPageWindow(FPageWindow);
    FRecCountView = ACount < 0 ? 0 : PageRecordCount(FPageWindow, FRecCount);
    if (ACount >= 0)
        FHost->SetItemsCountCaption(QStringLiteral("of %1").arg(FRecCount), true);
    else
        FHost->SetItemsCountCaption(QString(), false);

    FMainFilter = AWhere;
    FMainOrderBy = orderBy;
    FMainSQL = sql;
    if (!thread.Adopt()) {
        AError = thread.FErrorMessage;
        return false;
    }
    if (FRecCount < 0) {
        // Until the count comes, the page's own rows are what is shown.
        FRecCountView = tabCollectionList->RecordCount();
        SetNumberOfRecordsCaption(true);
    }
    try {
        QStringList sortFields = AState.SortFields;
        QStringList descFields = AState.SortDescFields;
        if (!reversedOrderBy.isEmpty()) {
            // The rows came backwards: the ID puts equal keys back in the order the pages
            // have when read forwards.
            sortFields << QStringLiteral("ID");
            if (pageOrderBy.endsWith(QLatin1String("COL.ID DESC ")))
                descFields << QStringLiteral("ID");
        }
        SortDataSetByFields(tabCollectionList, sortFields, descFields, true, false);
    } catch (const std::exception& e) {
        // The engine has delivered the page in this order already; the local index only
        // keeps it when rows are added, so the page stays usable.
        FHost->DebugLine(QString::fromUtf8(e.what()));
    }
    return true;
}

bool TCollectionLoader::WholeResultLoaded() const
{
    return tabCollectionList->Active() && !FCounting && FRecCount >= 0 && FPageWindow.From == 0
        && FRecCountView == FRecCount && tabCollectionList->RecordCount() == FRecCount;
}

void TCollectionLoader::SortLoadedPage(const QStringList& ASortFields, const QStringList& ADescFields)
{
    const QString orderBy = BuildOrderBy(ASortFields, ADescFields);
    const QString pageOrderBy = BuildPageOrderBy(orderBy, ASortFields, ADescFields);
    QStringList sortFields;
    QStringList descFields;
    for (const QString& field : ASortFields) {
        const QString key = field.trimmed().toUpper();
        // The keys the ORDER BY has; a stray text of the settings file is left out there too.
        if (!tabCollectionList->FindField(key) || !orderBy.contains(key) || sortFields.contains(key))
            continue;
        sortFields << key;
        if (ADescFields.contains(key, Qt::CaseInsensitive))
            descFields << key;
    }
    const QString id = QStringLiteral("ID");
    if (!sortFields.contains(id)) {
        sortFields << id;
        if (pageOrderBy.endsWith(QLatin1String("COL.ID DESC ")))
            descFields << id;
    }
    SortDataSetByFields(tabCollectionList, sortFields, descFields, true, false);
    FMainOrderBy = orderBy;
}

void TCollectionLoader::SetNumberOfRecordsCaption(bool AVisible)
{
    const bool open = tabCollectionList->Active() && AVisible;
    const int selected = open ? FHost->SelectedRecordCount() : -1;
    const TRecordCountTexts texts = NumberOfRecordsTexts(open && selected >= 0, FRecCount, FRecCountView, selected);
    FHost->SetStatusBarTexts(texts.Panel0, texts.Panel1);
    FHost->SetItemsCountCaption(texts.ItemsCount, texts.ItemsCountVisible);
}

void TCollectionLoader::RefrestDataSetFilteredBy(bool ALocate)
{
    TLoadRequest request;
    request.ViewBy = true;
    request.ViewByLocate = ALocate;
    request.RecountIfChecksLost = true;
    request.FilterCaption = true;
    Load(request);
}

void TCollectionLoader::RestartPaging(TPageWindow AOld)
{
    FHost->ShowPageWindow(FPageWindow);
    if (FPageWindow != AOld)
        tmrPaging->start();
}

qint64 TCollectionLoader::PagingCount() const
{
    if (FRecCount >= 0)
        return FRecCount;
    return KnownRecordsAtLeast(FPageWindow, tabCollectionList->Active() ? tabCollectionList->RecordCount() : 0);
}

void TCollectionLoader::btnItemsNextClick()
{
    const TPageWindow old = FPageWindow;
    NextPageWindow(FPageWindow, PagingCount(), PageSize());
    RestartPaging(old);
}

void TCollectionLoader::btnItemsPriorClick()
{
    const TPageWindow old = FPageWindow;
    PriorPageWindow(FPageWindow, PagingCount(), PageSize());
    RestartPaging(old);
}

void TCollectionLoader::StartBackgroundCount(const QString& ASql)
{
    CancelBackgroundCount(false);
    FCounting = true;
    FLaterCount->Start(
        { ASql },
        [this](
            const QVector<TDataSetFetch>& AFetches) { BackgroundCountFinished(CountOf(AFetches.value(0)), QString()); },
        [this](const QString& AError) { BackgroundCountFinished(-1, AError); });
}

void TCollectionLoader::BackgroundCountFinished(qint64 ACount, const QString& AError)
{
    if (!FCounting)
        return;
    FCounting = false;
    if (ACount < 0) {
        // The page stands as it is; its rows are what is known.
        FHost->DebugLine(AError);
        FRecCount = FPageWindow.From + std::max<qint64>(0, FRecCountView);
    } else {
        FRecCount = ACount;
    }
    if (FInProgress > 0) {
        FArrivedCount = FRecCount; // the running load shows it with its own page
        return;
    }
    FRecCountView = PageRecordCount(FPageWindow, FRecCount);
    FHost->ShowPageWindow(FPageWindow);
    SetNumberOfRecordsCaption(true);
}

void TCollectionLoader::CancelBackgroundCount(bool AWait)
{
    FCounting = false;
    FArrivedCount = -1;
    FLaterCount->Cancel(AWait);
}

void TCollectionLoader::tmrPagingTimer()
{
    tmrPaging->stop();
    // During a load the click waits for it: the page then shows the window the buttons
    // moved to, with the counts of the load that ran last.
    TLoadRequest request = TLoadRequest::PageOnly(false, -1);
    request.GoFirst = true;
    Load(request);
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
    ClearDataSetSort(&ADataSet);
    SetNumberOfRecordsCaption(false);
}

void TCollectionLoader::tabCollectionListAfterApplyUpdates(TDataSet& ADataSet)
{
    if (!FMultiInsert && FDataSetState == dsInsert) {
        // The added record joins the page; a full page hands its last other record on to
        // the page after it, so the page, its window and the counts keep to its size.
        int beyond = RowsBeyondPage(FPageWindow, ADataSet.RecordCount());
        for (int row = ADataSet.RecordCount() - 1; beyond > 0 && row >= 0; --row) {
            if (row != ADataSet.CurrentRow() && ADataSet.ForgetRow(row))
                --beyond;
        }
        if (FRecCount >= 0)
            ++FRecCount;
        FRecCountView = std::min<qint64>(FRecCountView + 1, std::max(0, FPageWindow.To - FPageWindow.From));
        SetNumberOfRecordsCaption(true);
    }
    FDataSetState = dsInactive;
}
