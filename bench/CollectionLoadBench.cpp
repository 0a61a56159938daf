// Loading pages of a large collection as the Collection window does, against the floor
// of opening and fetching the same page statement through the dataset layer alone.
//
//   velora-db generate /tmp/big.fdb 1000000 --pictures 0.2
//   VELORA_BENCH_DB=/tmp/big.fdb ./CollectionLoadBench
//
// The rows of the load table: first page, a country ticked in the view-by list, a status
// ticked, the descending sort, the last page and the search over all fields; then the
// counts beside the page (view-by list, status tree) that every navigation used to redo,
// the view-by list by country, year, keyword and colour also under the status "Have" and
// by country under "undefined".
//
// VELORA_BENCH_PREPARE may hold statements separated by ";" that run on the file first,
// to try for example an index (they change the file: use a copy).
//
// Each load reports its time, its ratio to its floor ("floor_ratio", taken from the
// floor benchmark that ran just before) and the resident memory after it ("rss_mb").
// The "IdsFirst" variants are the same pages through a statement that cuts the page by
// record ID before it reads the rows and their statuses, for comparison; "CoalesceCountryFilter"
// is the country page with COALESCE around the column, as the clause was first written.

#include "browse/CollectionLoader.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/CountsCache.h"
#include "browse/CountsStore.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
std::map<std::string, double> GFloors; // milliseconds per scenario

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

class TBenchHost : public ICollectionLoaderHost
{
public:
    TCollectionFilterState CollectFilterState() override { return State; }
    void SetStatusBarTexts(const QString& APanel0, const QString&) override { Panel0 = APanel0; }
    void SetItemsCountCaption(const QString&, std::optional<bool>) override { }
    void ShowPageWindow(TPageWindow) override { }
    void ShowLoadError(const QString& AMessage) override
    {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(AMessage));
    }
    TCollectionFilterState State;
    QString Panel0;
};

enum TScenario { scFirstPage, scCountry, scSearch, scLastPage, scStatus, scSortDescending };
const char* const ScenarioNames[]
    = { "FirstPage", "CountryViewBy", "SearchAllFields", "LastPage", "StatusTick", "SortDescending" };

// The most frequent country of the collection, as its view-by row would carry it.
TViewByCheck BusiestCountry()
{
    const TFbResult rows = GDM->ADConnection1->Select(
        QStringLiteral("SELECT FIRST 1 CAST(COU_ID AS VARCHAR(10)), COUNT(COU_ID) FROM STM_COLLECTION GROUP BY COU_ID "
                       "ORDER BY 2 DESC"));
    return { ViewBySortValue, rows.Rows.at(0).at(0).toString(), rows.Rows.at(0).at(1).toLongLong() };
}

// "Have" in a new collection.
constexpr int HaveStatusId = 2;

TCollectionFilterState StateFor(TScenario AScenario)
{
    TCollectionFilterState state;
    state.SortFields = { QStringLiteral("NAME") };
    state.SortAscFields = { QStringLiteral("NAME") };
    if (AScenario == scCountry)
        state.ViewByChecks = { BusiestCountry() };
    if (AScenario == scSearch)
        state.SearchText = QStringLiteral("Penny");
    if (AScenario == scStatus)
        state.CheckedStatusIds = { HaveStatusId };
    if (AScenario == scSortDescending) {
        state.SortAscFields.clear();
        state.SortDescFields = { QStringLiteral("NAME") };
    }
    return state;
}

