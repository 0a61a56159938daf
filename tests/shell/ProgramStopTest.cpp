#include "CatalogTestServer.h"
#include "ConnectionHolder.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionMultiEdit.h"
#include "collection/FormVeloraCollectionMultiEditTable.h"
#include "collection/FormVeloraMultiSelectKeywords.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/FormVeloraDlgLoading.h"
#include "framework/FormVeloraDlgMsgWithStopButton.h"
#include "framework/FormVeloraDlgProgress.h"
#include "framework/TesBusyScope.h"
#include "framework/TesResourceString.h"
#include "output/FormVeloraExportDataToHTML.h"
#include "output/FormVeloraExportDataToTXT.h"
#include "output/FormVeloraExportImages.h"
#include "output/FormVeloraMainReport.h"
#include "output/FormVeloraStatistics.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "shell/FormVeloraMain.h"
#include "webimport/FormVeloraDlgDownload.h"
#include "webimport/FormVeloraImportDataFromWebParams.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <optional>

// Stop on every box that offers one, pressed as the user presses it: in the program as
// main() builds it, where the main window and the windows around a run are disabled while
// it lasts, and a box that took its enabled state from one of them would take no click.

namespace {

// A collection of a little over a page (the page holds 1,000 records), so that a run over
// the page's records lasts long enough for a click.
constexpr int GeneratedRecords = 1100;
constexpr int PageRecords = 1000;
// The report reads every record of the collection: this many make its preparation last
// some hundred milliseconds.
constexpr int ReportRecords = 8000;

class ProgramStop : public WholeProgramTest
{
protected:
    void SetUp() override { TestMessages::Reset(); }

    // The sample with ARecords generated records added, the program started on it and the
    // Collection window's first page in.
    void StartOnLargeCollection(
        int ARecords = GeneratedRecords, const std::function<void(const QString& AUserFolder)>& ABeforeStart = {})
    {
        QString path;
        ASSERT_NO_THROW(path = CopyWithGenerated(ARecords));
        ASSERT_TRUE(StartProgramOn(path, "http://127.0.0.1:1", ABeforeStart));
        FCollection = OpenCollection();
        ASSERT_NE(FCollection, nullptr);
        ASSERT_TRUE(WaitFor([this] { return FCollection->tabCollectionList->RecordCount() == PageRecords; }));
    }

    // Every row of the page selected as the user selects them: a click into the grid, Ctrl+A.
    void SelectThePage()
    {
        TGridTableView* grid = FCollection->TableView(FCollection->ActiveView());
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(ClickItem(grid, grid->model()->index(0, 1)));
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(WaitFor([grid] { return grid->SelectedRowsInOrder().size() == PageRecords; }, 5000));
    }

    // A value read from the file on a connection of the test's own.
    QVariant StoredValue(const QString& ASql) const
    {
        TFbConnection connection;
        connection.SetParams(TDMVelora::ConnectionParams(FPath));
        connection.Open();
        const QVariant value = connection.SelectValue(ASql);
        connection.Close();
        return value;
    }

    // The ribbon button of AAction in a window of its own (a dialog's ribbon).
    static QToolButton* ButtonOf(QWidget* AWindow, QAction* AAction)
    {
        for (QToolButton* button : AWindow->findChildren<QToolButton*>())
            if (button->defaultAction() == AAction && button->isVisible())
                return button;
        return nullptr;
    }

    // Runs AStep once, from the first turn of whichever event loop runs (a modal loop, the
    // events a long run lets in) on which ACondition holds; asked every AIntervalMs.
    void LaterWhen(std::function<bool()> ACondition, std::function<void()> AStep, int AIntervalMs = 10)
    {
        auto* timer = new QTimer(&FSteps);
        timer->setInterval(AIntervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, ACondition, AStep] {
            if (!ACondition())
                return;
            timer->stop();
            AStep();
        });
        timer->start();
    }

