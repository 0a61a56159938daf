/*
 * Tests for background report preparation and for turning a dataset into report rows.
 * TReportPreparation is started with a template and a row source, reports pages built through
 * Progress, and emits Finished once, whether it completed, failed or was cancelled. After
 * Finished, Result, ErrorMessage and WasCancelled describe the outcome, and the same object can be
 * started again. ReportTableOf copies a dataset's rows in index order, so TReportEngine::Prepare
 * never touches the dataset.
 */
#include "platform/report/ReportPreparation.h"

#include "ReportTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/report/ReportDataSetSource.h"
#include "platform/report/ReportEngine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const ListTemplate = R"(<velora-report version="1">
  <page paper="A4" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band kind="master-data" height="5"><text x="0" y="0" width="100" height="5">[frDBDataset."NAME"]</text></band>
  <band kind="page-footer" height="5"><text x="0" y="0" width="100" height="5">Page [Page] of [TotalPages]</text></band>
</velora-report>)";

constexpr int Deadline = 60000;

// 200,000 rows: far more pages than the few seconds a test may wait for.
const TReportTableSource& LargeSource()
{
    // Built once on first call and shared by every test that uses it, so the 200,000 rows are
    // generated only once per process.
    static const TReportTableSource source = [] {
        TReportTableSource result({ QStringLiteral("NAME") });
        result.Reserve(200000);
        for (int i = 0; i < 200000; ++i)
            result.AddRecord({ QStringLiteral("Record %1").arg(i) });
        return result;
    }();
    return source;
}

TEST(ReportPreparation, StopWhilePreparingEndsSoonWithoutAReport)
{
    const TReportTemplate reportTemplate = ParseReportTemplate(ListTemplate, QStringLiteral("list"));
    TReportPreparation preparation;
    int pages = 0;
    // The preparation is the context object, so this lambda is disconnected when the preparation
    // is destroyed, and the signal is handled while qWaitFor runs the event loop.
    QObject::connect(&preparation, &TReportPreparation::Progress, &preparation, [&](int APages) { pages = APages; });
    QSignalSpy finished(&preparation, &TReportPreparation::Finished);
    ASSERT_TRUE(preparation.Start(reportTemplate, LargeSource()));
    EXPECT_TRUE(preparation.IsRunning());
    // Start returns false while a preparation runs; the one already running is expected to go on.
    EXPECT_FALSE(preparation.Start(reportTemplate, LargeSource())) << "a second preparation while one runs";
    // Waiting for two pages makes sure Cancel lands in the middle of the work, not before it
    // begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages >= 2; }, Deadline));
    preparation.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, Deadline));
    EXPECT_TRUE(preparation.WasCancelled());
    EXPECT_EQ(preparation.Result(), nullptr);
    EXPECT_EQ(preparation.ErrorMessage(), QString());
    // At 54 rows a page, a finished run would report about 200000 / 54 = 3703 pages, far above any
    // count reached before the cancel.
    EXPECT_LT(pages, 200000 / 54) << "it ran to the end";
    EXPECT_FALSE(preparation.IsRunning());
}

TEST(ReportPreparation, FinishedPreparationHandsOverItsPagesAndErrorsTheirMessage)
{
    TReportTableSource source({ QStringLiteral("NAME") });
    for (int i = 0; i < 120; ++i)
        source.AddRecord({ QStringLiteral("Record %1").arg(i) });
    TReportPreparation preparation;
    QSignalSpy finished(&preparation, &TReportPreparation::Finished);
    ASSERT_TRUE(preparation.Start(ParseReportTemplate(ListTemplate, QStringLiteral("list")), source));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, Deadline));
    ASSERT_NE(preparation.Result(), nullptr);
    EXPECT_FALSE(preparation.WasCancelled());
    // 120 rows at 54 a page gives 54 + 54 + 12, so three pages. The last footer shows that
    // TotalPages resolves to the final count.
    EXPECT_EQ(preparation.Result()->PageCount(), 3); // 54 rows a page
    EXPECT_EQ(PlacedTextsStartingWith(*preparation.Result(), QStringLiteral("Page ")).back().Text,
        QStringLiteral("Page 3 of 3"));

    // The template reads NAME but this source has only TITLE. A restart therefore ends with a null
    // Result and the engine's message instead of pages.
    const TReportTableSource other({ QStringLiteral("TITLE") });
    ASSERT_TRUE(preparation.Start(ParseReportTemplate(ListTemplate, QStringLiteral("list")), other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, Deadline));
    EXPECT_EQ(preparation.Result(), nullptr);
    EXPECT_EQ(preparation.ErrorMessage(),
        QStringLiteral("The report uses the field \"NAME\", which the dataset \"frDBDataset\" does not have."));
}

