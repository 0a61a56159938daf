#include "CatalogTestServer.h"
#include "MainWindowTestHome.h"
#include "SettleLayouts.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/NavigationPane.h"
#include "shell/FormVeloraMain.h"
#include "shell/NimboProgressPanel.h"
#include "webimport/FormVeloraDlgDownload.h"
#include "webimport/FormVeloraImportDataFromWeb.h"
#include "webimport/FormVeloraImportDataFromWebParams.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The main window's side of the web download on a real collection and our own catalogue
// service on 127.0.0.1: the panel at the bottom, the links that start a search, and exit.

namespace {

constexpr int Deadline = 30000;

class MainWindowNimbo : public MainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        FServer.SetPacketSize(10);
        ASSERT_TRUE(PrepareMainWindow(TTestDatabase::tdEmpty, FServer.BaseUrl().toUtf8()));
        FList = std::make_unique<TDMVeloraList>(&FVelora.DM());
        DMVeloraList = FList.get();
        FTemp = std::make_unique<TDMVeloraTemp>();
        DMVeloraTemp = FTemp.get();
        CreateMainWindow();
        FWindow->tmrNimboSearch()->setInterval(20);
        TestMessages::Reset();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        DMVeloraTemp = nullptr;
        FTemp.reset();
        DMVeloraList = nullptr;
        FList.reset();
        qunsetenv("VELORA_SERVICE_URL");
    }

    void StartDownload()
    {
        FWindow->NimboDownload()->StartNewDownload(TNimboSearchValues { QString(), QString(), QString(), 95 });
    }
    TfrmVeloraDlgDownload* Dialog() const { return qobject_cast<TfrmVeloraDlgDownload*>(FWindow->DownloadDialog()); }
    // Runs AWork on the review window once it shows its rows (it is modal, so the test
    // acts from a timer inside its event loop).
    void WhenReviewShows(std::function<void(TfrmVeloraImportDataFromWeb*)> AWork)
    {
        auto* poll = new QTimer(FWindow);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, AWork] {
            auto* review = FWindow->findChild<TfrmVeloraImportDataFromWeb*>();
            if (!review || !review->isVisible() || review->tmrFormShow->isActive() || review->StatusText().isEmpty())
                return;
            poll->stop();
            poll->deleteLater();
            AWork(review);
        });
        poll->start();
    }
    qint64 RecordCount() const
    {
        return FVelora.DM()
            .ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"))
            .toLongLong();
    }

    TCatalogTestServer FServer { TCatalogGenerated { 95 } };
    std::unique_ptr<TDMVeloraList> FList;
    std::unique_ptr<TDMVeloraTemp> FTemp;
};

// The record actions ask the main window to hide the download's dialog: it goes, as with
// its Hide button, and the download goes on in the panel.
TEST_F(MainWindowNimbo, HideDownloadDialogHidesItAndShowsThePanel)
{
    FServer.SetReplyDelay(CatalogPath::MainSearch, 60);
    StartDownload();
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->show();
    VeloraMainWindow->HideDownloadDialog();
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_TRUE(FWindow->panNimboProgress->isVisible());
    EXPECT_EQ(FWindow->btnNimboSearchShow->text(), QStringLiteral("Show Progress"));
    VeloraMainWindow->HideDownloadDialog(); // nothing to hide: nothing happens
    EXPECT_TRUE(FWindow->panNimboProgress->isVisible());
}

