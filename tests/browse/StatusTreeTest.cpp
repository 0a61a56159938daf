#include "browse/StatusTree.h"

#include "ViewByListTestFixture.h"
#include "browse/CollectionQueryBuilder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StatusTreeDatabase : public ViewByListTestFixture
{
protected:
    // "group: status (count)" lines as the model shows them, checks marked with "x".
    QStringList Shown() const
    {
        QStringList Lines;
        const QAbstractItemModel* Model = FTree.Model();
        for (int G = 0; G < Model->rowCount(); ++G) {
            const QModelIndex Group = Model->index(G, 0);
            for (int S = 0; S < Model->rowCount(Group); ++S) {
                const QModelIndex Status = Model->index(S, 0, Group);
                Lines << Group.data().toString() + QStringLiteral(": ") + Status.data().toString()
                        + (Status.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral(" x") : QString());
            }
        }
        return Lines;
    }
    int RecordsMatching(const QString& AClause) const
    {
        return Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL")
            + (AClause.isEmpty() ? QString() : QStringLiteral(" WHERE ") + AClause))
            .toInt();
    }

    TStatusTree FTree { &FVelora.DM() };
};

TEST_F(StatusTreeDatabase, ShowsTheStatusesInUseUnderSystem)
{
    QAbstractItemModelTester Tester(FTree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A status of the user's own, in a group of its own, with no record: neither shows.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_STATUS (NAME, IS_GROUP, POS, SYS) VALUES ('Mine', 1, 9, 0)"));
    Connection()->Execute(QStringLiteral("INSERT INTO STM_STATUS (NAME, GROUP_ID, IS_GROUP, POS, SYS) SELECT 'Unused', "
                                         "ID, 0, 1, 0 FROM STM_STATUS WHERE NAME = 'Mine'"));

    EXPECT_TRUE(FTree.SetViewByStatusGrid(false));
    EXPECT_EQ(Shown(),
        (QStringList {
            "System: all x", "System: undefined", "Status: Have (2)", "Status: Wish (1)", "Status: Trade (1)" }));
    EXPECT_EQ(FTree.StatusClause(), QString());
    EXPECT_EQ(FTree.tabViewByStatusGroup->SQL(), StatusGroupSql());
    EXPECT_FALSE(FTree.tabViewByStatusList->UpdatesPending() && FTree.tabViewByStatusList->ChangeCount() > 2);
}

TEST_F(StatusTreeDatabase, ChecksFilterAndSurviveARebuild)
{
    QAbstractItemModelTester Tester(FTree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(FTree.SetViewByStatusGrid(false));
    // Through the model, as the check box in the panel does.
    const QModelIndex StatusGroup = FTree.Model()->index(1, 0);
    ASSERT_TRUE(FTree.Model()->setData(FTree.Model()->index(0, 0, StatusGroup), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(FTree.SetViewByStatusChecks());
    FTree.SetChecked(StatusUndefinedId, true);
    EXPECT_TRUE(FTree.SetViewByStatusChecks());
    FTree.tmrViewByListStatus->stop();
    EXPECT_EQ(FTree.CheckedIds(), (QList<int> { Have, StatusUndefinedId }));
    // Have: R1, R3; no status: R4.
    EXPECT_EQ(RecordsMatching(FTree.StatusClause()), 3);

    // Another Have record: the count grows, the checks stay.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { R4, Have });
    EXPECT_TRUE(FTree.SetViewByStatusGrid(true));
    EXPECT_EQ(Shown(),
        (QStringList {
            "System: all", "System: undefined x", "Status: Have (3) x", "Status: Wish (1)", "Status: Trade (1)" }));

    const QVector<TCheckedRow> Rows = FTree.CheckedRows();
    EXPECT_EQ(
        BuildFilterCaption(Rows, QStringLiteral("Country"), {}).Caption, QStringLiteral("Status: Have, undefined"));
}

TEST_F(StatusTreeDatabase, AStatusThatIsGoneFallsBackToAll)
{
    ASSERT_TRUE(FTree.SetViewByStatusGrid(false));
    FTree.SetChecked(Wish, true);
    EXPECT_TRUE(FTree.SetViewByStatusChecks());
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { Wish });
    EXPECT_FALSE(FTree.SetViewByStatusGrid(true));
    EXPECT_EQ(FTree.CheckedIds(), QList<int> { StatusAllId });

    // Unchecking "all" itself turns it back on without a reload.
    FTree.SetChecked(StatusAllId, false);
    EXPECT_FALSE(FTree.SetViewByStatusChecks());
    EXPECT_EQ(FTree.CheckedIds(), QList<int> { StatusAllId });

    // Checking "all" over values clears them and asks for a reload.
    FTree.SetChecked(Have, true);
    FTree.SetChecked(Trade, true);
    FTree.SetChecked(StatusAllId, true);
    EXPECT_TRUE(FTree.SetViewByStatusChecks());
    EXPECT_EQ(FTree.CheckedIds(), QList<int> { StatusAllId });
}

// Counts after the page: a tree never built stays empty (no filter) until they come;
// a built one keeps what it shows and the checks the user has when they arrive.
TEST_F(StatusTreeDatabase, CountsFetchedLaterKeepTheTreeUntilTheyArrive)
{
    QAbstractItemModelTester Tester(FTree.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy Arrived(&FTree, &TStatusTree::CountsArrived);
    const auto arrive = [&Arrived] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Arrived.count() > 0; }, 30000));
        return Arrived.isEmpty() ? true : Arrived.takeFirst().at(0).toBool();
    };
    const QStringList Built
        = { "System: all x", "System: undefined", "Status: Have (2)", "Status: Wish (1)", "Status: Trade (1)" };

    EXPECT_TRUE(FTree.SetViewByStatusGridLater());
    EXPECT_TRUE(FTree.CountsPending());
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(FTree.StatusClause(), QString());
    EXPECT_TRUE(arrive());
    EXPECT_EQ(Shown(), Built);

    // Kept: at once.
    EXPECT_TRUE(FTree.SetViewByStatusGridLater());
    EXPECT_FALSE(FTree.CountsPending());

    // A new link: the old counts stay until the new ones come, with the check made meanwhile.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { R4, Have });
    EXPECT_TRUE(FTree.SetViewByStatusGridLater());
    EXPECT_EQ(Shown(), Built);
    FTree.SetChecked(Wish, true);
    EXPECT_TRUE(FTree.SetViewByStatusChecks());
    FTree.tmrViewByListStatus->stop();
    EXPECT_TRUE(arrive());
    EXPECT_EQ(Shown(),
        (QStringList {
            "System: all", "System: undefined", "Status: Have (3)", "Status: Wish (1) x", "Status: Trade (1)" }));

    // The checked status loses its last record: the arrival says the check is lost.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { Wish });
    EXPECT_TRUE(FTree.SetViewByStatusGridLater());
    EXPECT_FALSE(arrive());
    EXPECT_EQ(FTree.CheckedIds(), QList<int> { StatusAllId });
}

} // namespace
