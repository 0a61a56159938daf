/*
 * Tests TCollectionLoader, which fills tabCollectionList one page of up to 1000 records at a time
 * from a database copy holding 2,500 generated records. A TTestHost plays the Collection window:
 * the loader pulls its filter state from the host and pushes status texts, the item count, the
 * page window and debug lines back to it for the tests to read. The cases cover paging, sort
 * order, the last page read from the end, and whether a total is counted before or after its page.
 * They also cover merging requests that arrive during a load and recovery from a failed load.
 * ExpectEverythingRestored checks what a finished load must leave.
 */
#include "browse/CollectionLoader.h"

#include "ConnectionHolder.h"
#include "CountsTestCollection.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"

#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

// The page loader on a real collection of 2,500 generated records.

namespace {

// Stands in for the Collection window: hands over a filter state and records what the
// loader shows.
class TTestHost : public ICollectionLoaderHost
{
public:
    // The loader reads State on each load, so a test changes the filter by editing State before
    // calling SetDataSetMain.
    TCollectionFilterState CollectFilterState() override { return State; }
    void SetStatusBarTexts(const QString& APanel0, const QString& APanel1) override
    {
        Panel0 = APanel0;
        Panel1 = APanel1;
    }
    // A call without a visibility leaves the last one in place.
    void SetItemsCountCaption(const QString& AText, std::optional<bool> AVisible) override
    {
        ItemsCount = AText;
        if (AVisible)
            ItemsCountVisible = *AVisible;
    }
    void ShowPageWindow(TPageWindow AWindow) override { Window = AWindow; }
    int SelectedRecordCount() override { return Selected; }
    // Begin and end are counted separately so ExpectEverythingRestored can demand they balance
    // after any load, failed or not.
    void BeginPageLoad() override { ++Begun; }
    void EndPageLoad() override { ++Ended; }
    // Returns FilteredByResult whatever ALocate is, so a test decides whether the view-by list
    // kept its checks.
    bool SetDataSetFilteredBy(bool ALocate) override { return FilteredByResult; }
    void DebugLine(const QString& ALine) override { Debug << ALine; }
    // Counted as PagesShown: the overtaken-load test expects one per load that reached the screen.
    void SetFilterCaptionColor() override { ++PagesShown; }

    TCollectionFilterState State;
    QString Panel0;
    QString Panel1;
    QString ItemsCount;
    bool ItemsCountVisible = false;
    TPageWindow Window;
    int Selected = 0;
    int Begun = 0;
    int Ended = 0;
    bool FilteredByResult = true;
    QStringList Debug;
    int PagesShown = 0;
};

class CollectionLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy();
        TGenerateCollectionOptions options;
        options.Count = RecordCount;
        options.PictureShare = 0.1;
        GenerateCollection(FVelora.DM().ADConnection1, options);
        // Statistics are written after generating, so the stored total agrees with the 2,500 rows
        // unless a test overwrites it.
        FVelora.DM().SetDataSetStatistics();
        tabCollectionList.setObjectName(QStringLiteral("tabCollectionList"));
        tabTemp.setObjectName(QStringLiteral("tabTemp"));
        // Each test starts sorted by NAME ascending unless it sets its own order.
        FHost.State.SortFields = { QStringLiteral("NAME") };
        FHost.State.SortAscFields = { QStringLiteral("NAME") };
        FLoader.reset(new TCollectionLoader(&FVelora.DM(), &tabCollectionList, &tabTemp, &FHost));
    }
    // The loader is dropped first, as it holds pointers to the data module, both data sets and the
    // host.
    void TearDown() override { FLoader.reset(); }

    TFbConnection& Connection() { return *FVelora.DM().ADConnection1; }
    // IDs of the page in its row order.
    QList<int> PageIds()
    {
        QList<int> ids;
        const int id = tabCollectionList.FieldByName(QStringLiteral("ID"))->Index();
        for (int row = 0; row < tabCollectionList.RecordCount(); ++row)
            ids << tabCollectionList.RowValue(row, id).toInt();
        return ids;
    }
    // What every finished load must leave: no load marked in progress, balanced begin and end
    // calls, and both data sets with controls enabled.
    void ExpectEverythingRestored()
    {
        EXPECT_FALSE(FLoader->FInProgress);
        EXPECT_EQ(FHost.Begun, FHost.Ended);
        EXPECT_FALSE(tabCollectionList.ControlsDisabled());
        EXPECT_FALSE(tabTemp.ControlsDisabled());
    }

    static constexpr int RecordCount = 2500;
    TTestVelora FVelora;
    TDataSet tabCollectionList;
    TDataSet tabTemp;
    TTestHost FHost;
    std::unique_ptr<TCollectionLoader> FLoader;
};

} // namespace

