#include "CatalogTestServer.h"
#include "TestMessages.h"
#include "framework/TesResourceString.h"
#include "framework/TesWeb.h"
#include "platform/net/HttpClient.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

class WebConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        qputenv("VELORA_SERVICE_URL", FServer.BaseUrl().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("VELORA_SERVICE_URL");
        TestMessages::Install();
    }

    TCatalogTestServer FServer;
};

TEST_F(WebConnectionTest, ProbeTellsReachableMessageAndNoAnswerApart)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCatalogTestServer&)> Script;
        int Result;
        QString Message; // empty: no message box
    };
    const TCase LCases[] = {
        { "reachable", [](TCatalogTestServer&) {}, icReachable, QString() },
        { "service notice",
            [](TCatalogTestServer& AServer) {
                AServer.SetProbeMessage(QStringLiteral("The catalogue is closed for maintenance until 18:00."));
            },
            icServiceMessage, QStringLiteral("The catalogue is closed for maintenance until 18:00.") },
        // "Msg" anywhere marks a notice; the text shown starts at the fifth character.
        { "marker inside", [](TCatalogTestServer& AServer) { AServer.SetReply(CatalogPath::Probe, "OK; Msg: Zürich"); },
            icServiceMessage, QStringLiteral("Msg: Zürich") },
        { "server error",
            [](TCatalogTestServer& AServer) { AServer.SetFault(CatalogPath::Probe, TCatalogFault::cfServerError); },
            icNoAnswer, QString() },
        { "dropped reply",
            [](TCatalogTestServer& AServer) {
                AServer.SetReply(CatalogPath::Probe, "Msg:This notice is cut in half");
                AServer.SetFault(CatalogPath::Probe, TCatalogFault::cfDropMidBody);
            },
            icNoAnswer, QString() },
        { "no service", [](TCatalogTestServer& AServer) { AServer.Stop(); }, icNoAnswer, QString() },
        // A notice of megabytes would hold the window while it is laid out: refused.
        { "notice past its cap",
            [](TCatalogTestServer& AServer) { AServer.SetProbeMessage(QString(1024 * 1024, QLatin1Char('x'))); },
            icNoAnswer, QString() },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Name);
        TestMessages::Reset();
        FServer.ClearScripts();
        LCase.Script(FServer);

        EXPECT_EQ(CheckInternetConnection(), LCase.Result);

        if (LCase.Message.isEmpty()) {
            EXPECT_TRUE(TestMessages::Shown().isEmpty());
        } else {
            ASSERT_EQ(TestMessages::Shown().size(), 1);
            EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtInformation);
            EXPECT_EQ(TestMessages::Shown().first().Text, LCase.Message);
        }
        // The hourglass is gone on every way out.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(WebConnectionTest, ProbeAsksTheProbePathOfTheConfiguredService)
{
    CheckInternetConnection();
    EXPECT_EQ(FServer.RequestLines(), QStringList { QStringLiteral("GET /Common/IsInternetConnection.php HTTP/1.1") });
}

TEST_F(WebConnectionTest, HourglassShowsWhileTheProbeRuns)
{
    FServer.SetProbeMessage(QStringLiteral("Hello"));
    int LShapeDuringMessage = -1;
    TMessageService::SetAnswerer([&](TMsgDlgType, const QString&, int) {
        const QCursor* LCursor = QGuiApplication::overrideCursor();
        LShapeDuringMessage = LCursor != nullptr ? int(LCursor->shape()) : -2;
        return int(mrOk);
    });
    EXPECT_EQ(CheckInternetConnection(), icServiceMessage);
    EXPECT_EQ(LShapeDuringMessage, int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WebConnectionTest, WindowStaysAliveWhileTheServerIsSilent)
{
    // The probe waits for a silent server with the event loop running: a timer of the
    // window fires meanwhile and here even ends the wait by letting the server answer.
    FServer.SetFault(CatalogPath::Probe, TCatalogFault::cfHang);
    // The timer lets go only once the server holds the request: released any earlier,
    // the request would hang for good.
    bool LTimerRan = false;
    QTimer LTimer;
    QObject::connect(&LTimer, &QTimer::timeout, [&] {
        if (FServer.Requests().isEmpty())
            return;
        LTimerRan = true;
        FServer.ReleaseHangs();
        LTimer.stop();
    });
    LTimer.start(20);
    EXPECT_EQ(CheckInternetConnection(), icReachable);
    EXPECT_TRUE(LTimerRan);
}

// Anyone on the plain-http path could otherwise dress up a fake warning with headings,
// links and pictures from the user's own disk.
TEST_F(WebConnectionTest, AServiceNoticeIsShownAsPlainText)
{
    const QString LNotice
        = QStringLiteral("<h1>Update now</h1><a href='http://x.invalid'>here</a><img src='/etc/hosts'>");
    FServer.SetProbeMessage(LNotice);
    TMessageService::SetAnswerer(nullptr); // the real box; TearDown puts the answerer back
    int LFormat = -1;
    QString LText;
    QTimer LCloser;
    QObject::connect(&LCloser, &QTimer::timeout, [&] {
        if (auto* LBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            LFormat = int(LBox->textFormat());
            LText = LBox->text();
            LBox->accept();
        }
    });
    LCloser.start(20);
    EXPECT_EQ(CheckInternetConnection(), icServiceMessage);
    EXPECT_EQ(LFormat, int(Qt::PlainText));
    EXPECT_EQ(LText, LNotice);
}

TEST_F(WebConnectionTest, TransportErrorsSayWhatTheProgramSays)
{
    // The transport sits below the program's texts and keeps its own copy of this one.
    const QString LUrl = FServer.BaseUrl() + QStringLiteral("/Nimbo/Missing.php");
    try {
        HttpGetText(LUrl);
        FAIL() << "no error for a missing page";
    } catch (const EHttpError& AError) {
        EXPECT_EQ(AError.Message(), TesResourceString::CannotOpenUrl(LUrl));
    }
}

} // namespace
