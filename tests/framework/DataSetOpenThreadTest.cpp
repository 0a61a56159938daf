/*
 * Runs TDataSetOpenThread against a copy of the test database. One test opens a slow query while a
 * timer keeps ticking, which shows the event loop is not blocked. The other test checks that a bad
 * column or a closed connection gives back an error instead of an open data set.
 */
#include "framework/DataSetOpenThread.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <QTimer>

#include <gtest/gtest.h>

// The background open: rows arrive on the user-interface thread while its event loop
// keeps running, and a failure comes back as the engine's message.

namespace {

class DataSetOpenThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test works on a fresh copy of the test database, so one test closing the connection
        // does not reach another.
        FConnection.SetParams(TDMVelora::ConnectionParams(TTestDatabase::Copy()));
        FConnection.Open();
        FDataSet.setObjectName(QStringLiteral("qryTest"));
        FDataSet.SetConnection(&FConnection);
    }

    TFbConnection FConnection;
    TDataSet FDataSet;
};

} // namespace

TEST_F(DataSetOpenThreadTest, RowsArriveWhileTheWindowKeepsRunning)
{
    // Long enough for the event loop to go round many times.
    FDataSet.SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM STM_COUNTRY A, STM_KEYWORDS B, STM_COUNTRY C "
                                   "WHERE C.ID < 40"));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();

    TDataSetOpenThread thread(&FDataSet);
    // WaitAndAdopt blocks the test, yet the timer's ticks still count, so it must keep processing
    // events while the worker runs.
    EXPECT_TRUE(thread.WaitAndAdopt(nullptr));
    EXPECT_TRUE(*thread.FFinished);
    EXPECT_FALSE(thread.FError);
    EXPECT_GT(ticks, 2);
    ASSERT_TRUE(FDataSet.Active());
    EXPECT_GT(FDataSet.FieldByName(QStringLiteral("N"))->AsLargeInt(), 0);
}

TEST_F(DataSetOpenThreadTest, FailureCarriesTheEngineMessage)
{
    FDataSet.SetSQL(QStringLiteral("SELECT NO_SUCH_COLUMN FROM STM_COUNTRY"));
    QString error;
    // The static helper reports failure through the string pointer and leaves the data set
    // inactive.
    EXPECT_FALSE(TDataSetOpenThread::OpenDataSet(&FDataSet, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NO_SUCH_COLUMN"))) << error.toStdString();
    EXPECT_FALSE(FDataSet.Active());

    // With the connection closed before the thread starts, the threaded path has to fail as well.
    FConnection.Close();
    FDataSet.SetSQL(QStringLiteral("SELECT ID FROM STM_COUNTRY"));
    TDataSetOpenThread thread(&FDataSet);
    EXPECT_FALSE(thread.WaitAndAdopt(nullptr));
    EXPECT_TRUE(thread.FError);
    EXPECT_FALSE(thread.FErrorMessage.isEmpty());
}
