// Text export of a large collection as the export window writes it: the record IDs in
// export order, then one forward-only read of the chosen columns as the rows are stored,
// keywords a batch of records at a time, the lines put in order through a scratch file and
// the file written through a temporary name. EngineFloor runs the export's own statements
// alone, the engine's share of the time.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./ExportTextBench
//
// Each run reports records per second ("records_per_s"), the records written, and the
// resident memory after it and at its peak ("rss_mb", "peak_rss_mb").

#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "output/ExportCore.h"
#include "output/ExportText.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;
QString GFolder;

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

// The default custom fields in the default custom order (no index gives it); every field
// in the page's name order (an index gives it); every field in the default custom order;
// ten thousand selected records.
enum TScenario { scCustomFields, scAllFields, scAllFieldsCustomOrder, scSelectedRecords };

TExportPlan ScenarioPlan(TScenario AScenario, bool AKeywords = true)
{
    const QVector<TExportField> list = ExportFieldList();
    TOutputHandOver handOver;
    QStringList fields = DefaultCustomExportFields();
    QString orderBy = CustomSortOrderBy(DefaultCustomSortFields(), list);
    TExportItems items = eiAll;
    if (AScenario == scAllFields || AScenario == scAllFieldsCustomOrder) {
        fields.clear();
        for (const TExportField& field : list)
            if (AKeywords || field.FieldName != QLatin1String("KEYWORDS"))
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
    for (auto _ : AState) {
        const TTextExportResult result = WriteTextExport(*GDM->ADConnection1, plan, TTextExportFormat(), path);
        if (!result.Completed) {
            AState.SkipWithError(qPrintable(result.Error));
            return;
        }
        written = result.Written;
    }
    AState.counters["records"] = double(written);
    AState.counters["records_per_s"]
        = benchmark::Counter(double(written) * double(AState.iterations()), benchmark::Counter::kIsRate);
    AState.counters["file_mb"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    AState.counters["rss_mb"] = StatusMegabytes("VmRSS:");
    AState.counters["peak_rss_mb"] = StatusMegabytes("VmHWM:");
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

// The engine's own part: the export's two statements read to their end in one snapshot,
// the record IDs in export order and the rows as they are stored (without the keywords,
// which the export reads by batches of records).
void EngineFloor(benchmark::State& AState)
{
    const TExportPlan plan = ScenarioPlan(TScenario(AState.range(0)), false);
    qint64 rows = 0;
    for (auto _ : AState) {
        std::unique_ptr<TFbTransaction> transaction = GDM->ADConnection1->StartReadTransaction(TFbIsolation::Snapshot);
        TFbRow row; // packed as the engine gives it: no conversion of the values
        for (const QString& sql : { plan.OrderSql, plan.RowSql }) {
            std::unique_ptr<TFbCursor> cursor = GDM->ADConnection1->OpenCursor(sql, {}, transaction.get());
            rows = 0;
            while (cursor->Fetch(row))
                ++rows;
        }
    }
    AState.counters["records_per_s"]
        = benchmark::Counter(double(rows) * double(AState.iterations()), benchmark::Counter::kIsRate);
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