// Names repeat among generated records, so only the record ID keeps pages apart.
TEST_F(CollectionLoaderTest, PagesMeetEveryRecordExactlyOnce)
{
    // With NAME sorting, the first page holds 1000 of the 2500 records.
    FLoader->SetDataSetMain(true, -1);
    EXPECT_EQ(FLoader->FRecCount, RecordCount);
    EXPECT_EQ(FHost.Panel0, QStringLiteral("Showing 1000 of 2500 Records"));
    EXPECT_EQ(FHost.ItemsCount, QStringLiteral("of 2500"));

    QList<int> seen = PageIds();
    // Next only starts the paging timer; calling its handler directly loads without waiting,
    // giving windows 1000–2000 and 2000–3000, the last with 500 rows.
    for (int page = 1; page < 3; ++page) {
        FLoader->btnItemsNextClick();
        ASSERT_TRUE(FLoader->tmrPaging->isActive());
        FLoader->tmrPagingTimer();
        seen << PageIds();
    }
    EXPECT_EQ(FLoader->PageWindow(), (TPageWindow { 2000, 3000 }));
    EXPECT_EQ(FHost.Window, (TPageWindow { 2000, 3000 }));
    EXPECT_EQ(tabCollectionList.RecordCount(), 500);
    EXPECT_EQ(FHost.Panel0, QStringLiteral("Showing 500 of 2500 Records"));

    // Sorted IDs of the three pages equal to every table ID prove that no record was skipped or
    // repeated across pages.
    std::sort(seen.begin(), seen.end());
    const QList<int> all = [this] {
        QList<int> ids;
        for (const QVector<QVariant>& row :
            Connection().Select(QStringLiteral("SELECT ID FROM STM_COLLECTION ORDER BY ID")).Rows)
            ids << row.at(0).toInt();
        return ids;
    }();
    EXPECT_EQ(seen, all);

    // Next on the last page neither moves nor reloads.
    FLoader->btnItemsNextClick();
    EXPECT_FALSE(FLoader->tmrPaging->isActive());
    ExpectEverythingRestored();
}

