#include "platform/TerminationSignals.h"

#include "FbTestDatabase.h"

#include <QSignalSpy>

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
        ASSERT_TRUE(LSpy.wait(2000)) << "signal " << LSignal;
        EXPECT_EQ(LSpy.first().first().toInt(), LSignal);
        EXPECT_EQ(LConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM OWNERS")), QVariant(3))
            << "signal " << LSignal;
    }
}

} // namespace
