/*
 * Shared helpers for the benchmark programs: setup from the environment, choosing records spread
 * over STM_COLLECTION, timing rounds with untimed preparation, and the engine-only floor for
 * per-record statements. It also keeps per-round wall and CPU times, summarised as median, min,
 * max and spread.
 */
#include "BenchRun.h"

#include "platform/db/FbConnection.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

TBenchProgram::TBenchProgram(int& argc, char** argv)
    : FArgc(argc)
    , FArgv(argv)
    , FApplication(argc, argv)
{ }

qint64 BenchRecordCount(qint64 ADefault)
{
    return qEnvironmentVariableIsSet("VELORA_BENCH_RECORDS") ? qEnvironmentVariable("VELORA_BENCH_RECORDS").toLongLong()
                                                             : ADefault;
}

TBenchSelection SelectSpreadRecords(TFbConnection& AConnection, qint64 AWanted)
{
    TBenchSelection selection;
    selection.Total = AConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();
    // Step is Total over AWanted, at least 1: with 1,000,000 records and 10,000 wanted it is 100.
    // An empty collection, or fewer records than wanted, gives a step of 1.
    selection.Step = qMax<qint64>(1, selection.Total / qMax<qint64>(1, AWanted));
    // MOD picks IDs that are multiples of Step, so gaps in the IDs can leave fewer than AWanted,
    // and ROWS caps the count at AWanted.
    const TFbResult ids
        = AConnection.Select(QStringLiteral("SELECT ID FROM STM_COLLECTION WHERE MOD(ID, ?) = 0 ORDER BY ID ROWS ?"),
            { selection.Step, AWanted });
    for (const auto& row : ids.Rows)
        selection.Ids << row.at(0).toLongLong();
    std::fprintf(
        stderr, "%lld records, %lld of them selected\n", qint64(selection.Total), qint64(selection.Ids.size()));
    return selection;
}

double TimeRounds(benchmark::State& AState, const std::function<bool()>& AWork, const std::function<bool()>& APrepare)
{
    double total = 0;
    for (auto _ : AState) {
        if (APrepare) {
            // The preparation runs with the benchmark's clock paused, and the returned total
            // covers only AWork as QElapsedTimer measures it.
            AState.PauseTiming();
            const bool prepared = APrepare();
            AState.ResumeTiming();
            // A failed preparation ends the rounds before AWork runs, so that round adds nothing
            // to the total.
            if (!prepared)
                break;
        }
        QElapsedTimer timer;
        timer.start();
        const bool done = AWork();
        total += double(timer.nsecsElapsed()) / 1e6;
        if (!done)
            break;
    }
    return total;
}

void ExecuteForEachRecord(TFbConnection& AConnection, const QString& ASql, const QList<qint64>& AIds,
    const std::function<QVariantList(qint64)>& AParams)
{
    auto transaction = AConnection.StartTransaction();
    auto statement = AConnection.Prepare(ASql, transaction.get());
    for (qint64 id : AIds)
        statement->Execute(*transaction, AParams(id));
    // The statement is released before the commit, while the transaction it was prepared on still
    // exists.
    statement.reset();
    transaction->Commit();
}

double MeanMs(const benchmark::State& AState, double ATotalMs)
{
    // When no rounds ran, this gives 0 instead of dividing by zero.
    return AState.iterations() > 0 ? ATotalMs / double(AState.iterations()) : 0;
}

void ReportFloorRatio(benchmark::State& AState, double ATotalMs, double AFloorMs)
{
    // When no floor was measured (AFloorMs is 0), no ratio is reported.
    if (AState.iterations() > 0 && AFloorMs > 0)
        AState.counters["floor_ratio"] = MeanMs(AState, ATotalMs) / AFloorMs;
}

namespace {

double ClockMs(clockid_t AClock)
{
    timespec now {};
    clock_gettime(AClock, &now);
    // The time is returned as milliseconds in a double: 2 s and 500,000,000 ns give 2500.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> AValues)
{
    if (AValues.empty())
        return 0;
    std::sort(AValues.begin(), AValues.end());
    const size_t middle = AValues.size() / 2;
    // With an even count the two middle values are averaged: 10, 30, 20, 40 sorts to 10, 20, 30,
    // 40 and gives 25.
    return AValues.size() % 2 ? AValues[middle] : (AValues[middle - 1] + AValues[middle]) / 2;
}

} // namespace

void TRoundTimes::Start()
{
    FWallStart = ClockMs(CLOCK_MONOTONIC);
    FCpuStart = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

void TRoundTimes::Stop()
{
    FWallMs.push_back(ClockMs(CLOCK_MONOTONIC) - FWallStart);
    FCpuMs.push_back(ClockMs(CLOCK_PROCESS_CPUTIME_ID) - FCpuStart);
}

double TRoundTimes::MedianMs() const
{
    return Median(FWallMs);
}

void TRoundTimes::Report(benchmark::State& AState) const
{
    if (FWallMs.empty())
        return;
    const auto [low, high] = std::minmax_element(FWallMs.begin(), FWallMs.end());
    AState.counters["median_ms"] = MedianMs();
    AState.counters["min_ms"] = *low;
    AState.counters["max_ms"] = *high;
    // A minimum of 100 ms and a maximum of 150 ms give 1.5, and a zero minimum gives 0 instead of
    // a division.
    AState.counters["spread"] = *low > 0 ? *high / *low : 0;
    AState.counters["cpu_median_ms"] = Median(FCpuMs);
    // FCpuMs cannot be empty here because Stop appends to both vectors together.
    AState.counters["cpu_max_ms"] = *std::max_element(FCpuMs.begin(), FCpuMs.end());
    double load[1] = { 0 };
    // load1 is set only when getloadavg returns the one sample that was asked for.
    if (getloadavg(load, 1) == 1)
        AState.counters["load1"] = load[0];
}