TEST_F(CollectionLoaderTest, PageIsSortedLocallyAsTheEngineSortedIt)
{
    FHost.State.SortFields = { QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME") };
    FHost.State.SortDescFields = { QStringLiteral("ISSUED_YEAR") };
    FLoader->SetDataSetMain(true, -1);
    QList<int> engineOrder;
    for (const QVector<QVariant>& row : Connection()
                                            .Select(QStringLiteral("SELECT FIRST 1000 ID FROM STM_COLLECTION COL")
                                                + FLoader->MainOrderBy() + QStringLiteral(",COL.ID"))
                                            .Rows)
        engineOrder << row.at(0).toInt();
    // The page's order must equal the engine's for the same ORDER BY with COL.ID added as the
    // tiebreak.
    EXPECT_EQ(PageIds(), engineOrder);
    // A set index name shows the page was sorted locally, not left in arrival order.
    EXPECT_FALSE(tabCollectionList.IndexName().isEmpty());
}

// The last page is read from the end (the engine skips the fewer records) and shows the
// records, in the order, that reading forwards gives.
TEST_F(CollectionLoaderTest, TheLastPageIsReadFromTheEndAsItReadsForwards)
{
    // Four orders: ascending, descending, a mixed pair and none. Each is loaded at window
    // 2000–3000 of the 2,500 records.
    const struct
    {
        QStringList Fields;
        QStringList Desc;
    } orders[] = {
        { { "NAME" }, {} },
        { { "NAME" }, { "NAME" } },
        { { "ISSUED_YEAR", "NAME" }, { "ISSUED_YEAR" } },
        { {}, {} },
    };
    for (const auto& order : orders) {
        FHost.State.SortFields = order.Fields;
        FHost.State.SortAscFields.clear();
        FHost.State.SortDescFields = order.Desc;
        FLoader->SetPageWindow({ 2000, 3000 });
        FLoader->SetDataSetMain(true, -1);
        const QString pageOrderBy = BuildPageOrderBy(FLoader->MainOrderBy(), order.Fields, order.Desc);
        SCOPED_TRACE(pageOrderBy.toStdString());
        // Read from the end, the engine skips 0 and takes the last 500 records; reading forwards
        // would skip 2000.
        EXPECT_TRUE(FLoader->MainSQL().contains(QStringLiteral("SELECT FIRST 500 SKIP 0 ")));
        QList<int> forwards;
        for (const QVector<QVariant>& row :
            Connection()
                .Select(QStringLiteral("SELECT FIRST 500 SKIP 2000 ID FROM STM_COLLECTION COL") + pageOrderBy)
                .Rows)
            forwards << row.at(0).toInt();
        // The page must hold the IDs, in the order, that the forward query with BuildPageOrderBy
        // returns.
        EXPECT_EQ(PageIds(), forwards);
    }
    ExpectEverythingRestored();
}

TEST_F(CollectionLoaderTest, NothingFilteringTakesTheStoredTotal)
{
    // A stored total that differs from the rows shows which count was taken.
    Connection().Execute(QStringLiteral("UPDATE STM_STATISTICS SET REC_COUNT = 4321 WHERE ID = 1"));
    FLoader->SetDataSetMain(true, -1);
    // With nothing filtering, the loader takes 4321 from the statistics table rather than counting
    // rows.
    EXPECT_EQ(FLoader->FRecCount, 4321);

    // A year range is a panel filter, so its total is counted only after the page.
    FHost.State.YearFrom = QStringLiteral("1900");
    FHost.State.YearTo = QStringLiteral("1999");
    FLoader->SetDataSetMain(true, -1);
    // A range typed into the filter panel is counted after its first page shows.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FLoader->Counting(); }, 30000));
    EXPECT_EQ(FLoader->FRecCount,
        Connection()
            .SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE ISSUED_YEAR BETWEEN 1900 AND 1999"))
            .toInt());
    // FRecCountView is the number the page shows, at most 1000.
    EXPECT_EQ(FLoader->FRecCountView, std::min<qint64>(1000, FLoader->FRecCount));
}

// Checked countries are counted by the page's own filter: the count is the records the
// page then holds.
TEST_F(CollectionLoaderTest, CountOfCheckedCountriesMatchesThePage)
{
    // Two countries with their record counts; their sum is what both the total and the page must
    // reach.
    const TFbResult countries = Connection().Select(
        QStringLiteral("SELECT FIRST 2 COU_ID, COUNT(*) FROM STM_COLLECTION WHERE COU_ID IS NOT NULL GROUP BY COU_ID"));
    ASSERT_EQ(countries.Rows.size(), 2);
    FHost.State.ViewByIndex = vbCountry;
    qint64 expected = 0;
    for (const QVector<QVariant>& row : countries.Rows) {
        // Each check is a value row carrying the country ID, as the view-by list would give it.
        FHost.State.ViewByChecks << TViewByCheck { ViewBySortValue, row.at(0).toString(), 0 };
        expected += row.at(1).toLongLong();
    }
    ASSERT_GT(expected, 0);

    FLoader->SetDataSetMain(true, -1);
    EXPECT_EQ(FLoader->FRecCount, expected);
    EXPECT_EQ(tabCollectionList.RecordCount(), std::min<qint64>(expected, 1000));
    EXPECT_EQ(FHost.ItemsCount, QStringLiteral("of %1").arg(expected));
}

TEST_F(CollectionLoaderTest, CountAtTheWindowStartGoesBackToTheFirstPage)
{
    // The window starts on the second page.
    FLoader->SetPageWindow({ 1000, 2000 });
    const int firstId = Connection().SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_COLLECTION")).toInt();
    FHost.State.FilterBuilderEnabled = true;
    // The filter keeps IDs below the smallest plus 1000, and the test expects a total of exactly
    // 1000. Window start 1000 then holds nothing, so the loader goes back to 0–1000, and the
    // status shows 'Showing 1000 Records' without an 'of' part.
    FHost.State.FilterBuilderText = QStringLiteral("COL.ID < %1").arg(firstId + 1000);
    FLoader->SetDataSetMain(true, -1);
    EXPECT_EQ(FLoader->FRecCount, 1000);
    EXPECT_EQ(FLoader->PageWindow(), (TPageWindow { 0, 1000 }));
    EXPECT_EQ(tabCollectionList.RecordCount(), 1000);
    EXPECT_EQ(FHost.Panel0, QStringLiteral("Showing 1000 Records"));
}

TEST_F(CollectionLoaderTest, WindowTypedBackwardsIsRepaired)
{
    // Start after end is swapped without a message, giving 1000–2000 and a full page.
    FLoader->SetPageWindow({ 2000, 1000 });
    FLoader->SetDataSetMain(true, -1);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(FLoader->PageWindow(), (TPageWindow { 1000, 2000 }));
    EXPECT_EQ(tabCollectionList.RecordCount(), 1000);
}

// A failed count or page shows the engine's message, leaves an empty page with zero
// counts, restores everything, and the next load works again.
TEST_F(CollectionLoaderTest, FailedLoadShowsTheEngineErrorAndLeavesAnEmptyPage)
{
    // Each case breaks one stage: an unknown column in the filter text fails the count, and an
    // unknown sort column fails the page.
    struct TCase
    {
        const char* Name;
        std::function<void(TCollectionFilterState&)> Break;
    };
    const TCase cases[] = {
        { "count fails",
            [](TCollectionFilterState& S) {
                S.FilterBuilderEnabled = true;
                S.FilterBuilderText = QStringLiteral("COL.NO_SUCH_COLUMN = 1");
            } },
        { "page fails", [](TCollectionFilterState& S) { S.SortFields = { QStringLiteral("NO_SUCH_COLUMN") }; } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TestMessages::Reset();
        // The state is reset and loaded once successfully, so each case starts from an active
        // page.
        FHost.State = TCollectionFilterState();
        FLoader->SetDataSetMain(true, -1);
        ASSERT_TRUE(tabCollectionList.Active());

        c.Break(FHost.State);
        FLoader->SetDataSetMain(true, -1);
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
        EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("NO_SUCH_COLUMN")));
        // After a failure the page is closed, both counts are 0, the caption reads 'of 0' and the
        // status text is empty.
        EXPECT_FALSE(tabCollectionList.Active());
        EXPECT_EQ(FLoader->FRecCount, 0);
        EXPECT_EQ(FLoader->FRecCountView, 0);
        EXPECT_EQ(FHost.ItemsCount, QStringLiteral("of 0"));
        EXPECT_TRUE(FHost.Panel0.isEmpty());
        ExpectEverythingRestored();
    }
    // A valid load after both failures fills a full page again.
    FHost.State = TCollectionFilterState();
    FLoader->SetDataSetMain(true, -1);
    EXPECT_EQ(tabCollectionList.RecordCount(), 1000);
}

