#include "CollectionWindowFixture.h"
#include "ConnectionHolder.h"
#include "ModelTester.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesBusyScope.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The Collection window on the sample collection (53 records) of a real database file:
// the first load, the reload rule of activation, paging and the view switch.

namespace {

constexpr qint64 SampleCount = 53;

class CollectionWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        FPath = FVelora.OpenCopy(TTestDatabase::tdSample);
        FWindow = std::make_unique<TfrmVeloraCollection>();
    }

    void TearDown() override { FWindow.reset(); }

    // What the deferred first show does, at once.
    void FirstLoad() { FWindow->tmrFormShowTimer(); }

    qint64 RecCount() const { return FWindow->Loader()->FRecCount; }
    int PageRows() const { return FWindow->tabCollectionList->RecordCount(); }

    // The row of the view-by list whose text starts with APrefix ("Germany  ("), or -1.
    int ViewByRow(const QString& APrefix) const { return RowStartingWith(FWindow->dsViewByChecks, APrefix); }
    // The records of one country name, as the database counts them.
    static qint64 RecordsOfCountry(const QString& AName)
    {
        return DMVelora->ADConnection1
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE COU_NAME = ?"), { AName })
            .toLongLong();
    }

    // Removes one record behind the window's back, so that only a reload can see it.
    void DeleteOneRecord()
    {
        TFbConnection* connection = DMVelora->ADConnection1;
        const QVariant id = connection->SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION"));
        connection->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID = ?"), { id });
        connection->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { id });
        connection->Execute(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = ?"), { id });
    }

    TTestVelora FVelora;
    TStatusBarHost FHost;
    QString FPath;
    std::unique_ptr<TfrmVeloraCollection> FWindow;
};

TEST_F(CollectionWindow, FirstLoadFillsThePageAndTheStatusBar)
{
    // Nothing loads before the first show has run, whatever activates the window.
    FWindow->FormActivate(true);
    EXPECT_FALSE(FWindow->tabCollectionList->Active());
    EXPECT_FALSE(FWindow->FormShown());

    const auto pageTester = WatchModel(FWindow->dsCollectionList);
    const auto viewByTester = WatchModel(FWindow->dsFilteredBy);
    const auto viewByChecksTester = WatchModel(FWindow->dsViewByChecks);
    const auto statusTester = WatchModel(FWindow->FStatusTree->Model());
    FirstLoad();
    EXPECT_TRUE(FWindow->FormShown());
    ASSERT_TRUE(FWindow->tabCollectionList->Active());
    EXPECT_EQ(PageRows(), SampleCount);
    EXPECT_EQ(FWindow->dsCollectionList->rowCount(), SampleCount);
    EXPECT_EQ(RecCount(), SampleCount);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 53 Records"));
    EXPECT_EQ(FWindow->labItemsCount->text(), QStringLiteral("of 53"));
    EXPECT_FALSE(FWindow->labItemsCount->isHidden());
    // The navigation panel shows the lists the page was filtered by.
    EXPECT_TRUE(FWindow->FViewByList->tabFilteredBy->Active());
    EXPECT_GT(FWindow->dsFilteredBy->rowCount(), 2);
    EXPECT_GT(FWindow->FStatusTree->Model()->rowCount(), 0);
}

TEST_F(CollectionWindow, TheFirstShowLoadsOnceItsOwnEventsAreDone)
{
    FWindow->show();
    // The show itself returns at once; the load follows from the event loop.
    EXPECT_FALSE(FWindow->tabCollectionList->Active());
    EXPECT_TRUE(FWindow->tmrFormShow->isActive());
    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->FormShown(); }, 30000));
    EXPECT_EQ(PageRows(), SampleCount);
    // Hiding and showing again (another group and back) is no new first show.
    FWindow->hide();
    FWindow->show();
    EXPECT_FALSE(FWindow->tmrFormShow->isActive());
}

