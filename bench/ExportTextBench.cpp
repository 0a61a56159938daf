// Text export of a large collection as the export window writes it. In an order that an
// index gives (the page's name order), one statement walks the index and reads the rows in
// order; in any other order the record IDs come in export order, then the rows as they are
// stored, their lines put in order through runs merged into the file. The keywords and
// system statuses of all records are read at once (for a selection the keywords come a
// batch of records at a time and the statuses with the rows), and the file is written
// through a temporary name. EngineFloor runs the export's own statements alone, the
// engine's share of the time.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./ExportTextBench
//
// Each run reports records per second ("records_per_s"), the records written, the
// resident memory after it and its own peak ("rss_mb", "peak_rss_mb"), its time against
// the engine's for the same scenario ("floor_ratio", when EngineFloor ran it) and the
// machine's load average over the last minute when it ended ("load_1m").

#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "output/ExportCore.h"
#include "output/ExportText.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
QString GFolder;
std::map<int64_t, double> GFloors; // milliseconds per scenario

double StatusMegabytes(const char* AKey)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AKey))
            return line.mid(int(qstrlen(AKey))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The peak resident memory starts again from the present, so each run reports its own.
void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double LoadAverage()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : 0;
}

// The default custom fields in the default custom order (no index gives it); every field
// in the page's name order (an index gives it); every field in the default custom order;
// ten thousand selected records.
enum TScenario { scCustomFields, scAllFields, scAllFieldsCustomOrder, scSelectedRecords };

TExportPlan ScenarioPlan(TScenario AScenario)
{
    const QVector<TExportField> list = ExportFieldList();
    TOutputHandOver handOver;
    QStringList fields = DefaultCustomExportFields();
    QString orderBy = CustomSortOrderBy(DefaultCustomSortFields(), list);
    TExportItems items = eiAll;
    if (AScenario == scAllFields || AScenario == scAllFieldsCustomOrder) {
        fields.clear();
        for (const TExportField& field : list)
            fields << field.FieldName;
        if (AScenario == scAllFields)
            orderBy = QStringLiteral(" ORDER BY COL.NAME_SORT");
    } else if (AScenario == scSelectedRecords) {
        // Ten thousand selected records, every tenth of the collection.
        const TFbResult ids = GDM->ADConnection1->Select(
            QStringLiteral("SELECT FIRST 10000 ID FROM STM_COLLECTION WHERE MOD(ID, 10) = 0 ORDER BY ID DESC"));
        for (const QVector<QVariant>& row : ids.Rows)
            handOver.ItemIDs << row.at(0).toLongLong();
        items = eiSelected;
    }
    return BuildExportPlan(CheckedExportFields(fields, list), list, ExportWhereText(items, handOver), orderBy);
}

void ExportText(benchmark::State& AState)
{
    const TExportPlan plan = ScenarioPlan(TScenario(AState.range(0)));
    const QString path = GFolder + QStringLiteral("/export.txt");
    qint64 written = 0;
    ResetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : AState) {
        const TTextExportResult result = WriteTextExport(*GDM->ADConnection1, plan, TTextExportFormat(), path);
        if (!result.Completed) {
            AState.SkipWithError(qPrintable(result.Error));
            return;
        }
        written = result.Written;
    }
    const qint64 elapsed = clock.nsecsElapsed();
    AState.counters["records"] = double(written);
    AState.counters["records_per_s"]
        = benchmark::Counter(double(written) * double(AState.iterations()), benchmark::Counter::kIsRate);
    AState.counters["file_mb"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    AState.counters["rss_mb"] = StatusMegabytes("VmRSS:");
    AState.counters["peak_rss_mb"] = StatusMegabytes("VmHWM:");
    AState.counters["load_1m"] = LoadAverage();
    const auto floor = GFloors.find(AState.range(0));
    if (floor != GFloors.end() && floor->second > 0 && AState.iterations() > 0)
        AState.counters["floor_ratio"] = double(elapsed) / 1e6 / double(AState.iterations()) / floor->second;
    // VELORA_BENCH_KEEP names a folder that keeps each scenario's file, to compare the
    // output of two versions byte for byte.
    const QString keep = qEnvironmentVariable("VELORA_BENCH_KEEP");
    if (!keep.isEmpty()) {
        const QString kept
            = keep + QStringLiteral("/export-") + QString::number(AState.range(0)) + QStringLiteral(".txt");
        QFile::remove(kept);
        QFile::rename(path, kept);
    }
    QFile::remove(path);
}

// The engine's own part: the export's statements read to their end in one snapshot, the
// rows in order as the index is walked, or the record IDs in export order and the rows as
// they are stored, and the keywords and system statuses with their links.
void EngineFloor(benchmark::State& AState)
{
    const TExportPlan plan = ScenarioPlan(TScenario(AState.range(0)));
    // The statement of the rows comes first: it counts the records.
    QStringList statements
        = plan.RowSql.isEmpty() ? QStringList { plan.Sql } : QStringList { plan.RowSql, plan.OrderSql };
    if (plan.Keywords)
        statements << AllKeywordsSql();
    if (plan.Columns.contains(elcStatusNames) || plan.Columns.contains(elcStatusIndexes))
        statements << AllStatusesSql();
    qint64 records = 0;
    ResetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : AState) {
        std::unique_ptr<TFbTransaction> transaction = GDM->ADConnection1->StartReadTransaction(TFbIsolation::Snapshot);
        TFbRow row; // packed as the engine gives it: no conversion of the values
        for (const QString& sql : statements) {
            std::unique_ptr<TFbCursor> cursor = GDM->ADConnection1->OpenCursor(sql, {}, transaction.get());
            qint64 rows = 0;
            while (cursor->Fetch(row))
                ++rows;
            if (sql == statements.first())
                records = rows;
        }
    }
    if (AState.iterations() > 0)
        GFloors[AState.range(0)] = double(clock.nsecsElapsed()) / 1e6 / double(AState.iterations());
    AState.counters["records_per_s"]
        = benchmark::Counter(double(records) * double(AState.iterations()), benchmark::Counter::kIsRate);
    AState.counters["peak_rss_mb"] = StatusMegabytes("VmHWM:");
    AState.counters["load_1m"] = LoadAverage();
}

BENCHMARK(EngineFloor)
    ->ArgName("scenario")
    ->Arg(scCustomFields)
    ->Arg(scAllFields)
    ->Arg(scAllFieldsCustomOrder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(ExportText)
    ->ArgName("scenario")
    ->Arg(scCustomFields)
    ->Arg(scAllFields)
    ->Arg(scAllFieldsCustomOrder)
    ->Arg(scSelectedRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    QTemporaryDir folder;
    GFolder = folder.path();
    GDM = program.DataModule();

    program.Run();
    return 0;
}
