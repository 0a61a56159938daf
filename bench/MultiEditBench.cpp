// "Edit Multi Stamps" of three fields on 10,000 selected records of a large collection:
// every record edited in the cached page and written by one apply in one transaction,
// against the engine's own time for the same UPDATE statements.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./MultiEditBench
//
// VELORA_BENCH_RECORDS (default 10000) records, every n-th by ID, form the page (opened
// before each round, not timed). Each round writes other values, so every record really
// changes. The edit reports its time, records per second ("records_per_second") and its
// ratio to the floor that ran just before ("floor_ratio").

#include "browse/CollectionDataSetEvents.h"
#include "collection/MultiEditRules.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
QList<qint64> GRecords;
qint64 GStep = 1;
double GFloorMs = 0;
int GRound = 0;

// The three fields of each round: a text, a fixed list and a number.
struct TRoundValues
{
    QString Custom1;
    QString Condition;
    qlonglong Quantity;
};
TRoundValues NextValues()
{
    ++GRound;
    return { QStringLiteral("bench %1").arg(GRound), GRound % 2 ? QStringLiteral("Good") : QStringLiteral("Poor"),
        qlonglong(GRound) };
}

// The page as the Collection window holds it: the selected records, changes cached.
std::unique_ptr<TDataSet> OpenPage()
{
    auto page = std::make_unique<TDataSet>();
    page->setObjectName(QStringLiteral("tabCollectionList"));
    page->SetConnection(GDM->ADConnection1);
    page->SetSQL(QStringLiteral("SELECT * FROM STM_COLLECTION WHERE MOD(ID, ?) = 0 ORDER BY ID ROWS ?"));
    page->Params = { GStep, qlonglong(GRecords.size()) };
    page->UpdateTableName = QStringLiteral("STM_COLLECTION");
    page->KeyFields = QStringLiteral("ID");
    page->Open();
    page->BeforePost = [](TDataSet& ADataSet) { CollectionBeforePost(ADataSet); };
    return page;
}

// The engine alone: the same updates, one prepared statement, one transaction.
void BM_Floor_Updates(benchmark::State& AState)
{
    TRoundValues values;
    const double total = TimeRounds(
        AState,
        [&] {
            const QDate today = QDate::currentDate();
            ExecuteForEachRecord(*GDM->ADConnection1,
                QStringLiteral("UPDATE STM_COLLECTION SET CUSTOM1 = ?, CONDITION = ?, QUANTITY = ?, "
                               "RECORD_LAST_EDIT = ? WHERE ID = ?"),
                GRecords, [&](qint64 AId) {
                    return QVariantList { values.Custom1, values.Condition, values.Quantity, today, AId };
                });
            return true;
        },
        [&] {
            values = NextValues();
            return true;
        });
    GFloorMs = MeanMs(AState, total);
}

// The program's run: edit every record in the page, then one apply and commit.
void BM_MultiEdit_ThreeFields(benchmark::State& AState)
{
    std::unique_ptr<TDataSet> page;
    TMultiEditChoice choice;
    const double total = TimeRounds(
        AState,
        [&] {
            page->DisableControls();
            const TMultiEditResult result
                = RunMultiEdit(*GDM->ADConnection1, *page, GRecords, choice, nullptr, QStringLiteral("frmBench"));
            page->EnableControls();
            if (result.Outcome != moSaved)
                AState.SkipWithError(qPrintable(result.ErrorText));
            return result.Outcome == moSaved;
        },
        [&] {
            page = OpenPage();
            const TRoundValues values = NextValues();
            choice = TMultiEditChoice();
            choice.TickField(45, values.Custom1);
            choice.TickField(21, values.Condition);
            choice.TickField(43, values.Quantity);
            return true;
        });
    if (AState.iterations() > 0) {
        const double ms = MeanMs(AState, total);
        AState.counters["records_per_second"] = ms > 0 ? GRecords.size() / (ms / 1000.0) : 0;
        ReportFloorRatio(AState, total, GFloorMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    GDM = program.DataModule();
    const TBenchSelection selection = SelectSpreadRecords(*GDM->ADConnection1, BenchRecordCount(10000));
    GStep = selection.Step;
    GRecords = selection.Ids;

    benchmark::RegisterBenchmark("BM_Floor_Updates", BM_Floor_Updates)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_MultiEdit_ThreeFields", BM_MultiEdit_ThreeFields)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    program.Run();
    return 0;
}