TEST_F(CollectionWindow, ALoadInsideTheMainWindowGivesEveryControlBack)
{
    // As in the program: the window sits on a page inside the main window, whose
    // controls the busy box disables first.
    QWidget main;
    auto* page = new QWidget(&main);
    page->setObjectName(QStringLiteral("panClient"));
    FWindow->setParent(page);
    FHost.FMainWidget = &main;
    FirstLoad();
    ASSERT_EQ(PageRows(), SampleCount);
    EXPECT_TRUE(page->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*> {
             FWindow->btnItemsNext, FWindow->dbgList, FWindow->dbeFilterString, FWindow->panRightDetail })
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    FWindow->setParent(nullptr);
}

TEST_F(CollectionWindow, ActivationReloadsOnlyWhenItsRuleSaysSo)
{
    FirstLoad();
    ASSERT_EQ(RecCount(), SampleCount);

    // Nothing changed for the window: no reload, but the counts are written again.
    DeleteOneRecord();
    FHost.Panels[0].clear();
    FWindow->FormActivate(false);
    EXPECT_EQ(RecCount(), SampleCount);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 53 Records"));

    // Forced.
    FWindow->FormActivate(true);
    EXPECT_EQ(RecCount(), SampleCount - 1);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 52 Records"));

    // The page was closed while the connection stayed open.
    DeleteOneRecord();
    FWindow->tabCollectionList->Close();
    FWindow->FormActivate(false);
    ASSERT_TRUE(FWindow->tabCollectionList->Active());
    EXPECT_EQ(RecCount(), SampleCount - 2);

    // Another database was opened.
    FVelora.OpenCopy(TTestDatabase::tdEmpty, QStringLiteral("Other.fdb"));
    FWindow->FormActivate(false);
    EXPECT_EQ(RecCount(), 0);
    EXPECT_EQ(PageRows(), 0);
    EXPECT_EQ(FWindow->Loader()->FDatabaseName, DMVelora->FDatabaseName);
}

TEST_F(CollectionWindow, CheckingACountryInTheViewByListShowsItsRecords)
{
    FirstLoad();
    const auto tester = WatchModel(FWindow->dsViewByChecks);
    QAbstractItemModel* list = FWindow->dsViewByChecks;
    const int germany = ViewByRow(QStringLiteral("Germany  ("));
    ASSERT_GE(germany, 0);
    const qint64 expected = RecordsOfCountry(QStringLiteral("Germany"));
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, SampleCount);
    EXPECT_EQ(list->index(germany, 0).data().toString(), QStringLiteral("Germany  (%1)").arg(expected));

    ASSERT_TRUE(list->setData(list->index(germany, 0), Qt::Checked, Qt::CheckStateRole));
    // The list waits for further clicks before it asks for the page.
    EXPECT_TRUE(QTest::qWaitFor([this] { return PageRows() != SampleCount; }, 30000));
    EXPECT_EQ(PageRows(), expected);
    EXPECT_EQ(RecCount(), expected);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing %1 Records").arg(expected));
    // "all" gave way to the checked country.
    EXPECT_EQ(list->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->index(row, 0).data().toString().startsWith(QStringLiteral("Germany  ("))) {
            EXPECT_EQ(list->index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        }
}

// A large collection (the stored total says so) shows its page without waiting for the
// counts of the view-by list and the status tree, which fill in when they are ready; a
// country ticked then filters as before, and a list that loses its checked value when
// its counts come reloads the page without it.
TEST_F(CollectionWindow, ALargeCollectionShowsThePageBeforeItsListCounts)
{
    DMVelora->ADConnection1->Execute(QStringLiteral("UPDATE STM_STATISTICS SET REC_COUNT = 50000 WHERE ID = 1"));
    DMVelora->SetDataSetStatistics();
    ASSERT_TRUE(FWindow->ListCountsLater());
    FirstLoad();
    EXPECT_GT(PageRows(), 0) << "the page is there when the load returns";
    QAbstractItemModel* list = FWindow->dsViewByChecks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ViewByRow(QStringLiteral("Germany  (")) >= 0; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->FStatusTree->CountsPending(); }, 30000));
    EXPECT_GT(FWindow->FStatusTree->Model()->rowCount(), 1);

    const qint64 germans = RecordsOfCountry(QStringLiteral("Germany"));
    ASSERT_TRUE(
        list->setData(list->index(ViewByRow(QStringLiteral("Germany  (")), 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PageRows() == germans; }, 30000));

    // The German records go behind the window's back; the next rebuild of the list keeps
    // no check, and the page follows with every record.
    DMVelora->ADConnection1->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = NULL, COU_NAME = NULL "
                                                    "WHERE COU_NAME = 'Germany'"));
    TLoadRequest request;
    request.ViewBy = true;
    FWindow->Loader()->Load(request);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PageRows() > germans && !FWindow->FViewByList->CountsPending(); }, 30000));
    EXPECT_EQ(ViewByRow(QStringLiteral("Germany  (")), -1);
    EXPECT_FALSE(FWindow->FViewByList->SelectionActive());
}

