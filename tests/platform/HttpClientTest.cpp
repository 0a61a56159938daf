/*
 * Tests the HTTP GET helper against a local catalog test server. Each test scripts the server's
 * replies or faults and calls HttpGetText, directly or through ErrorOf. It then checks the
 * returned bytes, the requests the server recorded, or the kind, status, message and detail of the
 * EHttpError raised. The fixture saves the process-wide timeouts and starts the server before each
 * test, then restores the timeouts and allows requests again afterwards, because SetHttpTimeouts
 * and AbortAllHttpRequests change state that outlives a single test. Tests that need a request in
 * flight run it on a std::async thread and order their steps with the server's WaitForRequests and
 * an atomic abort flag.
 */
#include "platform/net/HttpClient.h"

#include "CatalogTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timeouts are saved before any test changes them, so TearDown can put back exactly
        // what was in force; a fatal failure of Start skips the test body.
        FSavedTimeouts = HttpTimeouts();
        ASSERT_TRUE(FServer.Start());
    }
    void TearDown() override
    {
        // Without these two calls, a test that shortened the timeouts or aborted all requests
        // would leave later tests in the same process with short deadlines, or with every request
        // failing as aborted.
        SetHttpTimeouts(FSavedTimeouts);
        AllowHttpRequests();
    }

    QString Url(const QString& APathAndQuery) const { return FServer.BaseUrl() + APathAndQuery; }

    // Runs the request and returns the error it raised; fails the test when it succeeded.
    static EHttpError ErrorOf(
        const QString& AUrl, const std::atomic_bool* AAbort = nullptr, const THttpLimits& ALimits = THttpLimits())
    {
        try {
            const QByteArray LBody = HttpGetText(AUrl, AAbort, ALimits);
            ADD_FAILURE() << "request succeeded with " << LBody.size() << " bytes: " << qPrintable(AUrl);
        } catch (const EHttpError& AError) {
            return AError;
        }
        // Reached only after ADD_FAILURE has already failed the test; the placeholder error just
        // lets the caller go on with its checks.
        return EHttpError(THttpErrorKind::hekConnection, QString(), 0, QString());
    }

    TCatalogTestServer FServer;
    THttpTimeouts FSavedTimeouts;
};

TEST_F(HttpClientTest, ReturnsTheBodyBytesUnchanged)
{
    // Multi-byte UTF-8, a NUL and a CR LF must come through as they were sent.
    const QByteArray LBody
        = QStringLiteral("Côte d'Ivoire – Zürich ✓\r\nline two").toUtf8() + QByteArray(1, '\0') + "end";
    FServer.SetReply(CatalogPath::Probe, LBody);
    EXPECT_EQ(HttpGetText(Url(CatalogPath::Probe)), LBody);

    // A body far larger than any network piece arrives whole.
    EXPECT_EQ(HttpGetText(Url(CatalogPath::SetupPrefix + QStringLiteral("2014"))), FServer.SetupFile());

    // An empty body must come back as an empty array, not as an error.
    FServer.SetReply(CatalogPath::Probe, QByteArray());
    EXPECT_EQ(HttpGetText(Url(CatalogPath::Probe)), QByteArray());
}

