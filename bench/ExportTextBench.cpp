// Text export of a large collection as the export window writes it: one forward-only
// read of the chosen columns, keywords a thousand records at a time, the file written
// through a temporary name.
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

enum TScenario { scCustomFields, scAllFields, scSelectedRecords };

void ExportText(benchmark::State& AState)
{
    const auto scenario = TScenario(AState.range(0));
    const QVector<TExportField> list = ExportFieldList();
    TOutputHandOver handOver;
    QStringList fields = DefaultCustomExportFields();
    QString orderBy = CustomSortOrderBy(DefaultCustomSortFields(), list);
    TExportItems items = eiAll;
    if (scenario == scAllFields) {
        fields.clear();
        for (const TExportField& field : list)
            fields << field.FieldName;
        orderBy = QStringLiteral(" ORDER BY COL.NAME_SORT");
    } else if (scenario == scSelectedRecords) {
        // Ten thousand selected records, every tenth of the collection.
        const TFbResult ids = GDM->ADConnection1->Select(
            QStringLiteral("SELECT FIRST 10000 ID FROM STM_COLLECTION WHERE MOD(ID, 10) = 0 ORDER BY ID DESC"));
        for (const QVector<QVariant>& row : ids.Rows)
            handOver.ItemIDs << row.at(0).toLongLong();
        items = eiSelected;
    }
    const TExportPlan plan
        = BuildExportPlan(CheckedExportFields(fields, list), list, ExportWhereText(items, handOver), orderBy);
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
    QFile::remove(path);
}

// The engine's own part: the order alone, and the rows of the same columns in one
// unsorted pass.
void EngineFloor(benchmark::State& AState)
{
    const QVector<TExportField> list = ExportFieldList();
    const bool allFields = AState.range(0) == scAllFields;
    QStringList fields = DefaultCustomExportFields();
    QString orderBy = CustomSortOrderBy(DefaultCustomSortFields(), list);
    if (allFields) {
        fields.clear();
        for (const TExportField& field : list)
            if (field.FieldName != QLatin1String("KEYWORDS"))
                fields << field.FieldName;
        orderBy = QStringLiteral(" ORDER BY COL.NAME_SORT");
    }
    const TExportPlan plan = BuildExportPlan(CheckedExportFields(fields, list), list, QString(), orderBy);
    QString rowsOnly = plan.RowSql;
    rowsOnly.truncate(rowsOnly.indexOf(QStringLiteral(" WHERE COL.ID IN")));
    const QString sql = AState.range(1) == 0 ? plan.IdSql : rowsOnly;
    qint64 rows = 0;
    for (auto _ : AState) {
        std::unique_ptr<TFbCursor> cursor = GDM->ADConnection1->OpenCursor(sql);
        QVector<QVariant> row;
        rows = 0;
        while (cursor->Fetch(row))
            ++rows;
    }
    AState.counters["records_per_s"]
        = benchmark::Counter(double(rows) * double(AState.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(EngineFloor)
    ->ArgNames({ "scenario", "rows" })
    ->Args({ scCustomFields, 0 })
    ->Args({ scCustomFields, 1 })
    ->Args({ scAllFields, 0 })
    ->Args({ scAllFields, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK(ExportText)
    ->ArgName("scenario")
    ->Arg(scCustomFields)
    ->Arg(scAllFields)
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