qint64 TotalRecords()
{
    return GDM->ADConnection1->SelectValue(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1"))
        .toLongLong();
}

TPageWindow WindowFor(TScenario AScenario)
{
    if (AScenario != scLastPage)
        return { 0, 1000 };
    const qint64 total = TotalRecords();
    const int from = int((total - 1) / 1000 * 1000);
    return { from, from + 1000 };
}

// One load as the window runs it: count (stored total or COUNT), the page on
// the worker, the local sort.
void LoadPage(benchmark::State& AState, TScenario AScenario)
{
    TBenchHost host;
    host.State = StateFor(AScenario);
    TDataSet page;
    TDataSet temp;
    page.setObjectName(QStringLiteral("tabCollectionList"));
    temp.setObjectName(QStringLiteral("tabTemp"));
    TCollectionLoader loader(GDM, &page, &temp, &host);
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    qint64 countNanoseconds = 0;
    bool counted = false;
    for (auto _ : AState) {
        clock.start();
        loader.SetPageWindow(WindowFor(AScenario));
        loader.SetDataSetMain(true, -1);
        benchmark::DoNotOptimize(page.RecordCount());
        nanoseconds += clock.nsecsElapsed();
        // A search's count follows its page from a worker: the time until it shows too.
        AState.PauseTiming();
        counted = counted || loader.Counting();
        while (loader.Counting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        countNanoseconds += clock.nsecsElapsed();
        AState.ResumeTiming();
    }
    if (AState.iterations() > 0 && counted)
        AState.counters["count_shown_ms"] = double(countNanoseconds) / 1e6 / double(AState.iterations());
    AState.counters["rows"] = page.RecordCount();
    AState.counters["rss_mb"] = ResidentMegabytes();
    const auto floor = GFloors.find(ScenarioNames[AScenario]);
    if (floor != GFloors.end() && AState.iterations() > 0)
        AState.counters["floor_ratio"] = double(nanoseconds) / 1e6 / double(AState.iterations()) / floor->second;
    std::fprintf(stderr, "%s: %s\n", ScenarioNames[AScenario], qPrintable(host.Panel0));
}

// The statement the loader runs for the page, opened and fetched through the dataset layer
// with nothing else.
QString PageSqlFor(TScenario AScenario)
{
    TBenchHost host;
    host.State = StateFor(AScenario);
    TDataSet page;
    TDataSet temp;
    TCollectionLoader loader(GDM, &page, &temp, &host);
    loader.SetPageWindow(WindowFor(AScenario));
    loader.SetDataSetMain(true, -1);
    return loader.MainSQL();
}

// The same page cut by record ID first: the sort carries only the keys and the ID, and
// the rows and their statuses are read for the page's records alone.
QString IdsFirstSqlFor(TScenario AScenario)
{
    const TCollectionFilterState state = StateFor(AScenario);
    const TPageWindow window = WindowFor(AScenario);
    const QString orderBy = BuildPageOrderBy(
        BuildOrderBy(state.SortFields, state.SortDescFields), state.SortFields, state.SortDescFields);
    return QStringLiteral("SELECT COL.*, COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS "
                          "VARCHAR(11)), '') || ')' AS NAME_YEAR, RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, "
                          "(SELECT LIST(S.SYS_INDEX) FROM STM_COL_STA_LINK L JOIN STM_STATUS S ON S.ID = L.STA_ID "
                          "WHERE L.COL_ID = COL.ID AND S.SYS = 1) AS STATUS_ID, (SELECT LIST(S.NAME) FROM "
                          "STM_COL_STA_LINK L JOIN STM_STATUS S ON S.ID = L.STA_ID WHERE L.COL_ID = COL.ID AND S.SYS "
                          "= 1) AS STATUS_NAME, CAST(0 AS INT) AS NEW_SORT FROM (SELECT ")
        + BuildPagingText(window.From, window.To) + QStringLiteral(" COL.ID FROM STM_COLLECTION COL ")
        + BuildMainFilter(state) + orderBy + QStringLiteral(") PAGE JOIN STM_COLLECTION COL ON COL.ID = PAGE.ID")
        + orderBy;
}

// The country filter with COALESCE around the column, as the program wrote it first: no
// index can answer it.
QString WithCoalesceCountryFilter(QString ASql)
{
    return ASql.replace(QStringLiteral("(COL.COU_ID IN ("), QStringLiteral("(COALESCE(COL.COU_ID, -1) IN ("));
}

enum TStatement { stPage, stIdsFirst, stPageCoalesceCountry };

void FetchFloor(benchmark::State& AState, TScenario AScenario, TStatement AStatement)
{
    QString sql = AStatement == stIdsFirst ? IdsFirstSqlFor(AScenario) : PageSqlFor(AScenario);
    if (AStatement == stPageCoalesceCountry)
        sql = WithCoalesceCountryFilter(sql);
    TDataSet page;
    page.SetConnection(GDM->ADConnection1);
    page.SetSQL(sql);
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    for (auto _ : AState) {
        clock.start();
        page.Close();
        page.Open();
        benchmark::DoNotOptimize(page.RecordCount());
        nanoseconds += clock.nsecsElapsed();
    }
    AState.counters["rows"] = page.RecordCount();
    AState.counters["rss_mb"] = ResidentMegabytes();
    if (AStatement == stPage && AState.iterations() > 0)
        GFloors[ScenarioNames[AScenario]] = double(nanoseconds) / 1e6 / double(AState.iterations());
}

// A status ticked as the window does it: the page, then the view-by list and the status
// tree rebuilt for it. Their counts are new (data changed before each round), so they come
// from their own attachments after the page. "lists_shown_ms" is the time until both are
// in ("list_ms" and "tree_ms" until each of them); "max_gap_ms" the longest the event loop
// went without a turn meanwhile (the window repaints at every turn). "engine_ms" is the
// engine's own time for the same statements (page, list, tree groups and tree), opened one
// after the other on the window's connection; "engine_list_ms" that of the list alone.
class TListsHost : public TBenchHost
{
public:
    TListsHost()
        : List(GDM)
        , Tree(GDM)
    { }
    bool ListCountsLater() override { return true; }
    bool SetDataSetFilteredByLater(bool ALocate) override
    {
        List.SetViewByIndex(vbCountry);
        return List.SetDataSetFilteredByLater(ALocate, BuildStatusClause(State.CheckedStatusIds));
    }
    void SetViewByStatusGridLater() override { Tree.SetViewByStatusGridLater(); }
    TViewByList List;
    TStatusTree Tree;
};

// The engine's time to open and fetch ASql on the window's connection.
qint64 EngineNanoseconds(const QString& ASql)
{
    QElapsedTimer clock;
    clock.start();
    TDataSet rows;
    rows.SetConnection(GDM->ADConnection1);
    rows.SetSQL(ASql);
    rows.Open();
    benchmark::DoNotOptimize(rows.RecordCount());
    return clock.nsecsElapsed();
}

void BM_Load_StatusTickWithLists(benchmark::State& AState)
{
    TListsHost host;
    host.State = StateFor(scStatus);
    TDataSet page;
    TDataSet temp;
    TCollectionLoader loader(GDM, &page, &temp, &host);
    QElapsedTimer clock;
    qint64 pageNanoseconds = 0;
    qint64 listsNanoseconds = 0;
    qint64 listNanoseconds = 0;
    qint64 treeNanoseconds = 0;
    qint64 engineNanoseconds = 0;
    qint64 engineListNanoseconds = 0;
    qint64 maxGap = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        // Any committed change makes every kept count stale.
        GDM->ADConnection1->Execute(QStringLiteral("UPDATE STM_STATISTICS SET ID = ID WHERE ID = 1"));
        AState.ResumeTiming();
        clock.start();
        TLoadRequest request = TLoadRequest::PageOnly(true, -1);
        request.StatusTree = request.ViewBy = true;
        loader.SetPageWindow({ 0, 1000 });
        loader.Load(request);
        benchmark::DoNotOptimize(page.RecordCount());
        pageNanoseconds += clock.nsecsElapsed();
        AState.PauseTiming();
        QElapsedTimer gap;
        gap.start();
        bool listIn = false;
        bool treeIn = false;
        while (!listIn || !treeIn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            maxGap = std::max(maxGap, gap.restart());
            if (!listIn && !host.List.CountsPending()) {
                listIn = true;
                listNanoseconds += clock.nsecsElapsed();
            }
            if (!treeIn && !host.Tree.CountsPending()) {
                treeIn = true;
                treeNanoseconds += clock.nsecsElapsed();
            }
        }
        listsNanoseconds += clock.nsecsElapsed();

        const QString listSql
            = ViewByListSql(vbCountry, QStringLiteral(" WHERE ") + BuildStatusClause(host.State.CheckedStatusIds));
        engineNanoseconds += EngineNanoseconds(loader.MainSQL());
        const qint64 list = EngineNanoseconds(listSql);
        engineListNanoseconds += list;
        engineNanoseconds += list + EngineNanoseconds(StatusGroupSql()) + EngineNanoseconds(StatusListSql());
        AState.ResumeTiming();
    }
    if (AState.iterations() > 0) {
        const double iterations = double(AState.iterations());
        AState.counters["lists_shown_ms"] = double(listsNanoseconds) / 1e6 / iterations;
        AState.counters["list_ms"] = double(listNanoseconds) / 1e6 / iterations;
        AState.counters["tree_ms"] = double(treeNanoseconds) / 1e6 / iterations;
        AState.counters["engine_ms"] = double(engineNanoseconds) / 1e6 / iterations;
        AState.counters["engine_list_ms"] = double(engineListNanoseconds) / 1e6 / iterations;
        AState.counters["engine_ratio"] = double(listsNanoseconds) / double(engineNanoseconds);
        const auto floor = GFloors.find(ScenarioNames[scStatus]);
        if (floor != GFloors.end())
            AState.counters["floor_ratio"] = double(pageNanoseconds) / 1e6 / iterations / floor->second;
    }
    AState.counters["max_gap_ms"] = double(maxGap);
    AState.counters["rows"] = page.RecordCount();
    AState.counters["rss_mb"] = ResidentMegabytes();
}

// The start as the user waits for it: the file opened, the first page, then the view-by
// list by country and the status tree filled. "Unchanged": nothing was written since the
// last run, whose counts the store kept; "Changed": a record was written since, so the
// lists are counted on their attachment. "engine_ms" is the engine's own time for the
// same three statements, opened one after the other on the connection alone.
// The first page with the view-by list by country and the status tree, until both lists
// are filled; returns the page's rows.
int LoadWindow()
{
    TListsHost host;
    host.State = StateFor(scFirstPage);
    TDataSet page;
    TDataSet temp;
    TCollectionLoader loader(GDM, &page, &temp, &host);
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    request.StatusTree = request.ViewBy = true;
    loader.SetPageWindow({ 0, 1000 });
    loader.Load(request);
    while (host.List.CountsPending() || host.Tree.CountsPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return page.RecordCount();
}

void BM_Start_WindowComplete(benchmark::State& AState, bool AChanged)
{
    const QString database = GDM->ADConnection1->Params().Database;
    QTemporaryDir folder;
    TCountsStore store(GDM->ADConnection1, folder.path());
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    qint64 engineNanoseconds = 0;
    qint64 openNanoseconds = 0;
    const auto reopen = [&] {
        GDM->ADConnection2->Close();
        GDM->ADConnection1->Close();
        TCountsCache().Clear();
        GDM->SetConnection(database);
    };
    for (auto _ : AState) {
        AState.PauseTiming();
        // A run before this one that counted and kept its lists.
        LoadWindow();
        if (AChanged)
            GDM->ADConnection1->Execute(QStringLiteral(
                "UPDATE STM_COLLECTION SET NAME = NAME WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION)"));
        AState.ResumeTiming();
        clock.start();
        reopen();
        openNanoseconds += clock.nsecsElapsed();
        benchmark::DoNotOptimize(LoadWindow());
        nanoseconds += clock.nsecsElapsed();

        AState.PauseTiming();
        clock.start();
        for (const QString& sql : { PageSqlFor(scFirstPage), ViewByListSql(vbCountry), StatusListSql() }) {
            TDataSet rows;
            rows.SetConnection(GDM->ADConnection1);
            rows.SetSQL(sql);
            rows.Open();
            benchmark::DoNotOptimize(rows.RecordCount());
        }
        engineNanoseconds += clock.nsecsElapsed();
        AState.ResumeTiming();
    }
    if (AState.iterations() > 0) {
        const double engine = double(engineNanoseconds) / 1e6 / double(AState.iterations());
        AState.counters["engine_ms"] = engine;
        AState.counters["open_ms"] = double(openNanoseconds) / 1e6 / double(AState.iterations());
        AState.counters["engine_ratio"] = double(nanoseconds) / 1e6 / double(AState.iterations()) / engine;
    }
    AState.counters["rss_mb"] = ResidentMegabytes();
}

// The counts beside the page: the view-by list by country, the status tree.
void FetchCounts(benchmark::State& AState, const QString& ASql)
{
    TDataSet list;
    list.SetConnection(GDM->ADConnection1);
    list.SetSQL(ASql);
    for (auto _ : AState) {
        list.Close();
        list.Open();
        benchmark::DoNotOptimize(list.RecordCount());
    }
    AState.counters["rows"] = list.RecordCount();
    AState.counters["rss_mb"] = ResidentMegabytes();
}

} // namespace

namespace {

// In this order on purpose: each floor runs before its load. VELORA_BENCH_ITERATIONS caps
// the iterations, for large collections where one slow statement takes many seconds.
void RegisterBenchmarks()
{
    struct TEntry
    {
        const char* Name;
        std::function<void(benchmark::State&)> Function;
        int Iterations;
        bool Load;
    };
    // Each page is measured against its floor, which runs just before it.
    const auto floor = [](TScenario AScenario, TStatement AStatement) {
        return [=](benchmark::State& AState) { FetchFloor(AState, AScenario, AStatement); };
    };
    const auto load
        = [](TScenario AScenario) { return [=](benchmark::State& AState) { LoadPage(AState, AScenario); }; };
    const auto counts
        = [](const QString& ASql) { return [=](benchmark::State& AState) { FetchCounts(AState, ASql); }; };
    // The view-by lists under the status "Have" ticked in the tree.
    const QString forHave = QStringLiteral(" WHERE ") + BuildStatusClause({ HaveStatusId });
    const TEntry entries[] = {
        { "BM_Floor_FirstPage", floor(scFirstPage, stPage), 5, false },
        { "BM_Load_FirstPage", load(scFirstPage), 5, true },
        { "BM_Floor_CountryViewBy", floor(scCountry, stPage), 5, false },
        { "BM_Load_CountryViewBy", load(scCountry), 5, true },
        { "BM_Floor_SearchAllFields", floor(scSearch, stPage), 3, false },
        { "BM_Load_SearchAllFields", load(scSearch), 3, true },
        { "BM_Floor_LastPage", floor(scLastPage, stPage), 3, false },
        { "BM_Load_LastPage", load(scLastPage), 3, true },
        { "BM_IdsFirst_FirstPage", floor(scFirstPage, stIdsFirst), 5, false },
        { "BM_IdsFirst_CountryViewBy", floor(scCountry, stIdsFirst), 5, false },
        { "BM_IdsFirst_SearchAllFields", floor(scSearch, stIdsFirst), 3, false },
        { "BM_IdsFirst_LastPage", floor(scLastPage, stIdsFirst), 3, false },
        { "BM_CoalesceCountryFilter_CountryViewBy", floor(scCountry, stPageCoalesceCountry), 3, false },
        { "BM_Floor_StatusTick", floor(scStatus, stPage), 3, false },
        { "BM_Load_StatusTick", load(scStatus), 3, true },
        { "BM_Load_StatusTickWithLists", BM_Load_StatusTickWithLists, 2, true },
        { "BM_Floor_SortDescending", floor(scSortDescending, stPage), 1, false },
        { "BM_Load_SortDescending", load(scSortDescending), 1, true },
        { "BM_IdsFirst_SortDescending", floor(scSortDescending, stIdsFirst), 1, false },
        { "BM_Counts_ViewByCountry", counts(ViewByListSql(vbCountry)), 3, false },
        { "BM_Counts_ViewByCountryForStatus", counts(ViewByListSql(vbCountry, forHave)), 3, false },
        { "BM_Counts_ViewByYearForStatus", counts(ViewByListSql(vbYearOfIssue, forHave)), 3, false },
        { "BM_Counts_ViewByKeywordsForStatus", counts(ViewByListSql(vbKeywords, forHave)), 3, false },
        // The whole collection's keywords: with the records, for a file not known to have a
        // record for every keyword link, and without them once it is.
        { "BM_Counts_ViewByKeywords", counts(ViewByListSql(vbKeywords)), 2, false },
        { "BM_Counts_ViewByKeywordsLinksWhole", counts(ViewByListSql(vbKeywords, QString(), true)), 2, false },
        { "BM_Counts_ViewByColorForStatus", counts(ViewByListSql(vbColor, forHave)), 3, false },
        { "BM_Counts_ViewByCountryForNoStatus",
            counts(ViewByListSql(vbCountry, QStringLiteral(" WHERE ") + BuildStatusClause({ StatusUndefinedId }))), 1,
            false },
        { "BM_Counts_StatusTree", counts(StatusListSql()), 3, false },
        { "BM_Start_WindowComplete_Unchanged", [](benchmark::State& AState) { BM_Start_WindowComplete(AState, false); },
            2, true },
        { "BM_Start_WindowComplete_Changed", [](benchmark::State& AState) { BM_Start_WindowComplete(AState, true); }, 2,
            true },
    };
    bool capped = false;
    const int cap = qEnvironmentVariableIntValue("VELORA_BENCH_ITERATIONS", &capped);
    for (const TEntry& entry : entries) {
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(entry.Name, entry.Function);
        bench->Unit(benchmark::kMillisecond)
            ->Iterations(capped && cap > 0 ? std::min(cap, entry.Iterations) : entry.Iterations);
        if (entry.Load)
            bench->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    GDM = program.DataModule();
    for (const QString& statement : qEnvironmentVariable("VELORA_BENCH_PREPARE").split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            GDM->ADConnection1->Execute(statement);

    RegisterBenchmarks();
    program.Run();
    return 0;
}