// Next clicked, then a country checked, while the page query is slow (a held lock stands
// in for it): the view-by list's timer fires while the page load waits. Its reload runs
// after that load, and the page, the counts, the status bar and the filter the exports
// read all belong to it.
TEST_F(CollectionWindow, ACheckDuringAPageLoadGivesOnePageThatAgreesWithItsFilter)
{
    Settings->PageSize = 20;
    FWindow->dbeParItemsTo->setValue(20);
    FirstLoad();
    ASSERT_EQ(PageRows(), 20);
    QAbstractItemModel* list = FWindow->dsViewByChecks;
    const int germany = ViewByRow(QStringLiteral("Germany  ("));
    ASSERT_GE(germany, 0);
    const qint64 expected = RecordsOfCountry(QStringLiteral("Germany"));
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, 20);

    int reloadsAsked = 0;
    bool askedDuringALoad = false;
    QObject::connect(FWindow->FViewByList, &TViewByList::ReloadRequested, FWindow.get(), [&] {
        ++reloadsAsked;
        askedDuringALoad = FWindow->Loader()->FInProgress > 0;
    });
    {
        TConnectionHolder slowQuery(DMVelora->ADConnection1);
        FWindow->btnItemsNext->click();
        ASSERT_TRUE(list->setData(list->index(germany, 0), Qt::Checked, Qt::CheckStateRole));
        // Runs inside whichever wait is going on once both timers have fired.
        QTimer release;
        release.setInterval(20);
        QObject::connect(&release, &QTimer::timeout, [&] {
            if (!FWindow->Loader()->tmrPaging->isActive() && !FWindow->FViewByList->tmrViewByList->isActive())
                slowQuery.Release();
        });
        release.start();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !slowQuery.Held() && !FWindow->Loader()->FInProgress && !FWindow->Loader()->LoadPending(); },
            60000));
    }
    EXPECT_EQ(reloadsAsked, 1);
    EXPECT_TRUE(askedDuringALoad);
    EXPECT_EQ(PageRows(), expected);
    EXPECT_EQ(RecCount(), expected);
    EXPECT_EQ(FWindow->Loader()->FRecCountView, expected);
    TField* country = FWindow->tabCollectionList->FieldByName(QStringLiteral("COU_NAME"));
    for (int row = 0; row < PageRows(); ++row)
        EXPECT_EQ(FWindow->tabCollectionList->RowValue(row, country->Index()).toString(), QStringLiteral("Germany"));
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing %1 Records").arg(expected));
    EXPECT_EQ(FWindow->labItemsCount->text(), QStringLiteral("of %1").arg(expected));
    EXPECT_EQ(FWindow->dbeParItemsFrom->value(), 0);
    EXPECT_EQ(FWindow->dbeParItemsTo->value(), 20);
    // The filter the exports and reports take selects the records on the screen.
    const QString filter = FWindow->Loader()->MainFilter();
    ASSERT_FALSE(filter.trimmed().isEmpty());
    EXPECT_EQ(DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL ") + filter)
                  .toLongLong(),
        expected);
}

namespace {
// Counts the paint events a widget receives.
class TPaintCounter : public QObject
{
public:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(AWatched, AEvent);
    }
    int Paints = 0;
};

TfrmVeloraDlgLoading* RunningLoadingBox()
{
    TBusyScope* busy = TBusyScope::Current();
    return busy ? busy->Dialog() : nullptr;
}
} // namespace

