// Exporting a grid of 100,000 rows to XLSX as "Export to Excel" does: the view's
// displayed texts computed into a plain table, then written by the XLSX writer.
//
//   ./GridExportBench [--rows=N]
//
// Reports rows per second ("rows_per_s") and the peak resident memory of the process
// ("peak_rss_mb", VmHWM) for the table step, the writer step and the whole export.

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridExportTable.h"
#include "platform/ui/GridExportWriters.h"
#include "platform/ui/GridTableView.h"
#include "support/BenchRun.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace {

// Row count for every model and for the rows_per_s figure; main sets it from --rows before any
// benchmark runs, and a value atoi cannot read gives 0.
int GRows = 100000;

// Reads the VmHWM line of the process status file, which is in kB. For example, "VmHWM:   204800
// kB" becomes "204800" after mid(6), trim and split, which gives 200.0 MB. Returns 0 if the file
// cannot be opened or has no such line.
double PeakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Twelve columns of stamp-like values made on demand, so the model itself costs no
// memory and the figures show the export alone.
class TStampModel : public QAbstractTableModel
{
public:
    // A flat table: a valid parent has no children, so only the root has rows and columns.
    int rowCount(const QModelIndex& AParent = {}) const override { return AParent.isValid() ? 0 : GRows; }
    int columnCount(const QModelIndex& AParent = {}) const override { return AParent.isValid() ? 0 : 12; }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        // Other roles get an invalid value. Display and edit give the same value.
        if (ARole != Qt::DisplayRole && ARole != Qt::EditRole)
            return QVariant();
        const int r = AIndex.row();
        switch (AIndex.column()) {
        case 0:
            return QStringLiteral("Stamp number %1 of the collection").arg(r);
        case 1:
            return QStringLiteral("Country %1").arg(r % 180);
        case 2:
            return QStringLiteral("Series %1").arg(r % 997);
        case 3:
            // Column 3 is a double from 0 to 99.75 in steps of 0.25; the fixture gives it the
            // ",0.00" display format.
            return 0.25 * (r % 400);
        case 4:
            return 1900 + r % 120;
        case 5:
            // Day 1 to 28 keeps every generated date valid in any month.
            return QDate(1900 + r % 120, 1 + r % 12, 1 + r % 28);
        case 6:
            return QStringLiteral("%1 x %2 mm").arg(20 + r % 20).arg(30 + r % 15);
        case 7:
            return QStringLiteral("MI-%1").arg(r * 7 % 100000);
        case 8:
            return (r % 3) ? QStringLiteral("Have") : QStringLiteral("Have,Trade");
        case 9:
            return QStringLiteral("Offset");
        case 10:
            return 1000 * (r % 5000);
        default:
            return QStringLiteral("K 14");
        }
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        // Horizontal headers read "F<n>", the same text the fixture puts in each column's
        // FieldName.
        if (AOrientation == Qt::Horizontal && (ARole == Qt::DisplayRole || ARole == Qt::UserRole))
            return QStringLiteral("F%1").arg(ASection);
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    }
};

// View is declared after Model, so it is destroyed before the model it points to.
struct TFixture
{
    TStampModel Model;
    TGridTableView View;
    TFixture()
    {
        View.setModel(&Model);
        for (int c = 0; c < 12; ++c) {
            TGridColumn column;
            column.FieldName = QStringLiteral("F%1").arg(c);
            column.Caption = QStringLiteral("Column %1").arg(c);
            // Only column 3 gets an editor kind and display format; the other eleven keep the
            // TGridColumn defaults.
            if (c == 3) {
                column.EditorKind = TGridEditorKind::Float;
                column.DisplayFormat = QStringLiteral(",0.00");
            }
            View.AddColumn(column);
        }
    }
};

void Report(benchmark::State& AState)
{
    // kIsRate divides by the elapsed time. For example, 100,000 rows × 3 iterations in 6 s gives
    // 50,000 rows_per_s.
    AState.counters["rows_per_s"]
        = benchmark::Counter(double(GRows) * AState.iterations(), benchmark::Counter::kIsRate);
    // VmHWM is the peak of the whole process and never falls, so a later benchmark reports at
    // least the peak of an earlier one.
    AState.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

void BM_GridTable(benchmark::State& AState)
{
    TFixture fixture;
    for (auto _ : AState) {
        // The table is built and freed in each iteration, so its full cost is timed.
        const TGridExportTable table = GridExportTableOf(fixture.View);
        benchmark::DoNotOptimize(table.Rows.size());
    }
    Report(AState);
}

void BM_GridXlsxWriter(benchmark::State& AState)
{
    TFixture fixture;
    // The table is built once, outside the loop, so only the writer is timed, though its memory
    // still counts in the peak.
    const TGridExportTable table = GridExportTableOf(fixture.View);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : AState) {
        // Each iteration overwrites the same file; a non-empty error text marks the benchmark as
        // failed.
        const QString error = WriteGridXlsx(table, file);
        if (!error.isEmpty())
            AState.SkipWithError(qPrintable(error));
    }
    Report(AState);
    // Size in MiB of the last file written, read while the temporary folder still exists.
    AState.counters["file_mb"] = QFile(file).size() / 1048576.0;
}

void BM_GridXlsxExport(benchmark::State& AState)
{
    TFixture fixture;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("grid.xlsx"));
    for (auto _ : AState) {
        // The table is a temporary here, so building it, writing it and freeing it are all in the
        // timed iteration.
        const QString error = WriteGridXlsx(GridExportTableOf(fixture.View), file);
        if (!error.isEmpty())
            AState.SkipWithError(qPrintable(error));
    }
    Report(AState);
}

BENCHMARK(BM_GridTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridXlsxWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridXlsxExport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // GRows must be set before RunBenchmarks, because each fixture's model reads it.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            GRows = std::atoi(argv[i] + 7);
    UseOffscreenPlatform();
    QApplication application(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