TEST_F(CollectionLoaderTest, PagingRequestDuringALoadWaitsForIt)
{
    FLoader->SetDataSetMain(true, -1);
    const QList<int> first = PageIds();
    FLoader->btnItemsNextClick();
    // FInProgress is set by hand around the timer, so the paging request meets a load that is
    // still running.
    FLoader->FInProgress = true;
    FLoader->tmrPagingTimer();
    FLoader->FInProgress = false;
    // The request neither loads now nor keeps the timer running, and the page is untouched.
    EXPECT_FALSE(FLoader->tmrPaging->isActive());
    EXPECT_EQ(PageIds(), first);
    // Queued, not lost: it goes with the next load.
    EXPECT_TRUE(FLoader->LoadPending());
    // The next load carries the queued move to 1000–2000, even though it asks for no recount.
    FLoader->SetDataSetMain(false, -1);
    EXPECT_FALSE(FLoader->LoadPending());
    EXPECT_EQ(FLoader->PageWindow(), (TPageWindow { 1000, 2000 }));
    EXPECT_NE(PageIds(), first);
}

// A request that arrives while a load waits for the engine (here: for a lock another
// thread holds) runs after it; the stale load shows nothing, so page, counts and the
// filter handed to the exports all belong to the newer request.
TEST_F(CollectionLoaderTest, ARequestDuringALoadReplacesItsResult)
{
    // PagesShown is 1 after the first load, so later values count exactly the loads that reached
    // the screen.
    FLoader->SetDataSetMain(true, -1);
    ASSERT_EQ(FHost.PagesShown, 1);
    const int firstId = Connection().SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_COLLECTION")).toInt();
    const QString older = QStringLiteral("COL.ID < %1").arg(firstId + 300);
    const QString newer = QStringLiteral("COL.ID < %1").arg(firstId + 40);
    FHost.State.FilterBuilderEnabled = true;
    FHost.State.FilterBuilderText = older;

    bool askedDuringTheLoad = false;
    bool queued = false;
    {
        // While the holder keeps the connection, the load started below waits for the engine, and
        // the timer fires during that wait.
        TConnectionHolder holder(&Connection());
        QTimer newerRequest;
        newerRequest.setSingleShot(true);
        newerRequest.setInterval(50);
        QObject::connect(&newerRequest, &QTimer::timeout, [&] {
            askedDuringTheLoad = FLoader->FInProgress > 0;
            FHost.State.FilterBuilderText = newer;
            FLoader->SetDataSetMain(true, -1);
            // The newer request is only queued during the older load; releasing the holder lets
            // the older load finish and the queued one run.
            queued = FLoader->LoadPending();
            holder.Release();
        });
        newerRequest.start();
        FLoader->SetDataSetMain(true, -1);
    }
    EXPECT_TRUE(askedDuringTheLoad);
    EXPECT_TRUE(queued);
    EXPECT_FALSE(FLoader->LoadPending());
    EXPECT_EQ(FHost.PagesShown, 2); // the older load's rows never showed
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FLoader->Counting(); }, 30000));
    // The newer filter leaves 40 records, counted once the count finishes.
    EXPECT_EQ(FLoader->FRecCount, 40);
    EXPECT_EQ(tabCollectionList.RecordCount(), 40);
    EXPECT_TRUE(FLoader->MainFilter().contains(newer)) << FLoader->MainFilter().toStdString();
    EXPECT_EQ(FHost.Panel0, QStringLiteral("Showing 40 Records"));
    ExpectEverythingRestored();
}

