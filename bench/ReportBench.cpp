// Preparing the program's own report templates over many records and writing them to a
// PDF file, the slowest output the report window offers:
//
//   ./ReportBench
//
// "List" is the list template over 100,000 records, "Album" the album template over
// 10,000 records, each with its own picture (a 320 x 240 JPEG; "picture_kb" gives the
// average size). Each run reports pages, pages per second for preparing and for the
// whole (prepare and PDF), and the peak resident memory while it ran ("peak_rss_mb", from
// VmHWM after resetting it; "source_mb" is what the records alone hold).

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTemplate.h"
#include "support/BenchRun.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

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

// Makes VmHWM start again from the present resident size.
void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 GPictureBytes = 0; // average size of the generated pictures

const QStringList Fields { "NAME", "COU_NAME", "ISSUED_YEAR", "MICHEL_NUMBER", "STATUS", "IMAGE", "NAME_YEAR",
    "INDEX_AUTO_SHOW" };

QByteArray Picture(int ASeed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QRandomGenerator random { quint32(ASeed) };
    image.fill(QColor::fromHsv(ASeed * 37 % 360, 120, 220));
    QPainter painter(&image);
    // Small blocks of colour compress about as badly as a scanned stamp.
    for (int i = 0; i < 1500; ++i)
        painter.fillRect(random.bounded(320), random.bounded(240), 3 + random.bounded(6), 3 + random.bounded(6),
            QColor::fromRgb(random.generate()));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

std::unique_ptr<TReportTableSource> MakeSource(int ACount, bool APictures)
{
    auto source = std::make_unique<TReportTableSource>(Fields);
    source->Reserve(ACount);
    std::vector<QByteArray> pictures;
    if (APictures)
        for (int i = 0; i < 100; ++i)
            pictures.push_back(Picture(i));
    GPictureBytes = 0;
    for (const QByteArray& picture : pictures)
        GPictureBytes += picture.size();
    if (!pictures.empty())
        GPictureBytes /= qint64(pictures.size());
    static const QStringList countries { "Austria", "Belgium", "Czechoslovakia", "Denmark", "Estonia", "France",
        "Germany" };
    for (int i = 0; i < ACount; ++i) {
        const QString name = i % 17 == 0
            ? QStringLiteral("Definitive issue %1, overprinted in black on the earlier design with a long description")
                  .arg(i)
            : QStringLiteral("Stamp %1").arg(i);
        // Every record holds its own copy, as rows fetched from the database do.
        QVariant picture;
        if (APictures) {
            const QByteArray& shared = pictures[size_t(i) % pictures.size()];
            picture = QByteArray(shared.constData(), shared.size());
        }
        source->AddRecord({ name, countries[i % countries.size()], 1850 + i % 170, QString::number(i % 5000),
            QStringLiteral("Have,Trade"), picture, QStringLiteral("%1  (%2)").arg(name).arg(1850 + i % 170),
            QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0')) });
    }
    return source;
}

void RunReport(benchmark::State& AState, const QString& ATemplate, bool APictures)
{
    const int count = int(AState.range(0));
    const TReportTemplate reportTemplate
        = LoadReportTemplate(QStringLiteral(VELORA_SOURCE_DIR "/resources/Reports/") + ATemplate);
    const double before = StatusMegabytes("VmRSS:");
    const std::unique_ptr<TReportTableSource> source = MakeSource(count, APictures);
    const double sourceMb = StatusMegabytes("VmRSS:") - before;
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    double prepareMs = 0, pdfMs = 0, peak = 0;
    int pages = 0;
    qint64 pdfBytes = 0;
    for (auto _ : AState) {
        ResetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const TPreparedReport report = TReportEngine::Prepare(reportTemplate, *source);
        prepareMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const QString error = ExportReportToPdf(report, pdf);
        pdfMs = double(timer.nsecsElapsed()) / 1e6;
        if (!error.isEmpty()) {
            AState.SkipWithError(error.toStdString().c_str());
            return;
        }
        pages = report.PageCount();
        pdfBytes = QFileInfo(pdf).size();
        peak = StatusMegabytes("VmHWM:");
    }
    AState.counters["pages"] = pages;
    AState.counters["prepare_pages_per_s"] = pages / (prepareMs / 1000);
    AState.counters["total_pages_per_s"] = pages / ((prepareMs + pdfMs) / 1000);
    AState.counters["prepare_ms"] = prepareMs;
    AState.counters["pdf_ms"] = pdfMs;
    AState.counters["pdf_mb"] = double(pdfBytes) / (1024 * 1024);
    AState.counters["peak_rss_mb"] = peak;
    AState.counters["source_mb"] = sourceMb;
    if (APictures)
        AState.counters["picture_kb"] = double(GPictureBytes) / 1024;
}

void BM_ListToPdf(benchmark::State& AState)
{
    RunReport(AState, QStringLiteral("List.vrpt"), false);
}

void BM_AlbumToPdf(benchmark::State& AState)
{
    RunReport(AState, QStringLiteral("Album.vrpt"), true);
}

BENCHMARK(BM_ListToPdf)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlbumToPdf)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