    // How a click on a Stop went: whether the user could reach it the moment its run
    // showed it (empty: yes) and whether the click was made.
    struct TStopClick
    {
        bool Asked = false;
        QString Unreachable;
        bool Clicked = false;
        bool WentOff = false;
    };

    // Clicks the Stop that AStop finds, from the first turn of an event loop on which it
    // shows and AReady holds; AThen runs after the click (or the failed try).
    std::shared_ptr<TStopClick> ClickStopWhen(
        std::function<QPushButton*()> AStop, std::function<bool()> AReady = {}, std::function<void()> AThen = {})
    {
        auto click = std::make_shared<TStopClick>();
        LaterWhen(
            [AStop, AReady] {
                QPushButton* stop = AStop();
                return stop && stop->isVisible() && (!AReady || AReady());
            },
            [this, click, AStop, AThen] {
                QPushButton* stop = AStop();
                click->Asked = true;
                click->Unreachable = WhyUnreachable(stop);
                const auto clicked = Click(stop);
                EXPECT_TRUE(clicked);
                click->Clicked = clicked;
                click->WentOff = !stop->isEnabled();
                if (AThen)
                    AThen();
            },
            0);
        return click;
    }

    // Holds the program's connection, so that a worker's first statement waits as a slow
    // one would, until Release (or a deadline, so that a run whose Stop never comes ends).
    void HoldConnection()
    {
        FHeld.emplace(DMVelora->ADConnection1);
        QTimer::singleShot(20000, &FSteps, [this] { ReleaseConnection(); });
    }
    void ReleaseConnection()
    {
        if (FHeld)
            FHeld->Release();
    }

    // The visible window of type T (a busy box, an export window), or null.
    template <typename T> static T* Shown()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<T*>(window); shown && shown->isVisible())
                return shown;
        return nullptr;
    }

    // The Stop of the loading box that a write of many records shows (delete, keywords).
    static QPushButton* LoadingBoxStop()
    {
        auto* box = Shown<TfrmVeloraDlgLoading>();
        return box ? box->btnStop : nullptr;
    }

    // The active modal window if it is a visible T.
    template <typename T> static T* ModalOf()
    {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        return window && window->isVisible() ? window : nullptr;
    }

    void TearDown() override
    {
        // Pending steps go before the program: none may run into the next test.
        qDeleteAll(FSteps.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
        FHeld.reset();
        WholeProgramTest::TearDown();
    }

    TfrmVeloraCollection* FCollection = nullptr;
    QObject FSteps;
    std::optional<TConnectionHolder> FHeld;
};

// "Edit Multi Stamps" over a page of 1,000 records: Stop, clicked while the rows are
// being written, rolls the whole run back and says so. The run is on the user-interface
// thread and lets events in between rows, so it lasts without help.
TEST_F(ProgramStop, EditMultiStampsStopsAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection());
    ASSERT_NO_FATAL_FAILURE(SelectThePage());

    const QString value = QStringLiteral("stopped run");
    std::shared_ptr<TStopClick> stop;
    LaterWhen([] { return ModalOf<TfrmVeloraCollectionMultiEdit>() != nullptr; },
        [&] {
            auto* dialog = ModalOf<TfrmVeloraCollectionMultiEdit>();
            EXPECT_TRUE(Click(dialog->TickBox(1)));
            EXPECT_TRUE(TypeInto(dialog->Editor(1), value));
            stop = ClickStopWhen(
                [] {
                    auto* box = Shown<TfrmVeloraDlgProgress>();
                    return box ? box->findChild<QPushButton*>(QStringLiteral("btnStop")) : nullptr;
                },
                // Well into the run: the rows are being written.
                [] {
                    const QProgressBar* bar = Shown<TfrmVeloraDlgProgress>()->ProgressBar;
                    return bar->value() >= bar->maximum() * 6 / 10;
                });
            EXPECT_TRUE(Click(ButtonOf(dialog, dialog->acnSaveClose)));
        });
    ASSERT_TRUE(ChooseFromMenu(RibbonButtonOf(MainAction("acnCollectionEdit")), MainAction("acnCollectionEditMulti")));
    ASSERT_TRUE(WaitFor([] { return !Shown<TfrmVeloraDlgProgress>(); }));

    ASSERT_TRUE(stop && stop->Asked);
    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    EXPECT_TRUE(stop->WentOff);
    EXPECT_EQ(
        StoredValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE NAME = '%1'").arg(value)).toLongLong(),
        0);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::MultiEditStopped());
}