// Requests merged while a load runs: the newer one wins, but nothing the older one still
// needs is lost.
TEST(LoadRequestMerge, KeepsTheWorkOfBoth)
{
    using R = TLoadRequest;
    // PageOnly takes the recount flag and a known count, with -1 for none.
    const R keep = R::PageOnly(false, -1);
    const R known7 = R::PageOnly(false, 7);
    const R known9 = R::PageOnly(false, 9);
    const R recount = R::PageOnly(true, -1);
    R viewBy;
    viewBy.ViewBy = true;
    viewBy.RecountIfChecksLost = true;
    R otherField = recount;
    otherField.ViewBy = true;
    otherField.ViewByLocate = false;
    R paging = keep;
    paging.GoFirst = true;

    struct TCase
    {
        const char* Name;
        R Older;
        R Newer;
        R::TPage Page;
        qint64 Known;
        bool ViewBy;
        bool Locate;
        bool RecountIfLost;
        bool GoFirst;
    };
    // Rules shown by the cases: a newer known count replaces an older one. A paging request keeps
    // the older known count and adds GoFirst. A recount on either side wins and drops the known
    // count. A view-by rebuild survives a later paging request with its flags. A newer view-by of
    // another field turns locating off.
    const TCase cases[] = {
        { "newer known count wins", known7, known9, R::lpKnownCount, 9, false, true, false, false },
        { "paging keeps an older known count", known7, paging, R::lpKnownCount, 7, false, true, false, true },
        { "a recount is never lost", recount, known9, R::lpRecount, -1, false, true, false, false },
        { "a recount replaces a known count", known7, recount, R::lpRecount, -1, false, true, false, false },
        { "a list rebuild is never lost", viewBy, paging, R::lpKeepCount, -1, true, true, true, true },
        { "checks of another field are not looked for", viewBy, otherField, R::lpRecount, -1, true, false, true,
            false },
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.Name);
        const R merged = MergeLoadRequests(each.Older, each.Newer);
        EXPECT_EQ(merged.Page, each.Page);
        EXPECT_EQ(merged.KnownCount, each.Known);
        EXPECT_EQ(merged.ViewBy, each.ViewBy);
        EXPECT_EQ(merged.ViewByLocate, each.Locate);
        EXPECT_EQ(merged.RecountIfChecksLost, each.RecountIfLost);
        EXPECT_EQ(merged.GoFirst, each.GoFirst);
    }
}