TEST_F(CollectionWindow, TheLoadingBoxPaintsAndTurnsWhileAWorkerHoldsTheDatabase)
{
    Settings->PageSize = 20;
    FWindow->dbeParItemsTo->setValue(20);
    FirstLoad();
    ASSERT_EQ(PageRows(), 20);

    TWorkerConnectionHolder slowStatement(DMVelora->ADConnection1);
    TPaintCounter paints;
    QPointer<TfrmVeloraDlgLoading> box;
    QSet<int> framesWhileHeld;
    int paintsWhileHeld = 0;
    // Runs inside the load's wait, as the main window's own checks do: asking whether a
    // database is open must not wait for the worker's statement.
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!box && (box = RunningLoadingBox()))
            box->installEventFilter(&paints);
        if (!box || !slowStatement.Held())
            return;
        FWindow->FormActivate(false);
        framesWhileHeld << box->ShownFrame();
        paintsWhileHeld = paints.Paints;
        if (framesWhileHeld.size() >= 4 && paintsWhileHeld >= 4)
            slowStatement.Release();
    });
    probe.start();
    FWindow->btnItemsNext->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !slowStatement.Held() && !FWindow->Loader()->FInProgress && !FWindow->Loader()->LoadPending(); },
        60000));
    probe.stop();
    EXPECT_GE(framesWhileHeld.size(), 4);
    EXPECT_GE(paintsWhileHeld, 4);
    EXPECT_EQ(PageRows(), 20);
}

TEST_F(CollectionWindow, StopEndsALoadThatWaitsForTheDatabase)
{
    Settings->PageSize = 20;
    FWindow->dbeParItemsTo->setValue(20);
    FirstLoad();
    ASSERT_EQ(PageRows(), 20);
    {
        TWorkerConnectionHolder slowStatement(DMVelora->ADConnection1);
        bool stopShown = false;
        QTimer clickStop;
        clickStop.setInterval(10);
        QObject::connect(&clickStop, &QTimer::timeout, [&] {
            TfrmVeloraDlgLoading* box = RunningLoadingBox();
            if (!box || !box->btnStop->isVisible() || !box->btnStop->isEnabled())
                return;
            stopShown = true;
            // A further request made during the load goes with it.
            FWindow->Loader()->SetDataSetMain(true, -1);
            QTest::mouseClick(box->btnStop, Qt::LeftButton);
        });
        clickStop.start();
        FWindow->Loader()->tmrPaging->setInterval(0);
        FWindow->btnItemsNext->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return stopShown && !FWindow->Loader()->FInProgress; }, 30000));
        clickStop.stop();
        // Ended while the statement still held the database: nobody waited for it.
        EXPECT_TRUE(slowStatement.Held());
        EXPECT_EQ(RunningLoadingBox(), nullptr);
        EXPECT_FALSE(FWindow->Loader()->LoadPending());
        EXPECT_FALSE(FWindow->Loader()->tmrPaging->isActive());
        for (QWidget* control : std::initializer_list<QWidget*> {
                 FWindow->btnItemsNext, FWindow->btnItemsPrior, FWindow->dbgList, FWindow->dbeFilterString })
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    // The dropped statement ends on its own; the next load works as ever.
    QThreadPool::globalInstance()->waitForDone();
    FWindow->Loader()->SetDataSetMain(true, -1);
    EXPECT_EQ(PageRows(), 20);
    EXPECT_EQ(RecCount(), SampleCount);
}