// "Delete Stamps" over the page: Stop rolls the delete back; a stop is the user's own
// choice and nothing more is told. The delete runs on a worker whose first statement waits
// on the held connection until Stop was clicked.
TEST_F(ProgramStop, DeleteStampsStopsAndDeletesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection());
    ASSERT_NO_FATAL_FAILURE(SelectThePage());
    const QString count = QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION");
    const qint64 records = StoredValue(count).toLongLong();

    HoldConnection();
    const auto stop = ClickStopWhen(LoadingBoxStop, {}, [this] { ReleaseConnection(); });
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionDelete")));
    ASSERT_TRUE(WaitFor([] { return !Shown<TfrmVeloraDlgLoading>(); }));

    ASSERT_TRUE(stop->Asked);
    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    EXPECT_TRUE(stop->WentOff);
    EXPECT_EQ(StoredValue(count).toLongLong(), records);
    EXPECT_EQ(FCollection->tabCollectionList->RecordCount(), PageRecords);
    // The question before the delete, and nothing after it.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtConfirmation);
}

// Edit Stamp > Edit Keyword over the page, a keyword given to every record: Stop rolls the
// links back.
TEST_F(ProgramStop, EditKeywordStopsAndLinksNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection());
    ASSERT_NO_FATAL_FAILURE(SelectThePage());
    const QString links = QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK");
    const qint64 before = StoredValue(links).toLongLong();

    std::shared_ptr<TStopClick> stop;
    LaterWhen([] { return ModalOf<TfrmVeloraMultiSelectKeywords>() != nullptr; },
        [&] {
            auto* picker = ModalOf<TfrmVeloraMultiSelectKeywords>();
            QTreeWidget* keywords = picker->tvKeywords;
            ASSERT_GT(keywords->topLevelItemCount(), 0);
            const QModelIndex first = keywords->model()->index(0, 0);
            EXPECT_TRUE(ClickItem(keywords, first));
            EXPECT_EQ(picker->Selected(picker->Keywords().first().Id), 1);
            HoldConnection();
            stop = ClickStopWhen(LoadingBoxStop, {}, [this] { ReleaseConnection(); });
            EXPECT_TRUE(Click(picker->btnOK));
        });
    ASSERT_TRUE(
        ChooseFromMenu(RibbonButtonOf(MainAction("acnCollectionEdit")), MainAction("acnCollectionEditKeyword")));
    ASSERT_TRUE(WaitFor([] { return !Shown<TfrmVeloraDlgLoading>(); }));

    ASSERT_TRUE(stop && stop->Asked);
    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    EXPECT_TRUE(stop->WentOff);
    EXPECT_EQ(StoredValue(links).toLongLong(), before);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// Data > Export Data > TXT..., HTML... and Export Images...: the Stop in the export