TEST_F(CollectionLoaderTest, InsertedRecordCountsOnceButNotDuringABulkImport)
{
    FLoader->SetDataSetMain(true, -1);
    // With FMultiInsert off the total grows by one on apply; with it on, as in a bulk import, the
    // total stays.
    for (bool multiInsert : { false, true }) {
        SCOPED_TRACE(multiInsert);
        FLoader->FMultiInsert = multiInsert;
        const qint64 before = FLoader->FRecCount;
        tabCollectionList.Append();
        tabCollectionList.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Added"));
        tabCollectionList.Post();
        // The state the insert would leave; the apply is expected to reset it to dsInactive.
        FLoader->FDataSetState = dsInsert;
        QStringList errors;
        ASSERT_TRUE(ApplyUpdatesAndCommit(Connection(), { &tabCollectionList }, errors).Ok);
        EXPECT_EQ(FLoader->FRecCount, before + (multiInsert ? 0 : 1));
        EXPECT_EQ(FLoader->FDataSetState, dsInactive);
        // The full page keeps its size: the added record joins it, its last other record
        // goes on to the next page.
        if (!multiInsert) {
            EXPECT_EQ(tabCollectionList.RecordCount(), 1000);
            EXPECT_TRUE(tabCollectionList.Locate(QStringLiteral("NAME"), QStringLiteral("Added")));
        }
    }
    // Two records were added but the total is 2501, because only the single insert counted.
    EXPECT_EQ(FHost.Panel0, QStringLiteral("Showing 1000 of 2501 Records"));
}

TEST_F(CollectionLoaderTest, NoConnectionTouchesNothing)
{
    // With the connection closed the load does nothing: no page, no BeginPageLoad and no message.
    FVelora.DM().ADConnection1->Close();
    FLoader->SetDataSetMain(true, -1);
    EXPECT_FALSE(tabCollectionList.Active());
    EXPECT_EQ(FHost.Begun, 0);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionLoaderTest, ViewByListWithoutItsChecksReloadsThePage)
{
    // While the list keeps its checks the page is not loaded; without them it is reloaded.
    FHost.FilteredByResult = true;
    FLoader->RefrestDataSetFilteredBy(true);
    EXPECT_FALSE(tabCollectionList.Active());
    FHost.FilteredByResult = false;
    FLoader->RefrestDataSetFilteredBy(true);
    EXPECT_TRUE(tabCollectionList.Active());
}

TEST_F(CollectionLoaderTest, DebuggedRunWritesTheTimes)
{
    FVelora.Settings().IsDebugged = true;
    FLoader->SetDataSetMain(true, -1);
    // A debugged load writes four lines. The first is not checked; the next three carry the count,
    // page and whole-load times.
    ASSERT_EQ(FHost.Debug.size(), 4);
    EXPECT_TRUE(FHost.Debug.at(1).startsWith(QStringLiteral("Record Count: ")));
    EXPECT_TRUE(FHost.Debug.at(2).startsWith(QStringLiteral("Main DataSet: ")));
    EXPECT_TRUE(FHost.Debug.at(3).startsWith(QStringLiteral("SetDataSetMain: ")));
}