TEST_F(CollectionWindow, ASearchShowsItsPageBeforeItsCount)
{
    Settings->PageSize = 20;
    FWindow->dbeParItemsTo->setValue(20);
    FirstLoad();
    FWindow->dbeFilterString->setText(QStringLiteral("1"));
    FWindow->SetDataSetMain(true, -1);
    // The page is there, the count still to come.
    EXPECT_TRUE(FWindow->Loader()->Counting());
    EXPECT_EQ(RecCount(), -1);
    ASSERT_EQ(PageRows(), 20);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 20 of ... Records (counting)"));
    EXPECT_TRUE(FWindow->labItemsCount->isHidden());

    const qint64 expected = DMVelora->ADConnection1
                                ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL ")
                                    + FWindow->Loader()->MainFilter())
                                .toLongLong();
    ASSERT_GT(expected, 20);
    ASSERT_LT(expected, SampleCount);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->Loader()->Counting(); }, 30000));
    EXPECT_EQ(RecCount(), expected);
    EXPECT_EQ(FWindow->Loader()->FRecCountView, 20);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 20 of %1 Records").arg(expected));
    EXPECT_EQ(FWindow->labItemsCount->text(), QStringLiteral("of %1").arg(expected));
    EXPECT_FALSE(FWindow->labItemsCount->isHidden());

    // The same search again changes no data: its count is known at once.
    FWindow->SetDataSetMain(true, -1);
    EXPECT_FALSE(FWindow->Loader()->Counting());
    EXPECT_EQ(RecCount(), expected);

    // Another search drops the first one's count when it comes late.
    FWindow->dbeFilterString->setText(QStringLiteral("a"));
    FWindow->SetDataSetMain(true, -1);
    ASSERT_TRUE(FWindow->Loader()->Counting());
    FWindow->dbeFilterString->clear();
    FWindow->SetDataSetMain(true, -1);
    EXPECT_FALSE(FWindow->Loader()->Counting());
    // The dropped count has ended and its answer has been delivered, and ignored.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(RecCount(), SampleCount);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 20 of 53 Records"));
}

TEST_F(CollectionWindow, AHeaderClickReloadsThePageInTheNewOrder)
{
    Settings->PageSize = 20;
    FWindow->dbeParItemsTo->setValue(20);
    FirstLoad();
    FWindow->SetActiveView(cvDetail);
    TGridTableView* detail = FWindow->tvListDetails;
    auto years = [this] {
        QList<int> values;
        TField* year = FWindow->tabCollectionList->FieldByName(QStringLiteral("ISSUED_YEAR"));
        for (int row = 0; row < PageRows(); ++row)
            values.append(FWindow->tabCollectionList->RowValue(row, year->Index()).toInt());
        return values;
    };
    const QList<int> all = [this] {
        QList<int> values;
        const TFbResult result
            = DMVelora->ADConnection1->Select(QStringLiteral("SELECT ISSUED_YEAR FROM STM_COLLECTION"));
        for (const auto& row : result.Rows)
            values.append(row.at(0).toInt());
        std::sort(values.begin(), values.end());
        return values;
    }();

    detail->SortByColumn(detail->ColumnIndex(QStringLiteral("ISSUED_YEAR")), false);
    EXPECT_EQ(FWindow->FSortFields, QStringList { QStringLiteral("ISSUED_YEAR") });
    // The first page holds the oldest issues of the whole collection, not of the old page.
    EXPECT_EQ(years(), all.mid(0, 20));

    detail->SortByColumn(detail->ColumnIndex(QStringLiteral("ISSUED_YEAR")), false);
    EXPECT_EQ(FWindow->FSortDescFields, QStringList { QStringLiteral("ISSUED_YEAR") });
    QList<int> newest = all.mid(all.size() - 20);
    std::reverse(newest.begin(), newest.end());
    EXPECT_EQ(years(), newest);
    // The other table view shows the same order.
    EXPECT_EQ(FWindow->tvListDetailsPicture->SortDescFields(), FWindow->FSortDescFields);
}

TEST_F(CollectionWindow, ARecordAddedThroughThePageCountsOnce)
{
    FirstLoad();
    TDataSet* page = FWindow->tabCollectionList;
    page->Append();
    page->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("added stamp"));
    page->Post();
    QStringList errors;
    ASSERT_TRUE(ApplyUpdatesAndCommit(*DMVelora->ADConnection1, { page }, errors).Ok);
    EXPECT_EQ(RecCount(), SampleCount + 1);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 54 Records"));
    // The record got what every new record gets, and its name its capital.
    EXPECT_EQ(DMVelora->ADConnection1
                  ->SelectValue(QStringLiteral("SELECT NAME FROM STM_COLLECTION WHERE ID = ?"),
                      { page->FieldByName(QStringLiteral("ID"))->AsVariant() })
                  .toString(),
        QStringLiteral("Added stamp"));
    // Editing a record counts nothing.
    page->First();
    page->Edit();
    page->FieldByName(QStringLiteral("CUSTOM1"))->SetAsString(QStringLiteral("x"));
    page->Post();
    ASSERT_TRUE(ApplyUpdatesAndCommit(*DMVelora->ADConnection1, { page }, errors).Ok);
    EXPECT_EQ(RecCount(), SampleCount + 1);
}

