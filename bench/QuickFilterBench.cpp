// The quick filter of the Collection window on a large collection: from the search
// click to the first page shown, against the engine's own time for the same count and
// page statements.
//
//   velora-db generate /tmp/big.fdb 1000000 --pictures 0
//   VELORA_BENCH_DB=/tmp/big.fdb ./QuickFilterBench
//
// Each "Search" benchmark sets the panel as a user would and runs the search through the
// window (its one load path: the page on a worker, the loading box turning, then the count
// from a worker); its time is until the page shows, "count_shown_ms" until the count does
// too. The "Engine" benchmark just before it runs the page and the count statement of that
// load on the connection alone ("page_ms", "count_ms"). "page_ratio" is the search's page
// time over the engine's page, "count_ratio" the time until the count shows over both.

#include "browse/CollectionLoader.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/FilterPanel.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

TfrmVeloraCollection* GWindow = nullptr;
struct TEngineTimes
{
    double Page = 0; // milliseconds
    double Count = 0;
};
std::map<std::string, TEngineTimes> GEngine; // per scenario

// The searches over all fields: a text some records begin with ("Penny", about one in a
// hundred generated records), one that begins no field ("Anniv": the names hold it only
// inside), and one letter that begins a field of about half of them.
enum TScenario { scCountry, scNameText, scSearchAll, scSearchAllNone, scSearchAllLetter, scYearRange };
const char* const ScenarioNames[]
    = { "CountryList", "NameText", "SearchAllFields", "SearchAllFieldsNone", "SearchAllFieldsLetter", "YearRange" };

void ChooseRow(int ARow, const QString& AParameter)
{
    QComboBox* combo = GWindow->cbParFilter[ARow];
    combo->setCurrentIndex(combo->findText(AParameter));
}

// The panel as a user leaves it for the scenario, everything else cleared.
void SetPanel(TScenario AScenario)
{
    GWindow->ClearQuickFilter();
    switch (AScenario) {
    case scCountry: {
        ChooseRow(0, QStringLiteral("Country"));
        GWindow->FillFilterCheckList(0);
        // The most frequent country of the collection.
        const QString name = DMVelora->ADConnection1
                                 ->SelectValue(QStringLiteral("SELECT FIRST 1 COU_NAME FROM STM_COLLECTION GROUP BY "
                                                              "COU_NAME ORDER BY COUNT(*) DESC"))
                                 .toString();
        TCheckListDropDown* check = GWindow->dbeFilterParCheck[0];
        for (int i = 0; i < check->ItemCount(); ++i)
            if (check->Description(i) == name)
                check->SetChecked(i, true);
        break;
    }
    case scNameText:
        ChooseRow(1, QStringLiteral("Name"));
        GWindow->dbeFilterParEdit[1]->setText(QStringLiteral("Penny"));
        break;
    case scSearchAll:
        GWindow->dbeFilterString->setText(QStringLiteral("Penny"));
        break;
    case scSearchAllNone:
        GWindow->dbeFilterString->setText(QStringLiteral("Anniv"));
        break;
    case scSearchAllLetter:
        GWindow->dbeFilterString->setText(QStringLiteral("s"));
        break;
    case scYearRange:
        GWindow->dbeFilterParIssuedYearFrom->setText(QStringLiteral("1950"));
        GWindow->dbeFilterParIssuedYearTo->setText(QStringLiteral("1955"));
        break;
    }
}

