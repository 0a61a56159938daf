/*
 * Tests index-selectivity upkeep on copies of collection template files. The fixture opens a
 * copied template, inserts records with a server-side loop that leaves statistics as they are, and
 * reads RDB$STATISTICS from the system index table. The tests check when IndexStatisticsStale
 * reports stale and that KeepIndexStatisticsCurrent recomputes only then. They also check that
 * generating a collection or creating the sample leaves statistics current. Finally, opening a
 * file through the data module must mend stale statistics and remake dropped sort indexes.
 */
#include "data/VeloraIndexStatistics.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraGenerateCollection.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

// The index selectivities the engine plans with, on real collection files: made current by
// the work that adds many records, found stale on files that grew without them.

namespace {

class VeloraIndexStatistics : public ::testing::Test
{
protected:
    void Open(TTestDatabase::TKind AKind)
    {
        FPath = TTestDatabase::Copy(AKind, QStringLiteral("statistics.fdb"));
        FConnection.SetParams(TDMVelora::ConnectionParams(FPath));
        FConnection.Open();
    }
    void TearDown() override { FConnection.Close(); }

    // Records added the way an older program or another tool would: no statistics after.
    void InsertRecords(int ACount)
    {
        // A single EXECUTE BLOCK inserts ACount numbered records, all under the lowest country ID.
        FConnection.Execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                           "INSERT INTO STM_COLLECTION (NAME, COU_ID) VALUES ('Stamp ' || :I, "
                                           "(SELECT FIRST 1 ID FROM STM_COUNTRY ORDER BY ID)); I = I + 1; END END")
                                .arg(ACount));
    }

    // Returns the largest selectivity among the indexes matching the condition. For a unique key
    // it is 1 divided by the row count, so 400 rows give 0.0025.
    double Selectivity(const QString& AIndexCondition)
    {
        return FConnection
            .SelectValue(QStringLiteral("SELECT MAX(RDB$STATISTICS) FROM RDB$INDICES WHERE ") + AIndexCondition)
            .toDouble();
    }
    double PrimaryKeySelectivity()
    {
        // Finds the primary-key index of STM_COLLECTION through its constraint, so its generated
        // name does not matter.
        return Selectivity(QStringLiteral("RDB$INDEX_NAME = (SELECT RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS "
                                          "WHERE RDB$RELATION_NAME = 'STM_COLLECTION' AND RDB$CONSTRAINT_TYPE = "
                                          "'PRIMARY KEY')"));
    }

    QString FPath;
    TFbConnection FConnection;
};

TEST_F(VeloraIndexStatistics, RecordsAddedWithoutThemMakeThemStaleAndAnUpdateMendsThem)
{
    Open(TTestDatabase::tdEmpty);
    // An empty template holds too few records to count as stale.
    EXPECT_FALSE(IndexStatisticsStale(&FConnection)) << "a few records are not worth a recomputation";
    InsertRecords(400);
    EXPECT_TRUE(IndexStatisticsStale(&FConnection));

    // KeepIndexStatisticsCurrent returns true when it recomputed, and false on the later call
    // because nothing is stale by then.
    EXPECT_TRUE(KeepIndexStatisticsCurrent(&FConnection));
    EXPECT_NEAR(PrimaryKeySelectivity(), 1.0 / 400, 1e-9);
    // The country key: 400 records under one country.
    EXPECT_NEAR(Selectivity(QStringLiteral("RDB$RELATION_NAME = 'STM_COLLECTION' AND RDB$SEGMENT_COUNT = 1 AND "
                                           "RDB$INDEX_NAME IN (SELECT RDB$INDEX_NAME FROM RDB$INDEX_SEGMENTS WHERE "
                                           "RDB$FIELD_NAME = 'COU_ID')")),
        1.0, 1e-9);
    EXPECT_FALSE(IndexStatisticsStale(&FConnection));
    EXPECT_FALSE(KeepIndexStatisticsCurrent(&FConnection));

    // A small change after that is not stale; a large one is.
    InsertRecords(50);
    // Adding 50 records on top of 400 is not stale, but deleting every record is.
    EXPECT_FALSE(IndexStatisticsStale(&FConnection));
    FConnection.Execute(QStringLiteral("DELETE FROM STM_COLLECTION"));
    EXPECT_TRUE(IndexStatisticsStale(&FConnection));
}

TEST_F(VeloraIndexStatistics, GenerationAndCreationWithSampleRecordsLeaveThemCurrent)
{
    Open(TTestDatabase::tdEmpty);
    TGenerateCollectionOptions options;
    options.Count = 300;
    GenerateCollection(&FConnection, options);
    EXPECT_FALSE(IndexStatisticsStale(&FConnection));
    // Generating 300 records must leave the primary key at 1/300 without a separate update.
    EXPECT_NEAR(PrimaryKeySelectivity(), 1.0 / 300, 1e-9);
    // The named index must also hold a non-zero selectivity after generation.
    EXPECT_GT(Selectivity(QStringLiteral("RDB$INDEX_NAME = 'IDX_STM_COL_STA_LINK2'")), 0.0);
    FConnection.Close();

    // The sample template is made by the program's own creation code.
    Open(TTestDatabase::tdSample);
    const qint64 records = FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();
    ASSERT_GT(records, 0);
    EXPECT_NEAR(PrimaryKeySelectivity(), 1.0 / records, 1e-9);
}

TEST_F(VeloraIndexStatistics, OpeningAFileWithStaleOnesMendsThemAndAddsMissingSortIndexes)
{
    Open(TTestDatabase::tdEmpty);
    InsertRecords(500);
    // A file made before the sort indexes existed.
    FConnection.Execute(QStringLiteral("DROP INDEX IDX_STM_COLLECTION13"));
    FConnection.Execute(QStringLiteral("DROP INDEX IDX_STM_COLLECTION16"));
    // EnsureVeloraIndexes returns how many indexes it made: the two dropped ones first, then none
    // on a repeat call.
    EXPECT_EQ(EnsureVeloraIndexes(&FConnection), 2);
    EXPECT_EQ(EnsureVeloraIndexes(&FConnection), 0);
    // One index is dropped again, so opening the file through the data module has to remake it.
    FConnection.Execute(QStringLiteral("DROP INDEX IDX_STM_COLLECTION13"));
    FConnection.Close();

    TTestVelora velora;
    ASSERT_TRUE(velora.DM().SetConnection(FPath));
    // SetConnection must mend the statistics of the 500 inserted records while opening the file.
    EXPECT_FALSE(IndexStatisticsStale(velora.DM().ADConnection1));
    velora.DM().ADConnection2->Close();
    velora.DM().ADConnection1->Close();
    FConnection.Open();
    EXPECT_NEAR(PrimaryKeySelectivity(), 1.0 / 500, 1e-9);
    // In RDB$INDICES an RDB$INDEX_TYPE of 1 marks a descending index.
    EXPECT_EQ(FConnection
                  .SelectValue(QStringLiteral("SELECT RDB$INDEX_TYPE FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                                              "'IDX_STM_COLLECTION13'"))
                  .toInt(),
        1)
        << "made again, descending";
}

} // namespace
