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
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
QList<qint64> GRecords;
qint64 GStatus = 0;
double GFloorMs = 0;

// Before each round: the selection carries no link to the status.
bool RemoveLinksRound()
{
    GDM->ADConnection1->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { GStatus });
    return true;
}

// The engine alone: the same number of inserts, one prepared statement, one transaction.
void BM_Floor_StatusInserts(benchmark::State& AState)
{
    const double total = TimeRounds(
        AState,
        [] {
            ExecuteForEachRecord(*GDM->ADConnection1,
                QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), GRecords,
                [](qint64 AId) {
                    return QVariantList { AId, GStatus };
                });
            return true;
        },
        RemoveLinksRound);
    GFloorMs = MeanMs(AState, total);
}

// The program's write for the selected records.
void BM_Write_StatusOnSelection(benchmark::State& AState)
{
    const double total = TimeRounds(
        AState,
        [&AState] {
            QStringList reconcile;
            const TSaveResult saved = WriteStatusLinks(
                *GDM->ADConnection1, GRecords, { { GStatus, true, QStringLiteral("3") } }, false, reconcile);
            if (!saved.Ok)
                AState.SkipWithError(qPrintable(saved.ErrorText));
            return saved.Ok;
        },
        RemoveLinksRound);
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
    RemoveLinksRound();
    return 0;
}