// Hidden, the download runs in the yellow panel; finished, the panel turns green and
// "Open Search Result" opens the review, whose "Save and Close" imports the ticked rows.
// While the panel shows, the database cannot be changed.
TEST_F(MainWindowNimbo, AHiddenDownloadEndsInTheGreenPanelAndKeepsItsRows)
{
    FServer.SetReplyDelay(CatalogPath::MainSearch, 60);
    StartDownload();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(FWindow->Downloading(false));
    Dialog()->btnHide->click();
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_TRUE(FWindow->panNimboProgress->isVisible());
    EXPECT_EQ(FWindow->btnNimboSearchShow->text(), QStringLiteral("Show Progress"));
    EXPECT_EQ(FWindow->panGizmoNimboProgress->Color1(), QColor(250, 222, 112));
    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->NimboSearchProgressBar->maximum() == 10; }, Deadline));
    EXPECT_EQ(FWindow->NimboSearchProgressBar->format(), QStringLiteral("95 records found"));
    // A longer text keeps the whole of its width inside the bar.
    TNimboPanelState longer;
    longer.Downloading = QStringLiteral("Downloading:");
    longer.ProgressText = QStringLiteral("2000 records found, 120 records could not be read, 35 kept with a value cut "
                                         "short or left out");
    longer.ProgressMax = 10;
    FWindow->UpdateNimboPanel(longer, true);
    SettleLayouts();
    EXPECT_GE(FWindow->NimboSearchProgressBar->width(),
        FWindow->NimboSearchProgressBar->fontMetrics().horizontalAdvance(longer.ProgressText) + 20);

    // "Add Stamps Automatically" while it runs shows the download again.
    FWindow->AddStampsAutomatically();
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_FALSE(FWindow->panNimboProgress->isVisible());
    Dialog()->btnHide->click();

    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->DownloadDialog() == nullptr; }, Deadline));
    EXPECT_TRUE(FWindow->panNimboProgress->isVisible());
    EXPECT_EQ(FWindow->panGizmoNimboProgress->Color1(), QColor(170, 255, 170));
    EXPECT_EQ(FWindow->panGizmoNimboProgress->Color2(), QColor(108, 255, 108));
    EXPECT_EQ(FWindow->labDownloading->text(), QStringLiteral("Download Finished:  95 Records Downloaded"));
    EXPECT_EQ(FWindow->btnNimboSearchShow->text(), QStringLiteral("Open Search Result"));
    EXPECT_FALSE(FWindow->NimboSearchProgressBar->isVisible());
    EXPECT_FALSE(FWindow->btnResume->isVisible());
    EXPECT_TRUE(FWindow->Downloading(false));

    const qint64 before = RecordCount();
    QString shown;
    WhenReviewShows([&shown](TfrmVeloraImportDataFromWeb* AReview) {
        shown = AReview->StatusText();
        AReview->acnCheckAll->trigger();
        AReview->acnSaveClose->trigger();
    });
    QTest::mouseClick(FWindow->btnNimboSearchShow, Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("95 Records"));
    EXPECT_FALSE(FWindow->panNimboProgress->isVisible());
    EXPECT_FALSE(FWindow->Downloading(false));
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    EXPECT_EQ(RecordCount(), before + 95);
    EXPECT_TRUE(DMVeloraTemp->cdsImportStampData->IsEmpty());
}

// A failure while hidden turns the panel red with "Resume"; a double click on the panel
// opens what came so far.
TEST_F(MainWindowNimbo, AFailureWhileHiddenTurnsThePanelRed)
{
    FServer.SetFaultOnRequest(CatalogPath::MainSearch, 3, TCatalogFault::cfServerError);
    StartDownload();
    Dialog()->btnHide->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->btnResume->isVisible(); }, Deadline));
    EXPECT_EQ(FWindow->panGizmoNimboProgress->Color1(), QColor(255, 119, 119));
    EXPECT_EQ(FWindow->labDownloading->text(),
        QStringLiteral("Connection to the server has been interrupted. Downloaded: 20 / 95 Records"));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());

    // Cancel in the review keeps the rows until the next download starts.
    int reviewed = 0;
    WhenReviewShows([&reviewed](TfrmVeloraImportDataFromWeb* AReview) {
        reviewed = DMVeloraTemp->cdsImportStampData->RecordCount();
        AReview->acnCancel->trigger();
    });
    QTest::mouseDClick(FWindow->labDownloading, Qt::LeftButton);
    EXPECT_EQ(reviewed, 20);
    EXPECT_FALSE(FWindow->panNimboProgress->isVisible());
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(DMVeloraTemp->cdsImportStampData->RecordCount(), 20);
}

// Closing the program while the service hangs: the request is given up, nothing waits.
TEST_F(MainWindowNimbo, ExitDuringADownloadDoesNotWaitOnAHungRequest)
{
    FServer.SetFault(CatalogPath::RecCount, TCatalogFault::cfHang);
    StartDownload();
    ASSERT_TRUE(FServer.WaitForRequests(1, Deadline));
    QElapsedTimer clock;
    clock.start();
    delete FWindow.data();
    EXPECT_LT(clock.elapsed(), 2000);
}

// Home's "Add Records Using Automatic Import" goes through the Collection window's "Add
// Stamps Automatically" to the search-parameter dialog.
TEST_F(MainWindowNimbo, TheHomeLinkOpensTheSearchParameters)
{
    // The dialog runs its own event loop: a timer looks for it from there.
    bool shown = false;
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&shown, &watcher] {
        auto* params = qobject_cast<TfrmVeloraImportDataFromWebParams*>(QApplication::activeModalWidget());
        if (!params || !params->cdsNimboKeywords->Active() || params->cdsNimboKeywords->IsEmpty())
            return;
        watcher.stop();
        shown = true;
        params->reject();
    });
    watcher.start();
    auto* home = FWindow->findChild<QWidget*>(QStringLiteral("frmVeloraHome"));
    ASSERT_NE(home, nullptr);
    auto* link = home->findChild<QLabel*>(QStringLiteral("lnkAddRecordsAutomatic"));
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown; }, Deadline));
    EXPECT_EQ(FWindow->NavBar->ActiveGroupIndex(), TfrmVeloraMain::giCollection);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    EXPECT_FALSE(FWindow->Downloading(false));
}

} // namespace