TEST(ReportPreparation, DestroyingARunningPreparationStopsIt)
{
    auto preparation = std::make_unique<TReportPreparation>();
    int pages = 0;
    QObject::connect(
        preparation.get(), &TReportPreparation::Progress, preparation.get(), [&](int APages) { pages = APages; });
    ASSERT_TRUE(preparation->Start(ParseReportTemplate(ListTemplate, QStringLiteral("list")), LargeSource()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages >= 1; }, Deadline));
    preparation.reset(); // must neither hang nor leave a worker writing into freed memory
    SUCCEED();
}

// The rows are taken in the dataset's current order, its current row left alone; the
// report reads them, not the dataset, which may change or close meanwhile.
TEST(ReportDataSetSource, TakesTheRowsInTheDataSetsOrder)
{
    TDataSet dataSet;
    dataSet.AddFieldDef(QStringLiteral("NAME"), ftString, 40);
    dataSet.AddFieldDef(QStringLiteral("ISSUED_YEAR"), ftInteger);
    dataSet.CreateDataSet();
    // The null year of the second row prints as an empty pair of brackets, "()".
    const std::vector<std::pair<QString, QVariant>> rows { { "Penny Black", 1840 }, { "Basel Dove", QVariant() },
        { "Inverted Jenny", 1918 } };
    for (const auto& [name, year] : rows) {
        dataSet.Append();
        dataSet.FieldByName(QStringLiteral("NAME"))->SetValue(name);
        dataSet.FieldByName(QStringLiteral("ISSUED_YEAR"))->SetValue(year);
        dataSet.Post();
    }
    // With the index on NAME, Last moves to the alphabetically last row. Its position is kept to
    // check that taking the rows leaves the cursor alone.
    dataSet.AddIndex(QStringLiteral("ByName"), QStringLiteral("NAME"));
    dataSet.SetIndexName(QStringLiteral("ByName"));
    dataSet.Last();
    const int current = dataSet.CurrentRow();

    // The template names the field as "issued_year" in lower case, yet the expected text shows
    // 1918, so field lookup must ignore case.
    const TReportTemplate reportTemplate = ParseReportTemplate(R"(<velora-report version="1"><page paper="A4"/>
      <band kind="master-data" height="5"><text x="0" y="0" width="100" height="5">[frDBDataset."NAME"] ([frDBDataset."issued_year"])</text></band>
    </velora-report>)",
        QStringLiteral("names"));
    const TReportTableSource source = ReportTableOf(dataSet);
    EXPECT_EQ(dataSet.CurrentRow(), current);
    // In index order the first row is "Basel Dove". Renaming it and closing the dataset after the
    // copy must not change the report, which still prints "Basel Dove ()".
    dataSet.First();
    dataSet.Edit();
    dataSet.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("Changed"));
    dataSet.Post();
    dataSet.Close();
    const TPreparedReport report = TReportEngine::Prepare(reportTemplate, source);
    QStringList texts;
    for (const TPlacedText& text : PlacedTexts(report))
        texts << text.Text;
    EXPECT_EQ(texts, QStringList({ "Basel Dove ()", "Inverted Jenny (1918)", "Penny Black (1840)" }));
}

} // namespace

namespace {

// Resident memory of this process in megabytes.
qint64 ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident set in pages; it is counted as 4096-byte pages.
    // Returns -1 if the file cannot be read or is malformed.
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 / (1024 * 1024) : -1;
}

} // namespace

// A stopped preparation gives back what it built: a template of many objects over many
// records grows the process by hundreds of megabytes, and Stop returns them.
TEST(ReportPreparation, AStoppedPreparationGivesBackItsMemory)
{
    TReportTemplate reportTemplate;
    reportTemplate.Name = QStringLiteral("many");
    TReportBand band;
    band.Kind = TReportBandKind::MasterData;
    band.Height = 280;
    // A 20 by 100 grid of 9 × 2.7 mm cells fills 180 × 270 mm of the 280 mm band. That gives 2000
    // objects for each of the 5000 records.
    for (int i = 0; i < 2000; ++i) {
        TReportObject object;
        object.Rect = QRectF((i % 20) * 9, (i / 20) * 2.7, 9, 2.7);
        object.Text = QStringLiteral("[frDBDataset.\"NAME\"] %1").arg(i);
        object.WordWrap = false;
        band.Objects.push_back(object);
    }
    reportTemplate.Bands.push_back(band);
    TReportTableSource source({ QStringLiteral("NAME") });
    for (int i = 0; i < 5000; ++i)
        source.AddRecord({ QStringLiteral("Record %1").arg(i) });

    const qint64 before = ResidentMegabytes();
    ASSERT_GT(before, 0);
    TReportPreparation preparation;
    QSignalSpy finished(&preparation, &TReportPreparation::Finished);
    ASSERT_TRUE(preparation.Start(reportTemplate, source));
    // Preparation must first grow the process by over 200 MB. Dropping back below 60 MB after the
    // cancel then proves the partial pages were freed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ResidentMegabytes() > before + 200; }, Deadline));
    preparation.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, Deadline));
    EXPECT_TRUE(preparation.WasCancelled());
    EXPECT_LT(ResidentMegabytes(), before + 60) << "megabytes before: " << before;
}
