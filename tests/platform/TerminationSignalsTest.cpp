#include "platform/TerminationSignals.h"

#include "FbTestDatabase.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// The engine's own handlers shut it down on SIGTERM and SIGINT and leave the program
// running on dead attachments ("connection shutdown" on every later statement). Each
// request must reach the program instead, with the database still usable for the
// orderly close that follows.
TEST(TerminationSignals, EachRequestReachesTheProgramAndTheEngineKeepsWorking)
{
    TFbConnection LConnection;
    LConnection.ExecuteScript(FbTestScript(FbTestPath(QStringLiteral("signals"))));
    ASSERT_TRUE(LConnection.Connected());

    TTerminationSignals LSignals;
    ASSERT_TRUE(LSignals.Install());
    QSignalSpy LSpy(&LSignals, &TTerminationSignals::TerminationRequested);

    for (const int LSignal : { SIGTERM, SIGINT, SIGHUP }) {
        LSpy.clear();
        ASSERT_EQ(std::raise(LSignal), 0);
        ASSERT_TRUE(LSpy.wait(30000)) << "signal " << LSignal;
        EXPECT_EQ(LSpy.first().first().toInt(), LSignal);
        EXPECT_EQ(LConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM OWNERS")), QVariant(3))
            << "signal " << LSignal;
    }
}

} // namespace

namespace {

// The program installs its handlers before any database is open; the engine starts at the
// first attach of the process and puts its own on SIGTERM and SIGINT then. Installing
// again once the engine runs takes the signals back.
TEST(TerminationSignals, InstalledAgainAfterTheEngineStartedTheSignalsStayTheProgramsOwn)
{
    TTerminationSignals LSignals;
    ASSERT_TRUE(LSignals.Install());
    QSignalSpy LSpy(&LSignals, &TTerminationSignals::TerminationRequested);

    TFbConnection LConnection;
    LConnection.ExecuteScript(FbTestScript(FbTestPath(QStringLiteral("signals-late"))));
    ASSERT_TRUE(LConnection.Connected());
    ASSERT_TRUE(LSignals.Install());

    for (const int LSignal : { SIGTERM, SIGINT }) {
        LSpy.clear();
        ASSERT_EQ(std::raise(LSignal), 0);
        ASSERT_TRUE(LSpy.wait(30000)) << "signal " << LSignal;
        // The engine's handler would stop it from a thread of its own a moment later:
        // the database must keep answering for a while, not only right after the signal.
        const auto LBroken = [&LConnection] {
            try {
                return LConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM OWNERS")) != QVariant(3);
            } catch (const std::exception&) {
                return true;
            }
        };
        EXPECT_FALSE(QTest::qWaitFor(LBroken, 1500)) << "signal " << LSignal;
    }
}

} // namespace