TEST_F(CollectionWindow, AFailedLoadShowsTheErrorAndLeavesTheWindowUsable)
{
    FirstLoad();
    ASSERT_EQ(PageRows(), SampleCount);
    // A sort key the table lacks (a General.ini from another version) makes the engine
    // refuse the page.
    FWindow->FSortFields = { QStringLiteral("NO_SUCH_COLUMN") };
    TestMessages::Reset();
    FWindow->FormActivate(true);
    ASSERT_FALSE(TestMessages::Shown().isEmpty());
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("NO_SUCH_COLUMN")))
        << TestMessages::LastText().toStdString();
    EXPECT_FALSE(FWindow->tabCollectionList->Active());
    EXPECT_EQ(FWindow->Loader()->FRecCount, 0);
    EXPECT_TRUE(FHost.Panels[0].isEmpty()); // no page, no "Showing"
    EXPECT_FALSE(FWindow->Loader()->FInProgress);
    for (QWidget* control : std::initializer_list<QWidget*> {
             FWindow->btnItemsNext, FWindow->dbgList, FWindow->dbeFilterString, FWindow->panFilter })
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

    // Back on a valid key, the next activation loads again (the page is closed).
    FWindow->FSortFields = { QStringLiteral("NAME") };
    FWindow->FormActivate(false);
    EXPECT_EQ(PageRows(), SampleCount);
}

TEST_F(CollectionWindow, PageButtonsMoveThroughTheCollection)
{
    Settings->PageSize = 20;
    FWindow->dbeParItemsTo->setValue(20);
    FirstLoad();
    EXPECT_EQ(PageRows(), 20);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 20 of 53 Records"));

    QSet<qint64> seen;
    auto takePage = [&] {
        TField* id = FWindow->tabCollectionList->FieldByName(QStringLiteral("ID"));
        for (int row = 0; row < PageRows(); ++row)
            EXPECT_FALSE(seen.contains(FWindow->tabCollectionList->RowValue(row, id->Index()).toLongLong()));
        for (int row = 0; row < PageRows(); ++row)
            seen.insert(FWindow->tabCollectionList->RowValue(row, id->Index()).toLongLong());
    };
    takePage();
    for (int page = 1; page < 3; ++page) {
        FWindow->btnItemsNext->click();
        EXPECT_TRUE(FWindow->Loader()->tmrPaging->isActive());
        FWindow->Loader()->tmrPagingTimer();
        EXPECT_EQ(FWindow->dbeParItemsFrom->value(), page * 20);
        EXPECT_EQ(FWindow->dbeParItemsTo->value(), page * 20 + 20);
        takePage();
    }
    EXPECT_EQ(seen.size(), SampleCount);
    EXPECT_EQ(FHost.Panels[0], QStringLiteral("Showing 13 of 53 Records"));

    // On the last page Next changes nothing and loads nothing.
    FWindow->btnItemsNext->click();
    EXPECT_FALSE(FWindow->Loader()->tmrPaging->isActive());

    // A window typed backwards is repaired before the page loads.
    FWindow->dbeParItemsFrom->setValue(30);
    FWindow->dbeParItemsTo->setValue(10);
    FWindow->FormActivate(true);
    EXPECT_EQ(FWindow->dbeParItemsFrom->value(), 10);
    EXPECT_EQ(FWindow->dbeParItemsTo->value(), 30);
    EXPECT_EQ(PageRows(), 20);
}

