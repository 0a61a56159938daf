#include "browse/BackgroundStatements.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// Background statements on a real collection file give way to work the user waits for:
// they wait while it runs, and one that was running is stopped and runs again after it.

namespace {

class BackgroundStatementsForeground : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FParams = TDMVelora::ConnectionParams(TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("bg.fdb")));
    }

    // A statement on the batch's own attachment; with AHold it stands in for a long one:
    // it ends only when the test lets it or the batch is dropped.
    TBackgroundStatements::TWork Work(bool AHold)
    {
        return [this, AHold](TFbConnection& AConnection, const std::atomic_bool& ADropped) {
            ++FStarts;
            while (AHold && !ADropped && !FFinish)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return QVector<TDataSetFetch> { TDataSet::Fetch(
                &AConnection, QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"), {}) };
        };
    }

    TBackgroundStatements::TArrived Arrived()
    {
        return [this](const QVector<TDataSetFetch>& AFetches) {
            ++FArrivals;
            FRows = AFetches.isEmpty() || AFetches.first().Rows.isEmpty()
                ? -1
                : AFetches.first().Rows.first().value(0).toInt();
        };
    }

    TFbConnectionParams FParams;
    std::atomic<int> FStarts { 0 };
    std::atomic_bool FFinish { false };
    int FArrivals = 0;
    int FRows = -1;
};

TEST_F(BackgroundStatementsForeground, ABatchStartedMeanwhileWaitsForTheForegroundWork)
{
    TBackgroundStatements statements;
    {
        const TForegroundWork foreground;
        statements.StartWork(FParams, Work(false), Arrived());
        EXPECT_TRUE(statements.Running());
        EXPECT_FALSE(QTest::qWaitFor([this] { return FStarts > 0; }, 300)) << "ran beside the foreground work";
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return FArrivals > 0; }, 30000));
    EXPECT_EQ(FStarts, 1);
    EXPECT_EQ(FArrivals, 1);
    EXPECT_GT(FRows, 0);
    EXPECT_FALSE(statements.Running());
}

TEST_F(BackgroundStatementsForeground, ARunningBatchStopsAndRunsAgainFromItsStartAfterIt)
{
    TBackgroundStatements statements;
    statements.StartWork(FParams, Work(true), Arrived());
    ASSERT_TRUE(QTest::qWaitFor([this] { return FStarts == 1; }, 30000));
    {
        const TForegroundWork foreground;
        // Nested foreground work is the same work.
        const TForegroundWork nested;
        EXPECT_FALSE(QTest::qWaitFor([this] { return FArrivals > 0 || FStarts > 1; }, 300));
        EXPECT_TRUE(statements.Running()) << "its results are still to come";
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return FStarts == 2; }, 30000));
    FFinish = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return FArrivals > 0; }, 30000));
    EXPECT_FALSE(QTest::qWaitFor([this] { return FArrivals > 1; }, 300)) << "the stopped run's results arrived too";
    EXPECT_EQ(FStarts, 2);
    EXPECT_GT(FRows, 0);
}

// A batch given up while it waits never runs.
TEST_F(BackgroundStatementsForeground, ACancelledWaitingBatchNeverRuns)
{
    TBackgroundStatements statements;
    {
        const TForegroundWork foreground;
        statements.StartWork(FParams, Work(false), Arrived());
        statements.Cancel(false);
        EXPECT_FALSE(statements.Running());
    }
    EXPECT_FALSE(QTest::qWaitFor([this] { return FStarts > 0 || FArrivals > 0; }, 300));
}

} // namespace
