// Setting a status on 10,000 selected records of a large collection, as "Edit Status"
// and the details tab write it (the links checked for every record, then inserted, in one
// transaction), against the engine's own time for the same inserts.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./StatusAssignBench
//
// VELORA_BENCH_RECORDS (default 10000) records, every n-th by ID, get the status "Trade";
// every round removes those links again before it starts (not timed). Each write reports
// its time and its ratio to the floor that ran just before ("floor_ratio").

#include "collection/CollectionStatusAssign.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
QList<qint64> GRecords;
qint64 GStatus = 0;
double GFloorMs = 0;

void RemoveLinks()
{
    GDM->ADConnection1->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { GStatus });
}

// The engine alone: the same number of inserts, one prepared statement, one transaction.
void BM_Floor_StatusInserts(benchmark::State& AState)
{
    double total = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        RemoveLinks();
        AState.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto transaction = GDM->ADConnection1->StartTransaction();
        auto insert = GDM->ADConnection1->Prepare(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), transaction.get());
        for (qint64 id : GRecords)
            insert->Execute(*transaction, { id, GStatus });
        insert.reset();
        transaction->Commit();
        total += timer.nsecsElapsed() / 1e6;
    }
    GFloorMs = MeanMs(AState, total);
}

// The program's write for the selected records.
void BM_Write_StatusOnSelection(benchmark::State& AState)
{
    double total = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        RemoveLinks();
        AState.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QStringList reconcile;
        const TSaveResult saved = WriteStatusLinks(
            *GDM->ADConnection1, GRecords, { { GStatus, true, QStringLiteral("3") } }, false, reconcile);
        total += timer.nsecsElapsed() / 1e6;
        if (!saved.Ok) {
            AState.SkipWithError(qPrintable(saved.ErrorText));
            break;
        }
    }
    ReportFloorRatio(AState, total, GFloorMs);
}

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    GDM = program.DataModule();
    GStatus = SystemStatusId(*GDM->ADConnection1, QStringLiteral("3"));
    GRecords = SelectSpreadRecords(*GDM->ADConnection1, BenchRecordCount(10000)).Ids;

    benchmark::RegisterBenchmark("BM_Floor_StatusInserts", BM_Floor_StatusInserts)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Write_StatusOnSelection", BM_Write_StatusOnSelection)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    program.Run();
    RemoveLinks();
    return 0;
}