TEST_F(HttpClientTest, SendsAgentAndNoCacheHeaders)
{
    HttpGetText(Url(CatalogPath::Probe));
    ASSERT_EQ(FServer.Requests().size(), 1);
    const TCatalogRequest LRequest = FServer.Requests().first();
    // The request line carries only the path and query, not the scheme and host.
    EXPECT_EQ(LRequest.Line, QStringLiteral("GET /Common/IsInternetConnection.php HTTP/1.1"));
    // The agent is the test executable's file name without its directory.
    EXPECT_EQ(LRequest.Headers.value(QStringLiteral("user-agent")),
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(LRequest.Headers.value(QStringLiteral("cache-control")), QStringLiteral("no-cache"));
    EXPECT_EQ(LRequest.Headers.value(QStringLiteral("pragma")), QStringLiteral("no-cache"));
}

TEST_F(HttpClientTest, FollowsRedirects)
{
    FServer.SetRedirect(CatalogPath::Probe, CatalogPath::LatestVersion + QStringLiteral("?p1=1&p2=1017"));
    FServer.SetLatestVersion(
        QStringLiteral("1032"), QStringLiteral("Velora"), QStringLiteral("2014"), QStringLiteral("setup.exe"));
    EXPECT_EQ(HttpGetText(Url(CatalogPath::Probe)), QByteArray("1032"));
    // Two requests show the redirect was followed by a fresh GET, with the target's query kept
    // unchanged.
    EXPECT_EQ(FServer.RequestTargets(),
        (QStringList { CatalogPath::Probe, CatalogPath::LatestVersion + QStringLiteral("?p1=1&p2=1017") }));
}

TEST_F(HttpClientTest, ErrorStatusesFailWithTheUrl)
{
    struct TCase
    {
        const char* Name;
        QString Target;
        int Status;
        std::function<void(TCatalogTestServer&)> Script;
    };
    // The unknown path needs no script because the server answers 404 on its own; the other cases
    // set a fault or a reply with an explicit status.
    const TCase LCases[] = {
        { "unknown path", QStringLiteral("/Nimbo/Missing.php?p1=en"), 404, [](TCatalogTestServer&) {} },
        { "server fault", CatalogPath::Probe, 500,
            [](TCatalogTestServer& AServer) { AServer.SetFault(CatalogPath::Probe, TCatalogFault::cfServerError); } },
        { "refused with a body", CatalogPath::Probe, 403,
            [](TCatalogTestServer& AServer) { AServer.SetReply(CatalogPath::Probe, "go away", 403); } },
        { "first failing status", CatalogPath::Probe, 400,
            [](TCatalogTestServer& AServer) { AServer.SetReply(CatalogPath::Probe, "bad", 400); } },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Name);
        // Clearing first keeps one case's fault or reply from carrying into the next.
        FServer.ClearScripts();
        LCase.Script(FServer);
        const QString LUrl = Url(LCase.Target);
        const EHttpError LError = ErrorOf(LUrl);
        EXPECT_EQ(LError.Kind(), THttpErrorKind::hekHttpStatus);
        EXPECT_EQ(LError.HttpStatus(), LCase.Status);
        // The message names the full URL that was asked for, query included.
        EXPECT_EQ(LError.Message(), QStringLiteral("Cannot open URL ") + LUrl);
    }
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectionError)
{
    const QString LUrl = Url(CatalogPath::Probe);
    // With the server stopped nothing listens at that URL, so the connection is refused rather
    // than answered.
    FServer.Stop();
    const EHttpError LError = ErrorOf(LUrl);
    EXPECT_EQ(LError.Kind(), THttpErrorKind::hekConnection);
    EXPECT_EQ(LError.HttpStatus(), 0);
    EXPECT_EQ(LError.Message(), QStringLiteral("Cannot open URL ") + LUrl);
    // The message stays generic while Detail carries the underlying reason.
    EXPECT_FALSE(LError.Detail().isEmpty());
}

TEST_F(HttpClientTest, OnlyWebAddressesAreFetched)
{
    // A service reply or a record could carry any address; local files must stay out of reach.
    FServer.SetRedirect(CatalogPath::Probe, QStringLiteral("file:///etc/hostname"));
    // Both a direct file URL and a redirect to one fail as connection errors, and the message
    // names the URL the caller asked for, not the redirect target.
    for (const QString& LUrl : { QStringLiteral("file:///etc/hostname"), Url(CatalogPath::Probe) }) {
        SCOPED_TRACE(qPrintable(LUrl));
        const EHttpError LError = ErrorOf(LUrl);
        EXPECT_EQ(LError.Kind(), THttpErrorKind::hekConnection);
        EXPECT_EQ(LError.Message(), QStringLiteral("Cannot open URL ") + LUrl);
    }
}

TEST_F(HttpClientTest, DroppedConnectionIsAnErrorNotAShortReply)
{
    FServer.SetFault(CatalogPath::LookupList, TCatalogFault::cfDropMidBody);
    // A body cut off partway must raise an error, not return the bytes read so far.
    const EHttpError LError = ErrorOf(Url(CatalogPath::LookupList + QStringLiteral("?p1=en")));
    EXPECT_EQ(LError.Kind(), THttpErrorKind::hekConnection);
}