void Search(benchmark::State& AState, TScenario AScenario)
{
    SetPanel(AScenario);
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    qint64 countNanoseconds = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        // Any committed change makes the kept counts stale: every round counts anew, as the
        // first search after an edit does.
        DMVelora->ADConnection1->Execute(QStringLiteral("UPDATE STM_STATISTICS SET ID = ID WHERE ID = 1"));
        AState.ResumeTiming();
        clock.start();
        GWindow->btnSearchClick();
        benchmark::DoNotOptimize(GWindow->tabCollectionList->RecordCount());
        nanoseconds += clock.nsecsElapsed();
        // The count of what the panel asks follows its page from a worker.
        AState.PauseTiming();
        while (GWindow->Loader()->Counting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        countNanoseconds += clock.nsecsElapsed();
        AState.ResumeTiming();
    }
    AState.counters["records"] = double(GWindow->Loader()->FRecCount);
    AState.counters["rows"] = GWindow->tabCollectionList->RecordCount();
    const auto engine = GEngine.find(ScenarioNames[AScenario]);
    if (engine != GEngine.end() && AState.iterations() > 0) {
        const double rounds = double(AState.iterations());
        AState.counters["count_shown_ms"] = double(countNanoseconds) / 1e6 / rounds;
        AState.counters["engine_page_ms"] = engine->second.Page;
        AState.counters["engine_count_ms"] = engine->second.Count;
        AState.counters["page_ratio"] = double(nanoseconds) / 1e6 / rounds / engine->second.Page;
        AState.counters["count_ratio"]
            = double(countNanoseconds) / 1e6 / rounds / (engine->second.Page + engine->second.Count);
    }
    std::fprintf(stderr, "%s: %s\n", ScenarioNames[AScenario], qPrintable(GWindow->Loader()->MainFilter()));
}

// The count and the page statement the search runs, on the connection alone.
void Engine(benchmark::State& AState, TScenario AScenario)
{
    SetPanel(AScenario);
    const TCollectionFilterState state = GWindow->CollectFilterState();
    const QString where = BuildMainFilter(state);
    const QString orderBy = BuildOrderBy(state.SortFields, state.SortDescFields);
    const QString page = BuildLoadPageSql(DMVelora->ADConnection1, state, where, BuildPagingText(0, 1000),
        BuildPageOrderBy(orderBy, state.SortFields, state.SortDescFields), 1000);
    std::fprintf(stderr, "%s page: %s\n", ScenarioNames[AScenario], qPrintable(page));
    TDataSet rows;
    rows.SetConnection(DMVelora->ADConnection1);
    rows.SetSQL(page);
    QElapsedTimer clock;
    qint64 pageNanoseconds = 0;
    qint64 countNanoseconds = 0;
    for (auto _ : AState) {
        clock.start();
        rows.Close();
        rows.Open();
        benchmark::DoNotOptimize(rows.RecordCount());
        pageNanoseconds += clock.nsecsElapsed();
        clock.start();
        benchmark::DoNotOptimize(DMVelora->ADConnection1->SelectValue(BuildStateCountSql(state)));
        countNanoseconds += clock.nsecsElapsed();
    }
    if (AState.iterations() > 0) {
        const double rounds = double(AState.iterations());
        GEngine[ScenarioNames[AScenario]]
            = { double(pageNanoseconds) / 1e6 / rounds, double(countNanoseconds) / 1e6 / rounds };
        AState.counters["page_ms"] = GEngine[ScenarioNames[AScenario]].Page;
        AState.counters["count_ms"] = GEngine[ScenarioNames[AScenario]].Count;
    }
}

void RegisterBenchmarks()
{
    bool capped = false;
    const int cap = qEnvironmentVariableIntValue("VELORA_BENCH_ITERATIONS", &capped);
    const int iterations = capped && cap > 0 ? cap : 3;
    for (int scenario = scCountry; scenario <= scYearRange; ++scenario) {
        const std::string name = ScenarioNames[scenario];
        benchmark::RegisterBenchmark(
            ("BM_Engine_" + name).c_str(), [scenario](benchmark::State& S) { Engine(S, TScenario(scenario)); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(
            ("BM_Search_" + name).c_str(), [scenario](benchmark::State& S) { Search(S, TScenario(scenario)); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    auto lists = std::make_unique<TDMVeloraList>(DMVelora);
    DMVeloraList = lists.get();
    auto temp = std::make_unique<TDMVeloraTemp>();
    DMVeloraTemp = temp.get();
    {
        TfrmVeloraCollection window;
        GWindow = &window;
        QElapsedTimer first;
        first.start();
        window.tmrFormShowTimer();
        std::fprintf(stderr, "first load: %lld ms, %lld records\n", first.elapsed(),
            static_cast<long long>(window.Loader()->FRecCount));
        RegisterBenchmarks();
        program.Run();
        GWindow = nullptr;
    }
    DMVeloraTemp = nullptr;
    DMVeloraList = nullptr;
    return 0;
}
