// Renaming a country in the country editor of a large collection: the whole "Save and
// close" (the country row, the country name copied into every record of the country, and
// the list read again), against the engine's own time for the same UPDATE of the records.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./CountryRenameBench
//
// The file is changed: on first use a country of the user's own, "Benchland", is added and
// VELORA_BENCH_RECORDS records (default 100000, every n-th by ID) are given to it.
// Each save reports its time and its ratio to the floor that ran just before
// ("floor_ratio").

#include "collection/FormVeloraListCountry.h"
#include "collection/ListEditorRules.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
TDMVeloraList* GLists = nullptr;
QVariant GCountry;
double GFloorMs = 0;
int GRound = 0;

QString NextName()
{
    return QStringLiteral("Benchland %1").arg(++GRound);
}

QString CurrentName()
{
    return GDM->ADConnection1->SelectValue(QStringLiteral("SELECT NAME FROM STM_COUNTRY WHERE ID = ?"), { GCountry })
        .toString();
}

// Prepares the bench country once; returns how many records it has.
qint64 PrepareCountry(qint64 ARecords)
{
    TFbConnection* connection = GDM->ADConnection1;
    GCountry = connection->SelectValue(
        QStringLiteral("SELECT FIRST 1 ID FROM STM_COUNTRY WHERE NAME STARTING WITH 'Benchland' AND SYS = 0"));
    if (!GCountry.isValid()) {
        connection->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('Benchland', 0)"));
        GCountry = connection->SelectValue(QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = 'Benchland'"));
        const qint64 total
            = connection->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();
        const qint64 step = qMax<qint64>(1, total / qMax<qint64>(1, ARecords));
        connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = ?, COU_NAME = 'Benchland' WHERE "
                                           "MOD(ID, ?) = 0 ROWS ?"),
            { GCountry, step, ARecords });
    }
    return connection->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE COU_ID = ?"), { GCountry })
        .toLongLong();
}

// The engine alone: the same UPDATE in a transaction of its own, committed.
void BM_Floor_CountryNameUpdate(benchmark::State& AState)
{
    QString name;
    const double total = TimeRounds(
        AState,
        [&name] {
            auto transaction = GDM->ADConnection1->StartTransaction();
            GDM->ADConnection1->Execute(
                QStringLiteral("UPDATE STM_COUNTRY SET NAME = ? WHERE ID = ?"), { name, GCountry }, transaction.get());
            GDM->ADConnection1->Execute(RenameCountryInRecordsSql(), { name, GCountry }, transaction.get());
            transaction->Commit();
            return true;
        },
        [&name] {
            name = NextName();
            return true;
        });
    GFloorMs = MeanMs(AState, total);
}

// The country editor's rename and "Save and close".
void BM_Save_CountryRename(benchmark::State& AState)
{
    std::unique_ptr<TfrmVeloraListCountry> editor;
    const double total = TimeRounds(
        AState,
        [&] {
            const bool saved = editor->btnSaveExitClick();
            if (!saved)
                AState.SkipWithError("the save failed");
            return saved;
        },
        [&] {
            // The floor renamed the country behind the list's back.
            GLists->SetDataSetCountry(true);
            editor = std::make_unique<TfrmVeloraListCountry>(GDM, GLists);
            const QString name = NextName();
            if (!editor->LocateName(CurrentName())) {
                AState.SkipWithError("the bench country is not in the list");
                return false;
            }
            editor->dbeName->setText(name);
            editor->acnRename->trigger();
            return true;
        });
    ReportFloorRatio(AState, total, GFloorMs);
}

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    GDM = program.DataModule();
    std::unique_ptr<TDMVeloraList> lists(new TDMVeloraList(GDM));
    GLists = lists.get();
    GLists->SetDataSetApplicationStart();
    const qint64 records = PrepareCountry(BenchRecordCount(100000));
    const qint64 total
        = GDM->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();
    std::fprintf(stderr, "%lld records, %lld of them in the renamed country\n", qint64(total), qint64(records));

    benchmark::RegisterBenchmark("BM_Floor_CountryNameUpdate", BM_Floor_CountryNameUpdate)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Save_CountryRename", BM_Save_CountryRename)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    program.Run();
    lists.reset();
    return 0;
}
