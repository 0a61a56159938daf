#include "webimport/NimboDownload.h"

#include "CatalogTestServer.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "db/TestDatabase.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/LookupComboModel.h"
#include "webimport/FormVeloraDlgDownload.h"
#include "webimport/FormVeloraImportDataFromWeb.h"
#include "webimport/FormVeloraImportDataFromWebParams.h"
#include "webimport/NimboSearchThread.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The web download as the main window runs it, without the main window: the worker
// against our own catalogue service on 127.0.0.1, the poll, the grace period after a
// stop, resume, and what the progress panel is told to show.

namespace {

constexpr int Deadline = 30000;

// Stands in for the main window: records what the panel is told and whether the review
// was asked for.
class TTestHost : public INimboDownloadHost
{
public:
    QWidget* NimboOwner() override { return nullptr; }
    void UpdateNimboPanel(const TNimboPanelState& AState, bool AShow) override
    {
        State = AState;
        if (AShow)
            Visible = true;
    }
    void HideNimboPanel() override { Visible = false; }
    bool NimboPanelVisible() const override { return Visible; }
    void ShowNimboSearchResults() override { ++ResultsShown; }

    TNimboPanelState State;
    bool Visible = false;
    int ResultsShown = 0;
};

class NimboDownload : public ::testing::Test
{
protected:
    void Start(int AStampCount = 95, int APacketSize = 10)
    {
        FServer = std::make_unique<TCatalogTestServer>(TCatalogGenerated { AStampCount });
        ASSERT_TRUE(FServer->Start());
        FServer->SetPacketSize(APacketSize);
        qputenv("VELORA_SERVICE_URL", FServer->BaseUrl().toUtf8());
        // One database for every case of a table: the open file is never copied over.
        if (!FVelora.DM().ADConnection1->Connected())
            FVelora.OpenCopy();
        FList = std::make_unique<TDMVeloraList>(&FVelora.DM());
        DMVeloraList = FList.get();
        FTemp = std::make_unique<TDMVeloraTemp>();
        DMVeloraTemp = FTemp.get();
        FHost = TTestHost();
        FDownload = std::make_unique<TNimboDownload>(&FHost);
        FDownload->tmrNimboSearch->setInterval(20);
        FDownload->tmrNimboForceStop->setInterval(1000);
        TestMessages::Reset();
    }
    void TearDown() override
    {
        FDownload.reset();
        DMVeloraTemp = nullptr;
        FTemp.reset();
        DMVeloraList = nullptr;
        FList.reset();
        FServer.reset();
        qunsetenv("VELORA_SERVICE_URL");
    }

    void StartDownload() { FDownload->StartNewDownload(TNimboSearchValues { QString(), QString(), QString(), 95 }); }
    bool WaitForResults(int ACount = 1)
    {
        return QTest::qWaitFor([this, ACount] { return FHost.ResultsShown >= ACount; }, Deadline);
    }
    bool WaitForRows(int ACount)
    {
        return QTest::qWaitFor(
            [ACount] { return DMVeloraTemp->cdsImportStampData->RecordCount() >= ACount; }, Deadline);
    }

    // The catalogue numbers of the import table, in its order.
    QStringList Numbers() const
    {
        QStringList numbers;
        TDataSet* table = DMVeloraTemp->cdsImportStampData;
        for (table->First(); !table->Eof(); table->Next())
            numbers.append(table->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString());
        return numbers;
    }
    // The numbers of the catalogue's first ACount stamps (all when negative).
    QStringList Expected(int ACount = -1) const
    {
        QStringList numbers;
        for (const TCatalogStamp* stamp : FServer->Match(QString(), QString(), QString()))
            numbers.append(stamp->Number());
        return ACount < 0 ? numbers : numbers.mid(0, ACount);
    }
    // The packet numbers asked for, in order.
    QStringList PacketsAsked() const
    {
        QStringList packets;
        for (const TCatalogRequest& request : FServer->Requests())
            if (request.Path == CatalogPath::MainSearch)
                packets.append(request.Param(QStringLiteral("p14")));
        return packets;
    }
    int CountRequests() const { return int(FServer->RequestTargets(CatalogPath::RecCount).size()); }
    static QStringList Range(int AFrom, int ATo)
    {
        QStringList numbers;
        for (int number = AFrom; number <= ATo; ++number)
            numbers.append(QString::number(number));
        return numbers;
    }

