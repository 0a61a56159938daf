// Importing reviewed web-catalogue records into a large collection: 2,000 records, each
// with a picture, downloaded from our own catalogue test server on 127.0.0.1 and all
// ticked, inserted with their keyword links in one transaction.
//
//   velora-db generate /tmp/big.fdb 1000000
//   VELORA_BENCH_DB=/tmp/big.fdb ./NimboImportBench
//
// The file is changed: every round adds VELORA_BENCH_RECORDS (default 2000) records.
// "database part" is the import itself (records, links and pictures prepared, applied and
// committed); "whole run" adds what follows it for the user: the index statistics and
// the lookup lists reopened. records_per_second is the import rate of each.

#include "CatalogTestServer.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraIndexStatistics.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "support/BenchRun.h"
#include "webimport/NimboDownload.h"
#include "webimport/NimboImport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

TDMVelora* GDM = nullptr;

class TBenchHost : public INimboDownloadHost
{
public:
    QWidget* NimboOwner() override { return nullptr; }
    void UpdateNimboPanel(const TNimboPanelState&, bool) override { }
    void HideNimboPanel() override { }
    bool NimboPanelVisible() const override { return false; }
    void ShowNimboSearchResults() override { Done = true; }
    bool Done = false;
};

QByteArray MadePicture(int AIndex)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(AIndex % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// Downloads ACount records from the test server into the import table; every record
// without a picture of its own gets one, and every record is ticked.
bool Download(int ACount)
{
    TCatalogTestServer server(TCatalogGenerated { ACount });
    if (!server.Start())
        return false;
    qputenv("VELORA_SERVICE_URL", server.BaseUrl().toUtf8());
    TBenchHost host;
    TNimboDownload download(&host);
    download.tmrNimboSearch->setInterval(20);
    download.StartNewDownload(TNimboSearchValues { QString(), QString(), QString(), ACount });
    QElapsedTimer clock;
    clock.start();
    while (!host.Done && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    TDataSet* table = DMVeloraTemp->cdsImportStampData;
    int index = 0;
    for (table->First(); !table->Eof(); table->Next()) {
        table->Edit();
        table->FieldByName(QStringLiteral("CHECKED"))->SetAsBoolean(true);
        if (!table->FieldByName(QStringLiteral("IMAGE_EXISTS"))->AsBoolean()) {
            table->FieldByName(QStringLiteral("IMAGE"))->SetValue(MadePicture(index));
            table->FieldByName(QStringLiteral("IMAGE_EXISTS"))->SetAsBoolean(true);
        }
        table->Post();
        ++index;
    }
    return host.Done && table->RecordCount() == ACount;
}

TNimboImportResult ImportOnce()
{
    const TNimboImportResult result = ImportNimboRows(*GDM->ADConnection1, DMVeloraTemp->cdsImportStampData,
        TNimboImportFields(), DMVeloraList->tabCountry->Active() ? DMVeloraList->tabCountry : nullptr,
        DMVeloraList->tabKeywordsSys, QStringLiteral("frmVeloraMain"));
    if (!result.Ok)
        std::fprintf(stderr, "Import failed: %s\n", qPrintable(result.ErrorText));
    return result;
}

void BM_ImportDatabasePart(benchmark::State& AState)
{
    qint64 records = 0;
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        const TNimboImportResult result = ImportOnce();
        seconds += timer.nsecsElapsed() / 1e9;
        records += result.Inserted;
        if (!result.Ok)
            AState.SkipWithError("import failed");
    }
    AState.counters["records_per_second"] = seconds > 0 ? records / seconds : 0;
}
BENCHMARK(BM_ImportDatabasePart)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportWholeRun(benchmark::State& AState)
{
    qint64 records = 0;
    double seconds = 0;
    for (auto _ : AState) {
        QElapsedTimer timer;
        timer.start();
        const TNimboImportResult result = ImportOnce();
        UpdateIndexStatistics(GDM->ADConnection1);
        DMVeloraList->SetDataSetTagsDoDefault();
        seconds += timer.nsecsElapsed() / 1e9;
        records += result.Inserted;
        if (!result.Ok)
            AState.SkipWithError("import failed");
    }
    AState.counters["records_per_second"] = seconds > 0 ? records / seconds : 0;
}
BENCHMARK(BM_ImportWholeRun)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TBenchProgram program(argc, argv);
    if (!program.Open())
        return 2;
    GDM = program.DataModule();
    auto lists = std::make_unique<TDMVeloraList>(GDM);
    DMVeloraList = lists.get();
    DMVeloraList->SetDataSetKeywordsSys(true);
    auto temp = std::make_unique<TDMVeloraTemp>();
    DMVeloraTemp = temp.get();
    const int count = int(BenchRecordCount(2000));
    const qint64 size
        = GDM->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();
    std::fprintf(stderr, "Collection: %lld records; downloading %d from the test server...\n", size, count);
    if (!Download(count)) {
        std::fprintf(stderr, "The download did not bring %d records.\n", count);
        return 1;
    }

    program.Run();
    DMVeloraTemp = nullptr;
    temp.reset();
    DMVeloraList = nullptr;
    lists.reset();
    return 0;
}
