#include "browse/CountsCache.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

// Kept aggregate results on a real collection. A statement that answers differently on
// every run (a new UUID) shows whether a result was fetched again or kept.

namespace {

class CountsCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { FVelora.OpenCopy(); }

    QString Fetch(const QString& ASql)
    {
        FDataSet.SetConnection(FVelora.DM().ADConnection1);
        FDataSet.SetSQL(ASql);
        FCache.OpenDataSet(&FDataSet, nullptr);
        return FDataSet.FieldCount() == 0 ? QString() : FDataSet.FieldByName(QStringLiteral("V"))->AsString();
    }

    TTestVelora FVelora;
    TDataSet FDataSet;
    TCountsCache FCache;
};

const QString Fresh = QStringLiteral("SELECT UUID_TO_CHAR(GEN_UUID()) AS V FROM RDB$DATABASE");
const QString Other = QStringLiteral("SELECT UUID_TO_CHAR(GEN_UUID()) AS V FROM RDB$DATABASE WHERE 1 = 1");

TEST_F(CountsCacheTest, KeptUntilTheProgramCommitsAChange)
{
    const QString first = Fetch(Fresh);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(Fetch(Fresh), first) << "nothing changed: kept";
    const QString other = Fetch(Other);
    EXPECT_NE(other, first) << "another statement has its own result";
    EXPECT_EQ(Fetch(Fresh), first);

    // Reads change nothing; a committed write on any connection does.
    FVelora.DM().ADConnection2->Select(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"));
    EXPECT_EQ(Fetch(Fresh), first);
    FVelora.DM().ADConnection1->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES ('New')"));
    const QString afterInsert = Fetch(Fresh);
    EXPECT_NE(afterInsert, first);
    EXPECT_EQ(Fetch(Fresh), afterInsert);
    EXPECT_NE(Fetch(Other), other);

    FCache.Clear();
    EXPECT_NE(Fetch(Fresh), afterInsert);
}

TEST_F(CountsCacheTest, AFailedFetchRaisesAndIsNotKept)
{
    FDataSet.SetConnection(FVelora.DM().ADConnection1);
    FDataSet.SetSQL(QStringLiteral("SELECT NO_SUCH_COLUMN AS V FROM STM_COLLECTION"));
    EXPECT_THROW(FCache.OpenDataSet(&FDataSet, nullptr), EDataSetError);
    EXPECT_FALSE(FDataSet.Active());
    EXPECT_THROW(FCache.OpenDataSet(&FDataSet, nullptr), EDataSetError);
}

// Two windows' lists with the same statement: the second takes what the first fetched.
TEST_F(CountsCacheTest, KeptResultsAreSharedByEveryCache)
{
    const QString first = Fetch(Fresh);
    TCountsCache other;
    TDataSet list;
    list.SetConnection(FVelora.DM().ADConnection1);
    list.SetSQL(Fresh);
    ASSERT_TRUE(other.OpenKept(&list));
    EXPECT_EQ(list.FieldByName(QStringLiteral("V"))->AsString(), first);
}

// A file opened again at the same path (a restored backup, another copy) may hold other
// data though the program wrote nothing: what was kept for the old attachment is not taken.
TEST_F(CountsCacheTest, AFileOpenedAgainCountsAgain)
{
    const QString first = Fetch(Fresh);
    TFbConnection* connection = FVelora.DM().ADConnection1;
    connection->Close();
    connection->Open();
    EXPECT_FALSE(TCountsCache::IsKept(connection, Fresh));
    EXPECT_NE(Fetch(Fresh), first);
}

} // namespace
