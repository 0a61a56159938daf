// Copying and deleting many records of a large collection, as "Clone Existing Stamp" and
// "Delete Stamps" write them for a selection: each record with its keyword links, status
// links and pictures, all in one transaction.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./RecordActionsBench
//
// VELORA_BENCH_RECORDS (default 10000) records, every n-th by ID, are the selection; each
// gets a picture, a keyword link and a status link first (removed again at the end).
// BM_Clone copies the first 1,000 of them (the copies are deleted again, not timed).
// BM_Delete deletes copies of all of them, made before each round (not timed), so the
// collection keeps its size from run to run. "records_per_second" counts records written.

#include "data/DataModuleVelora.h"
#include "data/VeloraRecordActions.h"
#include "platform/db/FbConnection.h"
#include "support/BenchRun.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

TDMVelora* GDM = nullptr;
QList<qint64> GSelection;
constexpr int CloneCount = 1000;

TFbConnection& Db()
{
    return *GDM->ADConnection1;
}

bool Check(benchmark::State& AState, const TSaveResult& AResult)
{
    if (!AResult.Ok)
        AState.SkipWithError(qPrintable(AResult.ErrorText));
    return AResult.Ok;
}

void BM_Clone(benchmark::State& AState)
{
    const QList<qint64> sources = GSelection.mid(0, CloneCount);
    for (auto _ : AState) {
        QList<qint64> copies;
        QStringList reconcile;
        if (!Check(AState, CloneCollectionRecords(Db(), sources, copies, reconcile)))
            break;
        AState.PauseTiming();
        int deleted = 0;
        if (!Check(AState, DeleteCollectionRecords(Db(), copies, deleted, reconcile)))
            break;
        AState.ResumeTiming();
    }
    AState.counters["records_per_second"]
        = benchmark::Counter(double(sources.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Delete(benchmark::State& AState)
{
    for (auto _ : AState) {
        AState.PauseTiming();
        QList<qint64> copies;
        QStringList reconcile;
        if (!Check(AState, CloneCollectionRecords(Db(), GSelection, copies, reconcile)))
            break;
        // The copies get their own status links: a copy takes keywords and pictures only.
        {
            auto transaction = Db().StartTransaction();
            auto link = Db().Prepare(
                QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) SELECT CAST(? AS INTEGER), STA_ID FROM "
                               "STM_COL_STA_LINK WHERE COL_ID = ?"),
                transaction.get());
            for (int i = 0; i < copies.size(); ++i)
                link->Execute(*transaction, { copies.at(i), GSelection.at(i) });
            link.reset();
            transaction->Commit();
        }
        AState.ResumeTiming();
        int deleted = 0;
        if (!Check(AState, DeleteCollectionRecords(Db(), copies, deleted, reconcile)))
            break;
        if (deleted != copies.size()) {
            AState.SkipWithError("Not every copy was deleted.");
            break;
        }
    }
    AState.counters["records_per_second"]
        = benchmark::Counter(double(GSelection.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    GDM = program.DataModule();
    GSelection = SelectSpreadRecords(Db(), BenchRecordCount(10000)).Ids;

    // Every selected record gets a picture, a keyword and a status; what is added here goes
    // again at the end (rows above the IDs there are now).
    const auto maxId = [](const char* ATable) {
        return Db().SelectValue(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM %1").arg(QLatin1String(ATable)));
    };
    const QVariant images = maxId("STM_IMAGE"), keywords = maxId("STM_COL_KEY_LINK"),
                   statuses = maxId("STM_COL_STA_LINK");
    {
        const QVariant keyword = Db().SelectValue(QStringLiteral("SELECT FIRST 1 ID FROM STM_KEYWORDS ORDER BY ID"));
        const QVariant status
            = Db().SelectValue(QStringLiteral("SELECT FIRST 1 ID FROM STM_STATUS WHERE IS_GROUP = 0 ORDER BY ID"));
        const QByteArray picture(8000, 'p');
        auto transaction = Db().StartTransaction();
        auto image
            = Db().Prepare(QStringLiteral("INSERT INTO STM_IMAGE (NAME, COL_ID, POS, IMAGE) VALUES ('bench', ?, 1, ?)"),
                transaction.get());
        auto keywordLink = Db().Prepare(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"), transaction.get());
        auto statusLink = Db().Prepare(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), transaction.get());
        for (qint64 id : GSelection) {
            image->Execute(*transaction, { id, picture });
            keywordLink->Execute(*transaction, { keyword, id });
            statusLink->Execute(*transaction, { id, status });
        }
        image.reset();
        keywordLink.reset();
        statusLink.reset();
        transaction->Commit();
    }

    benchmark::RegisterBenchmark("BM_Clone", BM_Clone)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Delete", BM_Delete)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    program.Run();

    Db().Execute(QStringLiteral("DELETE FROM STM_IMAGE WHERE ID > ?"), { images });
    Db().Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE ID > ?"), { keywords });
    Db().Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE ID > ?"), { statuses });
    return 0;
}