TEST_F(CollectionWindow, SwitchingViewsKeepsTheCurrentRecord)
{
    FirstLoad();
    ASSERT_GT(PageRows(), 10);
    FWindow->SetActiveView(cvDetail);
    FWindow->tvListDetails->setCurrentIndex(FWindow->dsCollectionList->index(7, 0));
    const QVariant id = FWindow->tabCollectionList->FieldByName(QStringLiteral("ID"))->AsVariant();
    for (int view : { cvCardPicture, cvDetailPicture, cvCardDetail, cvDetail }) {
        SCOPED_TRACE(view);
        FWindow->SetActiveView(view);
        EXPECT_EQ(FWindow->tabCollectionList->FieldByName(QStringLiteral("ID"))->AsVariant(), id);
        if (TGridCardView* cards = FWindow->CardView(view))
            EXPECT_EQ(cards->CurrentRow(), 7);
        else
            EXPECT_EQ(FWindow->TableView(view)->CurrentRow(), 7);
    }
    // A card chosen in a card view is the record of the table views too.
    FWindow->SetActiveView(cvCardDetail);
    FWindow->tvListCardDetails->SetCurrentRow(3);
    FWindow->SetActiveView(cvDetailPicture);
    EXPECT_EQ(FWindow->tvListDetailsPicture->CurrentRow(), 3);
}

TEST_F(CollectionWindow, SelectedRecordsAreCountedInTheStatusBar)
{
    FirstLoad();
    FWindow->SetActiveView(cvCardPicture);
    FWindow->tvListCardPicture->SelectRow(2);
    FWindow->tvListCardPicture->SelectRow(5, Qt::ControlModifier);
    FWindow->tvListCardPicture->SelectRow(9, Qt::ControlModifier);
    FWindow->SetNumberOfRecordsCaption(true);
    EXPECT_EQ(FHost.Panels[1], QStringLiteral("3 Selected Records"));
}

TEST_F(CollectionWindow, OnlyTheFirstRequestOfTheHomeTabIsServedAndAllAreCleared)
{
    int taken = 0;
    FWindow->FTakeExternalCalls = [&taken] {
        ++taken;
        return TfrmVeloraCollection::TExternalCalls { true, true, true };
    };
    QStringList ran;
    for (QAction* action : { FWindow->acnAdvancedSearch, FWindow->acnAddSingle, FWindow->acnAddWebSearch }) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, action, [&ran, action] { ran.append(action->objectName()); });
    }
    FirstLoad();
    EXPECT_TRUE(FWindow->tmrExecuteExternalCall->isActive());
    FWindow->tmrExecuteExternalCallTimer();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(ran, QStringList { QStringLiteral("acnAdvancedSearch") });
}

} // namespace

namespace {

TEST_F(CollectionWindow, ASavedStatusChangeRebuildsTheTreeAndReloadsWhenACheckedStatusIsGone)
{
    TFbConnection* connection = DMVelora->ADConnection1;
    const QVariant forReplace
        = connection->SelectValue(QStringLiteral("SELECT ID FROM STM_STATUS WHERE NAME = 'For replace'"));
    connection->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { forReplace });
    connection->Execute(
        QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) SELECT FIRST 2 ID, ? FROM STM_COLLECTION"),
        { forReplace });
    FirstLoad();
    FWindow->FStatusTree->SetChecked(forReplace.toInt(), true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return RecCount() == 2; }, 30000));
    const auto shown = [this](const QString& AName) {
        QAbstractItemModel* tree = FWindow->FStatusTree->Model();
        return !tree->match(tree->index(0, 0), Qt::DisplayRole, AName, 1, Qt::MatchStartsWith | Qt::MatchRecursive)
                    .isEmpty();
    };

    // Renamed: the tree shows the new name and the same records stay.
    connection->Execute(QStringLiteral("UPDATE STM_STATUS SET NAME = 'Swap' WHERE ID = ?"), { forReplace });
    FWindow->StatusListChanged();
    EXPECT_TRUE(shown(QStringLiteral("Swap")));
    EXPECT_EQ(FWindow->FStatusTree->CheckedIds(), QList<int> { forReplace.toInt() });
    EXPECT_EQ(RecCount(), 2);

    // Deleted while checked: "all" takes over and the whole collection shows again.
    connection->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { forReplace });
    connection->Execute(QStringLiteral("DELETE FROM STM_STATUS WHERE ID = ?"), { forReplace });
    FWindow->StatusListChanged();
    EXPECT_FALSE(shown(QStringLiteral("Swap")));
    EXPECT_EQ(FWindow->FStatusTree->CheckedIds(), QList<int> { StatusAllId });
    EXPECT_EQ(RecCount(), SampleCount);
}

} // namespace