// window's status bar ends the export; the user is told that nothing was written, and
// nothing was. The writer's first statement waits on the held connection until Stop.
TEST_F(ProgramStop, ExportsStopAndWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection());
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Each window's destination field, and what the user types into it.
    struct TCase
    {
        const char* Action;
        std::function<QLineEdit*(QWidget*)> Destination;
        QString Typed;
    };
    const QString textFile = folder.filePath(QStringLiteral("records.txt"));
    const QString htmlFolder = folder.filePath(QStringLiteral("html"));
    const QString pictureFolder = folder.filePath(QStringLiteral("pictures"));
    const TCase cases[] = {
        { "acnExportTXT",
            [](QWidget* AWindow) { return qobject_cast<TfrmVeloraExportDataToTXT*>(AWindow)->dbeDestinationFile; },
            textFile },
        { "acnExportHTML",
            [](QWidget* AWindow) { return qobject_cast<TfrmVeloraExportDataToHTML*>(AWindow)->dbeDestinationPath; },
            htmlFolder },
        { "acnExportImages",
            [](QWidget* AWindow) { return qobject_cast<TfrmVeloraExportImages*>(AWindow)->dbeDestinationPath; },
            pictureFolder },
    };
    for (const TCase& exportCase : cases) {
        SCOPED_TRACE(exportCase.Action);
        TestMessages::Reset();
        std::shared_ptr<TStopClick> stop;
        LaterWhen([] { return ModalOf<TExportWindow>() != nullptr; },
            [&] {
                auto* window = ModalOf<TExportWindow>();
                // Whatever the field holds is replaced by the typed path.
                EXPECT_TRUE(Click(exportCase.Destination(window)));
                EXPECT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
                EXPECT_TRUE(Type(exportCase.Typed));
                EXPECT_EQ(exportCase.Destination(window)->text(), exportCase.Typed);
                HoldConnection();
                stop = ClickStopWhen([window] { return window->btnStop; }, {}, [this] { ReleaseConnection(); });
                EXPECT_TRUE(Click(ButtonOf(window, window->acnExport)));
                // The window stays after a stopped export; the user closes it.
                EXPECT_TRUE(Click(ButtonOf(window, window->acnCancelClose)));
            });
        // The Data tab comes first: the drop-down sits on it.
        ASSERT_NE(RibbonButtonOf(MainAction("acnDataKeywords")), nullptr);
        ASSERT_TRUE(ChooseFromMenu(MainWindow()->btnSubExportData, MainAction(exportCase.Action)));
        ASSERT_TRUE(WaitFor([] { return !Shown<TExportWindow>(); }));

        ASSERT_TRUE(stop && stop->Asked);
        EXPECT_EQ(stop->Unreachable, QString());
        EXPECT_TRUE(stop->Clicked);
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
        EXPECT_TRUE(TestMessages::LastText().startsWith(QStringLiteral("The export was stopped after ")))
            << TestMessages::LastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(textFile));
        EXPECT_TRUE(QDir(htmlFolder).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(pictureFolder).entryList(QDir::Files).isEmpty());
    }
}

// Print Preview: the report prepares behind its Stop box; Stop leaves the preview without
// pages and tells no error. The preparation reads rows taken before it starts, so nothing
// holds it back: the Stop is clicked on the first turn of the event loop after it started,
// with enough records that the preparation is still at work then.
TEST_F(ProgramStop, PrintPreviewStopsThePreparation)
{
    // The shipped list, as the user's own copy: the test binary has no templates beside it.
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection(ReportRecords, [](const QString& AUserFolder) {
        const QString reports = AUserFolder + QStringLiteral("Reports/");
        ASSERT_TRUE(QDir().mkpath(reports));
        ASSERT_TRUE(QFile::copy(TTestDatabase::ResourceFolder() + QStringLiteral("/Reports/List.vrpt"),
            reports + QStringLiteral("List.vrpt")));
    }));

    std::shared_ptr<TStopClick> stop;
    bool pagesAfterStop = true;
    LaterWhen([] { return ModalOf<TfrmVeloraMainReport>() != nullptr; },
        [&] {
            auto* report = ModalOf<TfrmVeloraMainReport>();
            stop = ClickStopWhen([report] { return report->frmStop ? report->frmStop->btnStop : nullptr; },
                [report] { return report->Preparing(); });
            LaterWhen([stop, report] { return stop->Asked && !report->Preparing() && !report->frmStop; },
                [&, report] {
                    pagesAfterStop = report->acnPrint->isEnabled();
                    EXPECT_TRUE(Click(ButtonOf(report, report->acnClose)));
                });
        });
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionPrintPreview")));
    ASSERT_TRUE(WaitFor([] { return !Shown<TfrmVeloraMainReport>(); }));

    ASSERT_TRUE(stop && stop->Asked);
    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    EXPECT_FALSE(pagesAfterStop);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// Add Stamps Automatically: "Stop Downloading" on the download's dialog ends the download