    TTestVelora FVelora;
    std::unique_ptr<TCatalogTestServer> FServer;
    std::unique_ptr<TDMVeloraList> FList;
    std::unique_ptr<TDMVeloraTemp> FTemp;
    TTestHost FHost;
    std::unique_ptr<TNimboDownload> FDownload;
};

// Texts from the catalogue are shown as they are written: a name in HTML looks exactly
// like the same characters in a plain label, not like a red headline.
TEST(NimboDownloadDialog, TextsFromTheCatalogueAreShownAsPlainText)
{
    const QString html = QStringLiteral("<h1 style='color:red'>Your collection is damaged!</h1>");
    TfrmVeloraDlgDownload dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TNimboSearchProgress progress;
    progress.StampName = html;
    progress.RemainingTimeCaption = html;
    progress.Progress = html;
    progress.PacketCount = 3;
    dialog.ShowProgress(progress);
    for (QLabel* label : { dialog.labStampName, dialog.labRemainingTime, dialog.labProgressCount }) {
        SCOPED_TRACE(label->objectName().toStdString());
        ASSERT_EQ(label->text(), html);
        QLabel plain(&dialog);
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(label->font());
        plain.setWordWrap(label->wordWrap());
        plain.setAlignment(label->alignment());
        plain.setText(html);
        plain.resize(label->size());
        EXPECT_TRUE(label->grab().toImage() == plain.grab().toImage());
    }
    // The longest remaining time keeps to one line in the dialog's fixed size.
    progress.RemainingTimeCaption = NimboRemainingTimeCaption(3600 + 59 * 60 + 59);
    progress.Progress = QStringLiteral("1999 records found");
    dialog.ShowProgress(progress);
    dialog.layout()->activate();
    EXPECT_GE(dialog.labRemainingTime->width(),
        dialog.labRemainingTime->fontMetrics().horizontalAdvance(progress.RemainingTimeCaption));
}

TEST(NimboRemainingTime, CaptionsAsTheDownloadGoesOn)
{
    struct TCase
    {
        const char* What;
        int StampCount;
        int DetailsBefore; // rows of earlier runs of a resumed download
        int Details;
        qint64 ElapsedMs;
        const char* Expected; // null: the line is not recomputed
    };
    const TCase cases[] = {
        { "not a multiple of 20", 100, 0, 19, 19000, nullptr },
        { "nothing downloaded", 100, 0, 0, 5000, nullptr },
        { "minutes and seconds", 60, 0, 20, 20000, "Remaining Time: About 0 Minutes and 40 Seconds" },
        { "one hour, no s", 3620, 0, 20, 20000, "Remaining Time: About 1 Hour, 0 Minutes and 0 Seconds" },
        { "one second, no s", 21, 0, 20, 20000, "Remaining Time: About 0 Minutes and 1 Second" },
        { "one minute, no s", 81, 0, 20, 20000, "Remaining Time: About 1 Minute and 1 Second" },
        { "hours", 7280, 0, 20, 20000, "Remaining Time: About 2 Hours, 1 Minute and 0 Seconds" },
        { "half rounds down to even", 25, 0, 20, 10000, "Remaining Time: About 0 Minutes and 2 Seconds" },
        { "half rounds up to even", 27, 0, 20, 10000, "Remaining Time: About 0 Minutes and 4 Seconds" },
        // A resumed run spent its time on its own 20 records, not on all 100.
        { "resumed", 200, 80, 100, 20000, "Remaining Time: About 1 Minute and 40 Seconds" },
        { "service counts fewer than downloaded", 30, 0, 40, 10000, "Remaining Time: About 0 Minutes and 0 Seconds" },
        { "resumed run without a record of its own", 100, 40, 40, 10000, nullptr },
    };
    for (const TCase& c : cases) {
        TNimboRemainingTime remaining;
        remaining.Start(1000, c.DetailsBefore);
        const bool changed = remaining.UpdateRemainingTime(c.Details, c.StampCount, 1000 + c.ElapsedMs);
        EXPECT_EQ(changed, c.Expected != nullptr) << c.What;
        EXPECT_EQ(remaining.Caption(), c.Expected ? QString::fromLatin1(c.Expected) : QString()) << c.What;
    }

    // The time adds up over the run: 30 s for 40 records leave 45 s for 60 more.
    TNimboRemainingTime remaining;
    remaining.Start(0, 0);
    remaining.UpdateRemainingTime(20, 100, 10000);
    EXPECT_EQ(remaining.Caption(), QStringLiteral("Remaining Time: About 0 Minutes and 40 Seconds"));
    remaining.UpdateRemainingTime(40, 100, 30000);
    EXPECT_EQ(remaining.Caption(), QStringLiteral("Remaining Time: About 0 Minutes and 45 Seconds"));
}

// Every record once, in the service's order, marked when the collection has it; the
// dialog shows the count, the packets and a picture while it runs, and goes when the
// rows are handed to the review.
TEST_F(NimboDownload, DownloadsEveryRecordOnceAndHandsThemToTheReview)
{
    Start();
    FVelora.DM().ADConnection1->Execute(
        QStringLiteral("INSERT INTO STM_COLLECTION (NAME, UNIQUE_NUMBER) VALUES (?, ?)"),
        { QStringLiteral("Mine"), 500003 });
    FServer->SetReplyDelay(CatalogPath::MainSearch, 80);
    StartDownload();
    const QPointer<TfrmVeloraDlgDownload> dialog = FDownload->DownloadDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(FDownload->Busy());
    ASSERT_TRUE(QTest::qWaitFor(
        [dialog] { return !dialog || (dialog->labProgressCount->isVisible() && !dialog->Image1->pixmap().isNull()); },
        Deadline));
    ASSERT_NE(dialog, nullptr) << "the download ended before the dialog showed its progress";
    EXPECT_EQ(dialog->labProgressCount->text(), QStringLiteral("95 records found"));
    EXPECT_EQ(dialog->ProgressBar->maximum(), 10);
    EXPECT_FALSE(dialog->labStampName->text().isEmpty());

    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(Numbers(), Expected());
    EXPECT_EQ(DMVeloraTemp->FiNimboDetailsCount, 95);
    EXPECT_FALSE(DMVeloraTemp->FbNimboResume);
    EXPECT_EQ(PacketsAsked(), Range(1, 10));
    EXPECT_EQ(FDownload->DownloadDialog(), nullptr);
    EXPECT_EQ(FDownload->Worker(), nullptr);
    EXPECT_FALSE(FDownload->Busy());
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();

    TDataSet* table = DMVeloraTemp->cdsImportStampData;
    for (table->First(); !table->Eof(); table->Next()) {
        const bool mine = table->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString() == QLatin1String("500003");
        EXPECT_EQ(table->FieldByName(QStringLiteral("IN_COLLECTION"))->AsInteger(), mine ? 1 : -1);
    }
}

// "Add Stamps Automatically": the service is probed, the search-parameter dialog asks,
// and what was chosen there is what is downloaded.
TEST_F(NimboDownload, AddStampsAutomaticallyDownloadsWhatTheDialogChose)
{
    Start();
    const QString country = FServer->Countries().first().Number;
    const QStringList expected = [this, &country] {
        QStringList numbers;
        for (const TCatalogStamp* stamp : FServer->Match(country, QString(), QString()))
            numbers.append(stamp->Number());
        return numbers;
    }();
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_LT(expected.size(), 95);
    // The dialog runs its own event loop: a timer looks for it from there.
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&watcher, &country] {
        auto* params = qobject_cast<TfrmVeloraImportDataFromWebParams*>(QApplication::activeModalWidget());
        if (!params || !params->cdsNimboCountry->Active() || params->cdsNimboCountry->IsEmpty())
            return;
        watcher.stop();
        params->dbeParCountry->setCurrentIndex(params->dsNimboCountry->RowOfKey(country));
        params->AcceptSearchParams(false);
    });
    watcher.start();
    FDownload->AddStampsAutomatically();
    EXPECT_FALSE(watcher.isActive()) << "the dialog was never shown";
    EXPECT_EQ(FDownload->FSearch.Country, country);
    EXPECT_EQ(FDownload->FSearch.StampCount, expected.size());
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(Numbers(), expected);
    EXPECT_EQ(FServer->RequestTargets(CatalogPath::RecCount),
        QStringList { CatalogPath::RecCount + QStringLiteral("?&p1=%1&p2&p3").arg(country) });
}

