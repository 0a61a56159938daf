#pragma once

#include "support/BenchCollection.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace benchmark {
class State;
}
class TFbConnection;

// The parts every benchmark's main() and rounds share.

// Benchmarks run on build machines without a display: offscreen unless a platform is named.
// Call before the QApplication is made.
void UseOffscreenPlatform();

// Runs the benchmarks registered so far with the options of the command line.
void RunBenchmarks(int& argc, char** argv);

// A benchmark program on the collection VELORA_BENCH_DB names: the offscreen application
// and the collection, which closes when the program ends (data modules made after it go
// first).
class TBenchProgram
{
public:
    TBenchProgram(int& argc, char** argv);
    // False, with the reason on standard error, when the collection does not open.
    bool Open() { return FCollection.Open(); }
    TDMVelora* DataModule() const { return FCollection.DataModule(); }
    // Runs the benchmarks registered so far.
    void Run() { RunBenchmarks(FArgc, FArgv); }

private:
    struct TPlatform
    {
        TPlatform() { UseOffscreenPlatform(); }
    };
    int& FArgc;
    char** FArgv;
    TPlatform FPlatform;
    QApplication FApplication;
    TBenchCollection FCollection;
};

// The number of records VELORA_BENCH_RECORDS asks for, ADefault when it is not set.
qint64 BenchRecordCount(qint64 ADefault);

// About AWanted records spread over the whole collection: every n-th by ID, in ID order.
// The sizes go to standard error.
struct TBenchSelection
{
    qint64 Total = 0; // records in the collection
    qint64 Step = 1; // n
    QList<qint64> Ids;
};
TBenchSelection SelectSpreadRecords(TFbConnection& AConnection, qint64 AWanted);

// Runs a benchmark's rounds: APrepare (may be empty) outside the timing, then AWork on a
// wall clock. Either returns false to end the rounds (after AState.SkipWithError). Returns
// the total of the timed parts in milliseconds.
double TimeRounds(
    benchmark::State& AState, const std::function<bool()>& AWork, const std::function<bool()>& APrepare = {});
// The engine alone: ASql prepared once and run for each of AIds with the parameters
// AParams gives, in one transaction, committed.
void ExecuteForEachRecord(TFbConnection& AConnection, const QString& ASql, const QList<qint64>& AIds,
    const std::function<QVariantList(qint64)>& AParams);

// The mean time of a benchmark's rounds from the total of their timed parts.
double MeanMs(const benchmark::State& AState, double ATotalMs);
// "floor_ratio": the mean time of the rounds against AFloorMs, the mean time the engine
// alone took for the same work in the benchmark that ran just before. Nothing without a floor.
void ReportFloorRatio(benchmark::State& AState, double ATotalMs, double AFloorMs);

// The time of each round of a benchmark, for its spread: the same work can take a
// different time from one round to the next, and a mean hides that. Each round also
// records the process's CPU time (every thread's: the engine works on its own threads),
// so a round that was slow because the machine was busy elsewhere can be told from one
// that did more work.
class TRoundTimes
{
public:
    void Start();
    void Stop();
    int Count() const { return int(FWallMs.size()); }
    double MedianMs() const;
    // Counters "median_ms", "min_ms", "max_ms", "spread" (max over min), "cpu_median_ms",
    // "cpu_max_ms" and "load1" (the one-minute load average at the end).
    void Report(benchmark::State& AState) const;

private:
    std::vector<double> FWallMs;
    std::vector<double> FCpuMs;
    double FWallStart = 0;
    double FCpuStart = 0;
};