// What the filter panel asks is counted after its first page shows (the engine finds the
// page by walking the sort's index, the count must visit every match); the navigation
// lists' own filters are counted before, and every count ends as the records filtered.
TEST_F(CollectionLoaderTest, ThePanelsFiltersAreCountedAfterTheirPage)
{
    // Later says whether the total is counted after the page. It is true for the search box, a
    // quick-filter row and the year range, and false for a status ticked in the tree.
    const struct
    {
        const char* Name;
        std::function<void(TCollectionFilterState&)> Set;
        bool Later;
    } cases[] = {
        { "search box", [](TCollectionFilterState& S) { S.SearchText = QStringLiteral("an"); }, true },
        { "name typed in a quick-filter row",
            [](TCollectionFilterState& S) {
                TQuickFilterRow& row = S.QuickFilter[1];
                row.ParameterName = QStringLiteral("Name");
                row.IsParameter = true;
                row.ParameterFieldName = QStringLiteral("COL.NAME");
                row.TextVisible = true;
                row.Text = QStringLiteral("P");
            },
            true },
        { "year range",
            [](TCollectionFilterState& S) {
                S.YearFrom = QStringLiteral("1900");
                S.YearTo = QStringLiteral("1950");
            },
            true },
        { "status ticked in the tree", [](TCollectionFilterState& S) { S.CheckedStatusIds = { 2 }; }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FHost.State = TCollectionFilterState();
        FHost.State.SortFields = { QStringLiteral("NAME") };
        FHost.State.SortAscFields = { QStringLiteral("NAME") };
        c.Set(FHost.State);
        // Each case goes back to the first window.
        FLoader->SetPageWindow({ 0, 1000 });
        FLoader->SetDataSetMain(true, -1);
        EXPECT_EQ(FLoader->Counting(), c.Later);
        // The expected total is counted from the loader's own filter, so the check needs no second
        // copy of the WHERE clause.
        const qint64 expected = TCountsTestCollection::CountOf(Connection(), FLoader->MainFilter());
        ASSERT_GT(expected, 0) << "a case that filters nothing in";
        EXPECT_EQ(tabCollectionList.RecordCount(), std::min<qint64>(expected, 1000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FLoader->Counting(); }, 30000));
        EXPECT_EQ(FLoader->FRecCount, expected);
        EXPECT_EQ(FHost.ItemsCount, QStringLiteral("of %1").arg(expected));
    }
    ExpectEverythingRestored();
}

// A search's count follows its page from a worker. Records written while it counted are
// in the total it shows: the count runs again rather than show what it found before.
TEST_F(CollectionLoaderTest, ACountOvertakenByAWriteIsCountedAgain)
{
    // A search is counted after its page, on a worker thread.
    FHost.State.SearchText = QStringLiteral("a");
    FLoader->SetDataSetMain(true, -1);
    ASSERT_TRUE(FLoader->Counting());
    const QString where = FLoader->MainFilter();
    // The count has been found and waits to be shown; then three matching records come.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    for (int i = 0; i < 3; ++i)
        Connection().Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES ('aaa')"));

    // The shown total includes the three new 'aaa' rows, because the overtaken count ran again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FLoader->Counting(); }, 30000));
    const qint64 expected = TCountsTestCollection::CountOf(Connection(), where);
    EXPECT_EQ(FLoader->FRecCount, expected);
    EXPECT_EQ(FHost.ItemsCount, QStringLiteral("of %1").arg(expected));
    // The same search again takes the kept count, which is the new one too.
    FLoader->SetDataSetMain(true, -1);
    // No count runs this time; the kept total is used as it stands.
    EXPECT_FALSE(FLoader->Counting());
    EXPECT_EQ(FLoader->FRecCount, expected);
}