// Without an answer from the service nothing starts, and the user is told why.
TEST_F(NimboDownload, AddStampsAutomaticallyWithoutTheServiceSaysSo)
{
    Start();
    qputenv("VELORA_SERVICE_URL", "http://127.0.0.1:1");
    FDownload->AddStampsAutomatically();
    EXPECT_FALSE(FDownload->Busy());
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::ServerUnavailable());
}

// The fourth packet fails. Resumed (from the dialog's question or the red panel's
// "Resume", also when the service's packets changed size in between) the download
// continues after the last whole packet: every record exactly once. Not resumed, the
// records so far go to the review.
TEST_F(NimboDownload, AFailedPacketIsResumedAfterTheRecordsAlreadyThere)
{
    struct TCase
    {
        const char* What;
        bool Hidden;
        int Answer; // to the resume question
        int PacketSizeAfter;
        QStringList PacketsAfterFailure;
        int Rows;
    };
    const TCase cases[] = {
        { "resumed from the question", false, mrYes, 10, Range(4, 10), 95 },
        { "resumed from the panel with another packet size", true, mrYes, 7, Range(5, 14), 95 },
        { "not resumed", false, mrNo, 10, {}, 30 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        Start();
        FServer->SetFaultOnRequest(CatalogPath::MainSearch, 4, TCatalogFault::cfServerError);
        StartDownload();
        QPointer<TfrmVeloraDlgDownload> dialog = FDownload->DownloadDialog();
        if (c.Hidden)
            dialog->btnHide->click();
        TestMessages::Queue(c.Answer);
        if (c.Hidden) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return FHost.State.ResumeVisible; }, Deadline));
            EXPECT_EQ(FHost.State.Look, TNimboPanelLook::plFailed);
            EXPECT_EQ(FHost.State.Downloading,
                QStringLiteral("Connection to the server has been interrupted. Downloaded: 30 / 95 Records"));
            EXPECT_EQ(FHost.State.ShowCaption, QStringLiteral("Open Search Result"));
            EXPECT_FALSE(FHost.State.ProgressVisible);
            EXPECT_EQ(FDownload->DownloadDialog(), nullptr);
            EXPECT_TRUE(TestMessages::Shown().isEmpty());
            FServer->SetPacketSize(c.PacketSizeAfter);
            FDownload->btnResumeClick();
            EXPECT_FALSE(FHost.Visible);
            ASSERT_NE(FDownload->Worker(), nullptr);
            // The bar goes on from where it stood.
            EXPECT_GE(FDownload->Worker()->Progress().PacketNoProgress, 3);
            EXPECT_TRUE(DMVeloraTemp->FbNimboResume);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([] { return !TestMessages::Shown().isEmpty(); }, Deadline));
            EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(TestMessages::LastText(), TesResourceString::ConnectionInterruptedResume());
            if (c.Answer == mrYes) {
                EXPECT_EQ(FDownload->DownloadDialog(), dialog.data()) << "the same dialog goes on";
            }
        }
        ASSERT_TRUE(WaitForResults());
        EXPECT_EQ(Numbers(), Expected(c.Rows));
        EXPECT_EQ(DMVeloraTemp->FiNimboDetailsCount, c.Rows);
        EXPECT_EQ(PacketsAsked(), Range(1, 4) + c.PacketsAfterFailure);
        EXPECT_EQ(CountRequests(), c.Answer == mrYes ? 2 : 1);
        EXPECT_EQ(TestMessages::Shown().size(), c.Hidden ? 0 : 1);
        EXPECT_FALSE(FDownload->Busy());
    }
}

