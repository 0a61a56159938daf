#include "WholeProgramTest.h"
#include "browse/CountsCache.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraGenerateCollection.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Backstage.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraStartup.h"

#include <QToolButton>

#include <csignal>
#include <functional>

// The counts of the Collection window's lists are kept between runs: a run that counted
// them leaves them for the next start, however it ended, so a collection unchanged since
// shows its lists at once.

namespace {

class ProgramCounts : public WholeProgramTest
{
protected:
    ::testing::AssertionResult Start()
    {
        return StartProgramOn(FPath, "http://127.0.0.1:1", [](const QString& AUserFolder) {
            TIniFile(AUserFolder + QStringLiteral("General.ini"))
                .WriteBool(QStringLiteral("Main"), QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), false);
        });
    }
};

// A freshly generated collection: its first run also stores how many countries it holds
// (the Home tab's figure), a write that changes nothing the lists count.
TEST_F(ProgramCounts, ARunThatCountedKeepsItsCountsWhicheverWayItEnds)
{
    const auto closeButton = [](ProgramCounts*) { MainWindow()->close(); };
    const auto exitButton = [](ProgramCounts* ATest) { ASSERT_TRUE(ATest->ClickExit()); };
    const auto sigterm = [](ProgramCounts* ATest) { ATest->RaiseSignal(SIGTERM); };
    const struct
    {
        const char* Way;
        std::function<void(ProgramCounts*)> End;
    } cases[] = {
        { "close button", closeButton },
        { "Exit", exitButton },
        { "SIGTERM", sigterm },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        ASSERT_NO_THROW(FPath = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Generated.fdb")));
        {
            TFbConnection connection;
            connection.SetParams(TDMVelora::ConnectionParams(FPath));
            connection.Open();
            TGenerateCollectionOptions options;
            options.Count = 300;
            GenerateCollection(&connection, options);
            connection.Close();
        }
        ASSERT_TRUE(Start());
        TfrmVeloraCollection* collection = OpenCollection();
        ASSERT_NE(collection, nullptr);
        ASSERT_TRUE(WaitFor([collection] {
            return !collection->FViewByList->CountsPending() && !collection->FStatusTree->CountsPending();
        }));
        const QStringList counted { collection->FViewByList->tabFilteredBy->SQL(),
            collection->FStatusTree->tabViewByStatusList->SQL() };
        ASSERT_NO_FATAL_FAILURE(c.End(this));
        ASSERT_TRUE(EndProgram());
        ForgetProgramEndRequest();

        // The next start has them before the window asks.
        TCountsCache().Clear();
        ASSERT_TRUE(Start());
        for (const QString& sql : counted)
            EXPECT_TRUE(TCountsCache::IsKept(DMVelora->ADConnection1, sql)) << sql.toStdString();
        RaiseSignal(SIGTERM);
        ASSERT_TRUE(EndProgram());
        ForgetProgramEndRequest();
    }
}

} // namespace