// before its records are asked for. The service takes its time over the record count.
TEST_F(ProgramStop, AddStampsAutomaticallyStopsTheDownload)
{
    TCatalogTestServer server { TCatalogGenerated { 95 } };
    ASSERT_TRUE(server.Start());
    server.SetReplyDelay(CatalogPath::RecCount, 1500);
    const QString path = TTestDatabase::Copy(TTestDatabase::tdSample);
    ASSERT_TRUE(StartProgramOn(path, server.BaseUrl().toUtf8()));
    ASSERT_NE(OpenCollection(), nullptr);

    // The search dialog is ready once its lists are in and no request runs.
    const auto ready = [] {
        auto* params = ModalOf<TfrmVeloraImportDataFromWebParams>();
        return params && !params->tmrFormShow->isActive() && !TBusyScope::Current() && params->cdsNimboCountry->Active()
            && !params->cdsNimboCountry->IsEmpty();
    };
    std::shared_ptr<TStopClick> stop;
    LaterWhen(ready, [&] {
        // A country chosen from its list, as the user picks it.
        QComboBox* country = ModalOf<TfrmVeloraImportDataFromWebParams>()->dbeParCountry;
        ASSERT_TRUE(Click(country));
        ASSERT_TRUE(WaitFor([country] { return country->view()->isVisible(); }, 5000));
        ASSERT_TRUE(ClickItem(country->view(), country->model()->index(1, 0)));
        ASSERT_EQ(country->currentIndex(), 1);
        LaterWhen(ready, [&] {
            const auto asked = [&server] {
                for (const TCatalogRequest& request : server.Requests())
                    if (request.Path == CatalogPath::RecCount)
                        return true;
                return false;
            };
            stop = ClickStopWhen(
                [] {
                    auto* dialog = Shown<TfrmVeloraDlgDownload>();
                    return dialog ? dialog->btnStopSearch : nullptr;
                },
                asked);
            EXPECT_TRUE(Click(ModalOf<TfrmVeloraImportDataFromWebParams>()->btnSearch));
        });
    });
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionAddAutomatic")));
    ASSERT_TRUE(WaitFor([&stop] { return stop && stop->Asked; }));
    ASSERT_TRUE(WaitFor([] { return !Shown<TfrmVeloraDlgDownload>(); }));

    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    for (const TCatalogRequest& request : server.Requests())
        EXPECT_NE(request.Path, CatalogPath::MainSearch);
    EXPECT_TRUE(DMVeloraTemp->cdsImportStampData->IsEmpty());
    EXPECT_FALSE(MainWindow()->Downloading(false));
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// Edit Multi Stamps (Table) shows a progress box while its lists load; it has no Stop (the
// table's save runs without a box), yet the box is a child of the table's window and must
// not be drawn disabled with it.
TEST_F(ProgramStop, EditMultiStampsTableShowsItsBoxEnabled)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection());
    ASSERT_NO_FATAL_FAILURE(SelectThePage());

    std::optional<QString> unreachable;
    LaterWhen([] { return Shown<TfrmVeloraDlgProgress>() != nullptr; },
        [&] { unreachable = WhyUnreachable(Shown<TfrmVeloraDlgProgress>()); }, 0);
    LaterWhen(
        [&unreachable] {
            auto* table = ModalOf<TfrmVeloraCollectionMultiEditTable>();
            return unreachable && table && !table->tmrFormShow->isActive() && !Shown<TfrmVeloraDlgProgress>();
        },
        [this] {
            auto* table = ModalOf<TfrmVeloraCollectionMultiEditTable>();
            EXPECT_TRUE(Click(ButtonOf(table, table->acnCancelClose)));
        });
    ASSERT_TRUE(
        ChooseFromMenu(RibbonButtonOf(MainAction("acnCollectionEdit")), MainAction("acnCollectionEditMultiTable")));
    ASSERT_TRUE(WaitFor([] { return !Shown<TfrmVeloraCollectionMultiEditTable>(); }));

    ASSERT_TRUE(unreachable.has_value());
    EXPECT_EQ(*unreachable, QString());
}