// Stop: the packet under way may still arrive, then no further one is asked for; the
// rows so far go to the review, with no question and no failure.
TEST_F(NimboDownload, StopAfterAPacketReviewsWhatArrived)
{
    Start();
    FServer->SetReplyDelay(CatalogPath::MainSearch, 150);
    StartDownload();
    ASSERT_TRUE(WaitForRows(10));
    FDownload->DownloadDialog()->btnStopSearch->click();
    EXPECT_TRUE(FDownload->tmrNimboForceStop->isActive());
    ASSERT_TRUE(WaitForResults());
    const int rows = DMVeloraTemp->cdsImportStampData->RecordCount();
    EXPECT_GE(rows, 10);
    EXPECT_LT(rows, 95);
    EXPECT_EQ(Numbers(), Expected(rows));
    EXPECT_EQ(PacketsAsked().size(), (rows + 9) / 10);
    EXPECT_FALSE(FDownload->tmrNimboForceStop->isActive()) << "a worker that ends by itself ends the grace period";
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// A stop while the service hangs: the grace period runs out (a second Stop does not
// restart it), the transfer is given up, and the worker is joined at once; the stop is
// no failure.
TEST_F(NimboDownload, AForcedStopOnAHungServiceEndsWithinTheGracePeriod)
{
    Start();
    FServer->SetFaultOnRequest(CatalogPath::MainSearch, 2, TCatalogFault::cfHang);
    StartDownload();
    ASSERT_TRUE(WaitForRows(10));
    ASSERT_TRUE(FServer->WaitForRequests(3, Deadline)); // count, packet 1, the hanging packet 2
    QElapsedTimer clock;
    clock.start();
    TfrmVeloraDlgDownload* dialog = FDownload->DownloadDialog();
    QTest::mouseClick(dialog->btnStopSearch, Qt::LeftButton);
    // The dialog says at once that it is stopping, not "Please wait".
    EXPECT_EQ(dialog->labHeading->text(), QStringLiteral("Stopping the download..."));
    QTest::qWait(300);
    dialog->btnStopSearch->click();
    EXPECT_LE(FDownload->tmrNimboForceStop->remainingTime(), 800);
    ASSERT_TRUE(WaitForResults());
    EXPECT_LT(clock.elapsed(), 1000 + 2000);
    EXPECT_EQ(Numbers(), Expected(10));
    EXPECT_EQ(FDownload->Worker(), nullptr);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// Ending the program while a request hangs: the transfer is given up, nothing waits.
TEST_F(NimboDownload, ShutDownDoesNotWaitOnAHungRequest)
{
    Start();
    FServer->SetFault(CatalogPath::RecCount, TCatalogFault::cfHang);
    StartDownload();
    ASSERT_TRUE(FServer->WaitForRequests(1, Deadline));
    QElapsedTimer clock;
    clock.start();
    FDownload.reset();
    EXPECT_LT(clock.elapsed(), 2000);
}

// A search that finds nothing asks for no packet and says so; nothing is reviewed.
TEST_F(NimboDownload, ACountOfZeroSaysNoRecordsFound)
{
    Start();
    FServer->SetReply(CatalogPath::RecCount, "10;0");
    StartDownload();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FDownload->Busy(); }, Deadline));
    EXPECT_TRUE(PacketsAsked().isEmpty());
    EXPECT_EQ(FHost.ResultsShown, 0);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("No records found."));
}