TEST_F(HttpClientTest, AbortFlagEndsAHungRequestAtOnce)
{
    FServer.SetFault(CatalogPath::Probe, TCatalogFault::cfHang);
    std::atomic_bool LAbort { false };
    QElapsedTimer LSinceAbort;
    auto LRequest = std::async(std::launch::async, [&] { return ErrorOf(Url(CatalogPath::Probe), &LAbort); });
    // Waiting until the server holds the request ensures the abort below hits a request in flight,
    // not one that has not started.
    ASSERT_TRUE(FServer.WaitForRequests(1, 30000));
    // The server holds the request; nothing would end it for the next 30 seconds.
    EXPECT_EQ(LRequest.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    LSinceAbort.start();
    LAbort = true;
    ASSERT_EQ(LRequest.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Far below the 30 s the server would hold it; roomy for a loaded machine.
    EXPECT_LT(LSinceAbort.elapsed(), 10000);
    EXPECT_EQ(LRequest.get().Kind(), THttpErrorKind::hekAborted);
}

TEST_F(HttpClientTest, AbortFlagSetBeforehandFailsAtOnce)
{
    // Set before the call, the flag fails the request without waiting on the server.
    std::atomic_bool LAbort { true };
    EXPECT_EQ(ErrorOf(Url(CatalogPath::Probe), &LAbort).Kind(), THttpErrorKind::hekAborted);
}

TEST_F(HttpClientTest, SilentServerTimesOut)
{
    // Only the low-speed limit is shortened; with a silent server it should end the request well
    // before the 20 s bound below.
    THttpTimeouts LShort;
    LShort.LowSpeedSeconds = 1;
    SetHttpTimeouts(LShort);
    FServer.SetFault(CatalogPath::Probe, TCatalogFault::cfHang);
    QElapsedTimer LTimer;
    LTimer.start();
    const EHttpError LError = ErrorOf(Url(CatalogPath::Probe));
    EXPECT_EQ(LError.Kind(), THttpErrorKind::hekConnection);
    EXPECT_LT(LTimer.elapsed(), 20000);
}

// One byte every half second passes any low-speed limit; only the overall deadline ends it.
TEST_F(HttpClientTest, ATricklingServerIsCutOffAtTheDeadline)
{
    FServer.SetFault(CatalogPath::Probe, TCatalogFault::cfTrickle);
    struct TCase
    {
        const char* Name;
        THttpTimeouts Timeouts;
        THttpLimits Limits;
    };
    THttpLimits LOwnDeadline;
    LOwnDeadline.TotalSeconds = 2;
    // In the first case the process-wide third value of 2 must fire; in the second that value is
    // 600 and the request's own TotalSeconds of 2 must win. Both therefore report "within 2 s".
    const TCase LCases[] = {
        { "process-wide deadline", { 15000, 30, 2 }, THttpLimits() },
        { "the request's own deadline", { 15000, 30, 600 }, LOwnDeadline },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Name);
        SetHttpTimeouts(LCase.Timeouts);
        QElapsedTimer LTimer;
        LTimer.start();
        const EHttpError LError = ErrorOf(Url(CatalogPath::Probe), nullptr, LCase.Limits);
        EXPECT_EQ(LError.Kind(), THttpErrorKind::hekConnection);
        EXPECT_TRUE(LError.Detail().contains(QStringLiteral("within 2 s"))) << LError.Detail().toStdString();
        // The request must not end before its 2-second deadline; the 100 ms margin allows for
        // timer granularity.
        EXPECT_GE(LTimer.elapsed(), 1900);
        EXPECT_LT(LTimer.elapsed(), 30000);
    }
}

TEST_F(HttpClientTest, AReplyPastItsCapIsRefusedWithAClearMessage)
{
    struct TCase
    {
        qint64 BodyBytes;
        qint64 MaxBytes;
        bool Refused;
    };
    // A body of exactly 65536 bytes passes and 65537 is refused. MaxBytes 0 removes the cap, so 20
    // MB then arrives whole. Every refused case has a 64 KB cap, which is why the expected message
    // names 64 KB.
    const TCase LCases[] = {
        { 64 * 1024, 64 * 1024, false }, { 64 * 1024 + 1, 64 * 1024, true },
        { 20 * 1024 * 1024, 64 * 1024, true }, // refused as it arrives, not after
        { 20 * 1024 * 1024, 0, false }, // no cap
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(testing::Message() << LCase.BodyBytes << " bytes, cap " << LCase.MaxBytes);
        const QByteArray LBody(LCase.BodyBytes, 'x');
        FServer.SetReply(CatalogPath::Probe, LBody);
        THttpLimits LLimits;
        LLimits.MaxBytes = LCase.MaxBytes;
        const QString LUrl = Url(CatalogPath::Probe);
        if (!LCase.Refused) {
            EXPECT_EQ(HttpGetText(LUrl, nullptr, LLimits).size(), LCase.BodyBytes);
            continue;
        }
        const EHttpError LError = ErrorOf(LUrl, nullptr, LLimits);
        EXPECT_EQ(LError.Kind(), THttpErrorKind::hekTooLarge);
        EXPECT_EQ(LError.Message(),
            QStringLiteral("The reply from %1 is larger than the 64 KB allowed and was refused.").arg(LUrl));
    }
}

// The program is ending: a running request stops whatever flag its caller holds, and no
// new one starts.
TEST_F(HttpClientTest, AbortingAllRequestsEndsRunningAndLaterOnes)
{
    FServer.SetFault(CatalogPath::Probe, TCatalogFault::cfTrickle);
    auto LRequest = std::async(std::launch::async, [&] { return ErrorOf(Url(CatalogPath::Probe)); });
    ASSERT_TRUE(FServer.WaitForRequests(1, 30000));
    // The running request gets no flag of its own, so only the process-wide abort can end it.
    AbortAllHttpRequests();
    EXPECT_TRUE(HttpRequestsAborted());
    ASSERT_EQ(LRequest.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(LRequest.get().Kind(), THttpErrorKind::hekAborted);

    FServer.ClearScripts();
    FServer.ClearRequests();
    // With no request recorded by the server, the aborted state must stop new requests before they
    // connect.
    EXPECT_EQ(ErrorOf(Url(CatalogPath::Probe)).Kind(), THttpErrorKind::hekAborted);
    EXPECT_TRUE(FServer.Requests().isEmpty());

    AllowHttpRequests();
    // With scripts cleared, the probe gives the server's default reply.
    EXPECT_EQ(HttpGetText(Url(CatalogPath::Probe)), QByteArray("OK"));
}

TEST_F(HttpClientTest, WorksFromSeveralThreadsAtOnce)
{
    // One request hangs meanwhile: the others must not wait for it.
    FServer.SetFault(CatalogPath::Probe, TCatalogFault::cfHang);
    std::atomic_bool LStopHung { false };
    // This request stays held by the server until LStopHung is set at the end.
    auto LHung = std::async(std::launch::async, [&] { return ErrorOf(Url(CatalogPath::Probe), &LStopHung); });

    const QStringList LTargets = {
        CatalogPath::LookupList + QStringLiteral("?p1=en"),
        CatalogPath::LookupList + QStringLiteral("?p1=de"),
        CatalogPath::RecCount + QStringLiteral("?&p1=83&p2&p3"),
        CatalogPath::SetupPrefix + QStringLiteral("2014"),
    };
    std::vector<std::future<QByteArray>> LWorkers;
    // Two rounds over four targets start eight workers, so worker index modulo 4 gives each one's
    // target.
    for (int LRound = 0; LRound < 2; ++LRound)
        for (const QString& LTarget : LTargets)
            LWorkers.push_back(std::async(std::launch::async, [this, LTarget] { return HttpGetText(Url(LTarget)); }));
    for (size_t LIndex = 0; LIndex < LWorkers.size(); ++LIndex) {
        // For example, worker 5 maps to 5 % 4 = 1, the German lookup list.
        const QString& LTarget = LTargets.at(int(LIndex % size_t(LTargets.size())));
        SCOPED_TRACE(qPrintable(LTarget));
        const QByteArray LBody = LWorkers[LIndex].get();
        // Each thread gets its own reply, not a neighbour's.
        if (LTarget.startsWith(CatalogPath::SetupPrefix))
            EXPECT_EQ(LBody, FServer.SetupFile());
        else if (LTarget.startsWith(CatalogPath::RecCount))
            EXPECT_EQ(LBody, QByteArray("10;5"));
        else
            EXPECT_EQ(LBody, HttpGetText(Url(LTarget)));
    }
    // Releasing the hung request lets get() return at once instead of waiting out the server's
    // hold.
    LStopHung = true;
    EXPECT_EQ(LHung.get().Kind(), THttpErrorKind::hekAborted);
}

} // namespace
