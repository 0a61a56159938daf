// The Statistics window on a large collection: for each of its 24 groupings, from the
// choice of the field to the chart shown, against the engine's own time for the same
// grouped statement.
//
//   velora-db generate /tmp/big.fdb 1000000 --pictures 0
//   VELORA_BENCH_DB=/tmp/big.fdb ./StatisticsBench
//
// "BM_Engine_<n>" opens the grouped statement of grouping n on the connection alone;
// "BM_Chart_<n>" right after it runs the window's own load (the statement on a worker,
// the loading box turning, chart and table filled). Each runs five rounds
// (VELORA_BENCH_ITERATIONS changes that) and reports their spread: median, min and max
// time, the process's CPU time and the load average (TRoundTimes). "engine_ratio" is the
// chart's median over the engine's; "max_ui_gap_ms" the longest time the window's event
// loop went without running a 10 ms timer during the load (it repaints throughout when
// small); "checks_beside" the rounds that had a check of the file's marks running beside
// them.
// "BM_Stop" starts the slowest grouping and clicks Stop after 50 ms: its time is how long
// the window takes to be free again.
// "BM_KeyLinkCheck" (first) runs the check of the keyword links on the connection, as the
// window runs it on an attachment of its own the first time it counts the keywords of a
// file whose links are not known whole; once it has found none without its record, the
// keywords (BM_Engine_04 and BM_Chart_04) are counted without reading the records. Leave
// it out with --benchmark_filter to time the keywords of a file not known whole (the
// window's first count then runs beside its check). "BM_CountryNameCheck" does the same
// for the country names: once every record's name is found its country's, the counts by
// country (BM_Engine_01 and BM_Chart_01) group by the country's ID. "found" counts the
// links without their record, or the records out of step.

#include "browse/VeloraMarkCheck.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraMarks.h"
#include "data/VeloraSchemaObjects.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesBusyScope.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraStatistics.h"
#include "output/StatisticsChart.h"
#include "output/StatisticsGroupings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "support/BenchCollection.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

TfrmVeloraStatistics* GWindow = nullptr;
std::map<int, double> GEngine; // milliseconds per grouping

void Engine(benchmark::State& AState, int AIndex)
{
    TDataSet rows;
    rows.SetConnection(DMVelora->ADConnection1);
    // The statement the window would choose now.
    rows.SetSQL(StatisticsGroupingSql(AIndex, QString(),
        AIndex == sgKeywords && VeloraKeyLinksKnownWhole(DMVelora->ADConnection1),
        AIndex == sgCountry && VeloraCountryNamesInStep(DMVelora->ADConnection1),
        VeloraOwnIndexActive(DMVelora->ADConnection1, VeloraHeldValuesIndex)));
    TRoundTimes rounds;
    for (auto _ : AState) {
        rounds.Start();
        rows.Close();
        rows.Open();
        benchmark::DoNotOptimize(rows.RecordCount());
        rounds.Stop();
    }
    AState.counters["groups"] = rows.RecordCount();
    rounds.Report(AState);
    if (rounds.Count() > 0)
        GEngine[AIndex] = rounds.MedianMs();
}

void Chart(benchmark::State& AState, int AIndex)
{
    GWindow->cbViewBy->setCurrentIndex(AIndex);
    TRoundTimes rounds;
    qint64 maxGap = 0;
    int checksBeside = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { maxGap = qMax(maxGap, sinceTick.restart()); });
    TVeloraMarkCheck* check = TVeloraMarkCheck::Of(DMVelora->ADConnection1);
    for (auto _ : AState) {
        rounds.Start();
        sinceTick.start();
        ticker.start();
        const bool checkBefore = check->Running();
        GWindow->cbViewByPropertiesEditValueChanged();
        ticker.stop();
        benchmark::DoNotOptimize(GWindow->tvStatisticsChart->PageLabels().size());
        rounds.Stop();
        checksBeside += checkBefore || check->Running() ? 1 : 0;
    }
    AState.counters["groups"] = GWindow->tvStatisticsChart->Items().size();
    AState.counters["max_ui_gap_ms"] = double(maxGap);
    AState.counters["checks_beside"] = checksBeside;
    rounds.Report(AState);
    const auto engine = GEngine.find(AIndex);
    if (engine != GEngine.end() && engine->second > 0)
        AState.counters["engine_ratio"] = rounds.MedianMs() / engine->second;
    if (!GWindow->LastError().isEmpty())
        AState.SkipWithError(qPrintable(GWindow->LastError()));
}