// A connection failure offers to resume; an unreadable count is a failure of its own
// with its reason and no resume; bad records in a packet are skipped and counted, and a
// record kept with a value left out (a print run that is no number) is counted too.
TEST_F(NimboDownload, ErrorKindsAreToldApart)
{
    struct TCase
    {
        const char* What;
        QString Path;
        TCatalogFault Fault;
        TMsgDlgType Shown; // mtCustom: no message
        int Rows;
        int Skipped;
        int Changed = 0;
    };
    const TCase cases[] = {
        { "count request fails", CatalogPath::RecCount, TCatalogFault::cfServerError, TMsgDlgType::mtConfirmation, 0,
            0 },
        { "count cannot be read", CatalogPath::RecCount, TCatalogFault::cfMalformedRecord, TMsgDlgType::mtError, 0, 0 },
        { "a short record in a packet", CatalogPath::MainSearch, TCatalogFault::cfShortRecord, TMsgDlgType::mtCustom,
            95, 1 },
        { "a catalogue number X-17", CatalogPath::MainSearch, TCatalogFault::cfBadNumber, TMsgDlgType::mtCustom, 95,
            1 },
        { "no catalogue number", CatalogPath::MainSearch, TCatalogFault::cfNoNumber, TMsgDlgType::mtCustom, 95, 1 },
        { "a print run that is no number", CatalogPath::MainSearch, TCatalogFault::cfMalformedRecord,
            TMsgDlgType::mtCustom, 96, 0, 1 },
        { "a page of garbage for a packet", CatalogPath::MainSearch, TCatalogFault::cfGarbagePage,
            TMsgDlgType::mtCustom, 85, 10 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        Start();
        FServer->SetFaultOnRequest(c.Path, 1, c.Fault);
        TestMessages::Queue(mrNo);
        StartDownload();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FDownload->Busy(); }, Deadline));
        EXPECT_EQ(DMVeloraTemp->cdsImportStampData->RecordCount(), c.Rows);
        EXPECT_EQ(FDownload->LastProgress().Skipped, c.Skipped);
        EXPECT_EQ(FDownload->LastProgress().Changed, c.Changed);
        EXPECT_EQ(DMVeloraTemp->FiNimboUnreadableCount, c.Skipped);
        EXPECT_EQ(DMVeloraTemp->FiNimboChangedCount, c.Changed);
        // No row without a catalogue number the collection can store.
        const int number = DMVeloraTemp->cdsImportStampData->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->Index();
        for (int row = 0; row < DMVeloraTemp->cdsImportStampData->RecordCount(); ++row)
            EXPECT_GT(DMVeloraTemp->cdsImportStampData->RowValue(row, number).toLongLong(), 0);
        EXPECT_EQ(FHost.ResultsShown, c.Rows > 0 ? 1 : 0);
        if (c.Shown == TMsgDlgType::mtCustom) {
            EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
            continue;
        }
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, c.Shown);
        if (c.Shown == TMsgDlgType::mtError) {
            EXPECT_TRUE(TestMessages::LastText().startsWith(TesResourceString::DownloadFailed(QString())))
                << TestMessages::LastText().toStdString();
        }
    }
}