// The next page of the Collection window loads behind the loading box; Stop ends the load
// while its statement still waits, and the window takes input again with the page it
// showed before, and the page window telling that page.
TEST_F(ProgramStop, NextPageStopsItsLoad)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargeCollection());
    TDataSet* page = FCollection->tabCollectionList;
    const auto currentId = [page] {
        return page->Active() && !page->IsEmpty() ? page->FieldByName(QStringLiteral("ID"))->AsLargeInt() : -1;
    };
    const qint64 firstId = currentId();
    const int from = FCollection->dbeParItemsFrom->value();
    const int to = FCollection->dbeParItemsTo->value();

    HoldConnection();
    const auto stop = ClickStopWhen(LoadingBoxStop);
    ASSERT_TRUE(Click(FCollection->btnItemsNext));
    ASSERT_TRUE(WaitFor([this, stop] { return stop->Asked && FCollection->Loader()->FInProgress == 0; }));
    ReleaseConnection();

    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    EXPECT_TRUE(stop->WentOff);
    EXPECT_EQ(Shown<TfrmVeloraDlgLoading>(), nullptr);
    EXPECT_FALSE(FCollection->Loader()->LoadPending());
    EXPECT_TRUE(WhyUnreachable(FCollection->btnItemsNext).isEmpty());
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    EXPECT_EQ(page->RecordCount(), PageRecords);
    EXPECT_EQ(currentId(), firstId);
    EXPECT_EQ(FCollection->dbeParItemsFrom->value(), from);
    EXPECT_EQ(FCollection->dbeParItemsTo->value(), to);

    // The next page comes on the next click.
    ASSERT_TRUE(Click(FCollection->btnItemsNext));
    EXPECT_TRUE(WaitFor([this, &currentId, firstId] {
        return FCollection->Loader()->FInProgress == 0 && currentId() != -1 && currentId() != firstId;
    }));
    EXPECT_EQ(FCollection->dbeParItemsFrom->value(), to);
}

// The Statistics window counts behind the loading box, here for another grouping chosen
// in "View By"; Stop leaves the counts empty and tells nothing.
TEST_F(ProgramStop, StatisticsStopsItsCounts)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(Click(MainWindow()->NavBar->Group(TfrmVeloraMain::giStatistics)->Button()));
    auto* statistics = qobject_cast<TfrmVeloraStatistics*>(MainWindow()->GroupWindow(TfrmVeloraMain::giStatistics));
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(WaitFor([statistics] { return statistics->tabStatistics->Active() && !statistics->Loading(); }));

    QComboBox* viewBy = statistics->cbViewBy;
    const int grouping = viewBy->currentIndex() == 0 ? 1 : 0;
    ASSERT_TRUE(Click(viewBy));
    ASSERT_TRUE(WaitFor([viewBy] { return viewBy->view()->isVisible(); }, 5000));
    // Held until the load has ended: a statement that ends the moment Stop is clicked
    // would be taken up after all.
    HoldConnection();
    const auto stop = ClickStopWhen(LoadingBoxStop);
    ASSERT_TRUE(ClickItem(viewBy->view(), viewBy->model()->index(grouping, 0)));
    ASSERT_TRUE(WaitFor([stop, statistics] { return stop->Asked && !statistics->Loading(); }));
    ReleaseConnection();

    EXPECT_EQ(viewBy->currentIndex(), grouping);
    EXPECT_EQ(stop->Unreachable, QString());
    EXPECT_TRUE(stop->Clicked);
    EXPECT_FALSE(statistics->tabStatistics->Active());
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

} // namespace