void Stop(benchmark::State& AState)
{
    GWindow->cbViewBy->setCurrentIndex(sgStatus);
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    for (auto _ : AState) {
        QTimer::singleShot(50, [&clock] {
            if (TBusyScope* busy = TBusyScope::Current())
                if (TfrmVeloraDlgLoading* dialog = busy->Dialog()) {
                    clock.start();
                    dialog->btnStop->click();
                }
        });
        clock.invalidate();
        GWindow->cbViewByPropertiesEditValueChanged();
        if (clock.isValid())
            nanoseconds += clock.nsecsElapsed();
    }
    if (AState.iterations() > 0)
        AState.counters["free_after_stop_ms"] = double(nanoseconds) / 1e6 / double(AState.iterations());
}

void MarkCheck(benchmark::State& AState, TVeloraMark AMark)
{
    TFbConnection* connection = DMVelora->ADConnection1;
    qint64 found = -1;
    for (auto _ : AState)
        found = RunVeloraMarkCheck(connection, AMark);
    AState.counters["found"] = double(found);
    AState.counters["checked"] = VeloraMarkChecked(connection, AMark) ? 1 : 0;
}

void RegisterBenchmarks()
{
    bool capped = false;
    const int cap = qEnvironmentVariableIntValue("VELORA_BENCH_ITERATIONS", &capped);
    const int iterations = capped && cap > 0 ? cap : 5;
    benchmark::RegisterBenchmark("BM_KeyLinkCheck", [](benchmark::State& S) { MarkCheck(S, TVeloraMark::KeyLinks); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(
        "BM_CountryNameCheck", [](benchmark::State& S) { MarkCheck(S, TVeloraMark::CountryNames); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    const QStringList captions = StatisticsGroupingCaptions();
    for (int index = 0; index < StatisticsGroupingCount; ++index) {
        const std::string name = QStringLiteral("%1_%2")
                                     .arg(index, 2, 10, QLatin1Char('0'))
                                     .arg(QString(captions.at(index)).remove(QLatin1Char(' ')))
                                     .toStdString();
        benchmark::RegisterBenchmark(("BM_Engine_" + name).c_str(), [index](benchmark::State& S) { Engine(S, index); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(("BM_Chart_" + name).c_str(), [index](benchmark::State& S) { Chart(S, index); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_Stop", Stop)->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBenchCollection collection;
    QElapsedTimer opening;
    opening.start();
    if (!collection.Open())
        return 2;
    // A file opened the first time by this version gets the program's own objects, the
    // held-values index among them: a pass over the records.
    std::fprintf(stderr, "open: %lld ms\n", opening.elapsed());
    auto lists = std::make_unique<TDMVeloraList>(DMVelora);
    DMVeloraList = lists.get();
    auto temp = std::make_unique<TDMVeloraTemp>();
    DMVeloraTemp = temp.get();
    {
        TfrmVeloraStatistics window;
        GWindow = &window;
        window.show();
        QElapsedTimer first;
        first.start();
        window.tmrFormShowTimer();
        std::fprintf(
            stderr, "first load: %lld ms, %d groups\n", first.elapsed(), int(window.tvStatisticsChart->Items().size()));
        RegisterBenchmarks();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        GWindow = nullptr;
    }
    DMVeloraTemp = nullptr;
    DMVeloraList = nullptr;
    DMVelora->ADConnection1->Close();
    DMVelora = nullptr;
    Settings = nullptr;
    return 0;
}