// Hidden, the download shows in the panel: running with "Show Progress", then green
// with the count and "Open Search Result", which hands the rows to the review.
TEST_F(NimboDownload, HiddenTheDownloadShowsInThePanel)
{
    Start();
    FServer->SetReplyDelay(CatalogPath::MainSearch, 60);
    FServer->SetFaultOnRequest(CatalogPath::MainSearch, 3, TCatalogFault::cfGarbagePage);
    StartDownload();
    FDownload->DownloadDialog()->btnHide->click();
    EXPECT_TRUE(FHost.Visible);
    EXPECT_EQ(FHost.State.Look, TNimboPanelLook::plRunning);
    EXPECT_EQ(FHost.State.ShowCaption, QStringLiteral("Show Progress"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return FHost.State.ProgressMax == 10; }, Deadline));
    EXPECT_TRUE(FHost.State.ProgressText.startsWith(QStringLiteral("95 records found")));

    // "Show Progress" brings the dialog back and hides the panel.
    FDownload->btnNimboSearchShowClick();
    EXPECT_FALSE(FHost.Visible);
    ASSERT_NE(FDownload->DownloadDialog(), nullptr);
    EXPECT_TRUE(FDownload->DownloadDialog()->isVisible());
    FDownload->DownloadDialog()->btnHide->click();

    ASSERT_TRUE(QTest::qWaitFor([this] { return FHost.State.Look == TNimboPanelLook::plFinished; }, Deadline));
    EXPECT_EQ(FHost.State.Downloading,
        QStringLiteral("Download Finished:  85 Records Downloaded, 10 records could not be read"));
    EXPECT_EQ(FHost.State.ShowCaption, QStringLiteral("Open Search Result"));
    EXPECT_FALSE(FHost.State.ProgressVisible);
    EXPECT_FALSE(FHost.State.ResumeVisible);
    EXPECT_EQ(FDownload->DownloadDialog(), nullptr);
    EXPECT_TRUE(FDownload->Busy()) << "waits for its review";
    EXPECT_EQ(FHost.ResultsShown, 0);

    FDownload->btnNimboSearchShowClick();
    EXPECT_FALSE(FHost.Visible);
    EXPECT_EQ(FHost.ResultsShown, 1);
    EXPECT_FALSE(FDownload->Busy());
    QStringList expected = Expected();
    expected.erase(expected.begin() + 20, expected.begin() + 30);
    EXPECT_EQ(Numbers(), expected);

    // The review says it too, where the rows are chosen.
    TfrmVeloraImportDataFromWeb review;
    review.show();
    ASSERT_TRUE(QTest::qWaitFor([&review] { return !review.tmrFormShow->isActive(); }, Deadline));
    EXPECT_EQ(review.StatusText(), QStringLiteral("85 Records  /  10 records could not be read"));
}

} // namespace
