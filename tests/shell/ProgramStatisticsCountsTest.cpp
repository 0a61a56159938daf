#include "ConnectionHolder.h"
#include "WholeProgramTest.h"
#include "browse/VeloraMarkCheck.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraMarks.h"
#include "output/FormVeloraStatistics.h"
#include "output/StatisticsChart.h"
#include "output/StatisticsGroupings.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/NavigationPane.h"
#include "shell/FormVeloraMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QToolButton>

#include <optional>

// The Statistics window counts the whole collection while the user waits: the work the
// program does in the background on the same file waits until the counts are in, so the
// same grouping takes the same time whenever it is chosen.

namespace {

class ProgramStatisticsCounts : public WholeProgramTest
{
protected:
    TfrmVeloraStatistics* OpenStatistics()
    {
        if (!Click(MainWindow()->NavBar->Group(TfrmVeloraMain::giStatistics)->Button()))
            return nullptr;
        auto* statistics = qobject_cast<TfrmVeloraStatistics*>(MainWindow()->GroupWindow(TfrmVeloraMain::giStatistics));
        if (!statistics || !WaitFor([statistics] { return Loaded(statistics); }))
            return nullptr;
        return statistics;
    }
    static bool Loaded(TfrmVeloraStatistics* AStatistics)
    {
        return AStatistics->tabStatistics->Active() && !AStatistics->Loading();
    }
};

// Counting by country asks whether every record's country name is known to be its
// country's; when it is not, it has the file checked. That check reads every record too:
// it waits until the counts the user asked for are in, and runs then.
TEST_F(ProgramStatisticsCounts, ACheckOfTheMarksWaitsForTheGroupingTheUserChose)
{
    ASSERT_TRUE(StartProgram());
    TfrmVeloraStatistics* statistics = OpenStatistics();
    ASSERT_NE(statistics, nullptr);
    TFbConnection* connection = DMVelora->ADConnection1;
    ASSERT_TRUE(VeloraCountryNamesInStep(connection));
    // Another tool wrote to the file: the names are no longer known in step.
    connection->SelectValue(
        QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(VeloraCountryNameMarkGenerator));
    ASSERT_FALSE(VeloraCountryNamesInStep(connection));
    TVeloraMarkCheck* check = TVeloraMarkCheck::Of(connection);

    // The counts' statement is held, as a slow one would be, until the check has ended or
    // has had ample time to.
    QComboBox* viewBy = statistics->cbViewBy;
    ASSERT_TRUE(Click(viewBy));
    ASSERT_TRUE(WaitFor([viewBy] { return viewBy->view()->isVisible(); }, 5000));
    std::optional<TConnectionHolder> held;
    held.emplace(connection);
    QElapsedTimer clock;
    clock.start();
    bool checkedMeanwhile = true;
    When([statistics, check, &clock] { return statistics->Loading() && (!check->Running() || clock.elapsed() > 3000); },
        [&] {
            checkedMeanwhile = VeloraCountryNamesInStep(connection);
            held->Release();
        },
        QStringLiteral("the counts did not start"), 30000, [&held] { held->Release(); });
    ASSERT_TRUE(ClickItem(viewBy->view(), viewBy->model()->index(sgCountry, 0)));
    ASSERT_TRUE(WaitFor([statistics] { return Loaded(statistics); }));
    held.reset();

    EXPECT_FALSE(checkedMeanwhile) << "the check ran beside the counts";
    EXPECT_EQ(statistics->LastError(), QString());
    EXPECT_FALSE(statistics->tvStatisticsChart->Items().isEmpty());
    // Once they are in, the check runs and finds the names in step.
    EXPECT_TRUE(WaitFor([connection] { return VeloraCountryNamesInStep(connection); }));
}

} // namespace
