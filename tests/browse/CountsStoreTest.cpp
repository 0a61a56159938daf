#include "browse/CountsCache.h"
#include "browse/CountsStore.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataVersion.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Counts kept between runs: the file's data version moves with every write to the
// counted tables, whatever writes them, and the counts of the last run are taken over
// only when it has not moved.

namespace {

// Every write to a counted table moves the version; a read does not.
TEST(VeloraDataVersion, EveryWriteToACountedTableMovesIt)
{
    TTestVelora velora;
    velora.OpenCopy();
    TFbConnection* connection = velora.DM().ADConnection1;
    qint64 version = ReadVeloraDataVersion(connection);
    ASSERT_GE(version, 0) << "an opened file gets the version and its triggers";
    EXPECT_EQ(EnsureVeloraDataVersion(connection), 0) << "nothing left to make";

    connection->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME) VALUES (5001, 'A')"));
    const QString statements[] = {
        QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'B' WHERE ID = 5001"),
        QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) SELECT 5001, MIN(ID) FROM STM_STATUS WHERE "
                       "IS_GROUP = 0"),
        QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (5001, 1)"),
        QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = 5001"),
        QStringLiteral("UPDATE STM_COUNTRY SET NAME = NAME WHERE ID = 1"),
        QStringLiteral("UPDATE STM_KEYWORDS SET NAME = NAME WHERE ID = 1"),
        QStringLiteral("UPDATE STM_STATUS SET POS = POS WHERE ID = (SELECT MIN(ID) FROM STM_STATUS)"),
        QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID = 5001"),
        QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = 5001"),
    };
    version = ReadVeloraDataVersion(connection);
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        connection->Execute(statement);
        const qint64 after = ReadVeloraDataVersion(connection);
        EXPECT_GT(after, version);
        version = after;
    }
    connection->Select(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"));
    EXPECT_EQ(ReadVeloraDataVersion(connection), version);
}

// A file made before the version existed cannot tell it until it gets its triggers.
TEST(VeloraDataVersion, AnOlderFileGetsItWhenOpened)
{
    TTestVelora velora;
    const QString path = velora.OpenCopy();
    TFbConnection* connection = velora.DM().ADConnection1;
    connection->Execute(QStringLiteral("DROP TRIGGER ") + VeloraDataVersionTriggerName(QStringLiteral("STM_COL_KEY_LINK")));
    EXPECT_EQ(ReadVeloraDataVersion(connection), -1) << "a write to the keyword links would pass unseen";
    velora.DM().ADConnection2->Close();
    connection->Close();
    ASSERT_TRUE(velora.DM().SetConnection(path));
    EXPECT_GE(ReadVeloraDataVersion(velora.DM().ADConnection1), 0);
}

class CountsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FPath = FVelora.OpenCopy();
        FCache.Clear();
    }
    void TearDown() override { FCache.Clear(); }

    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }
    // A statement that answers differently on every run shows whether it ran again.
    QString Fetch()
    {
        TDataSet data;
        data.SetConnection(Connection());
        data.SetSQL(QStringLiteral("SELECT UUID_TO_CHAR(GEN_UUID()) AS V FROM RDB$DATABASE"));
        FCache.OpenDataSet(&data, nullptr);
        return data.FieldByName(QStringLiteral("V"))->AsString();
    }
    // The program ends (the connection leaves the file) and starts again on it.
    void Restart()
    {
        FVelora.DM().ADConnection2->Close();
        Connection()->Close();
        FCache.Clear();
        ASSERT_TRUE(FVelora.DM().SetConnection(FPath));
    }

    QTemporaryDir FFolder;
    TTestVelora FVelora;
    QString FPath;
    TCountsCache FCache;
};

TEST_F(CountsStoreTest, AnUnchangedFileKeepsItsCountsAcrossARestart)
{
    TCountsStore store(Connection(), FFolder.path());
    const QString first = Fetch();
    Restart();
    EXPECT_EQ(Fetch(), first) << "taken from the last run";

    // Written by the program: counted again, and that count is the one kept next.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES ('New')"));
    const QString second = Fetch();
    EXPECT_NE(second, first);
    Restart();
    EXPECT_EQ(Fetch(), second);
}

TEST_F(CountsStoreTest, AFileWrittenElsewhereOrAStoreDamagedIsCountedAgain)
{
    QString kept;
    {
        TCountsStore store(Connection(), FFolder.path());
        kept = Fetch();
        FVelora.DM().ADConnection2->Close();
        Connection()->Close();
        ASSERT_FALSE(store.StoreFileName().isEmpty());
        ASSERT_TRUE(QFile::exists(store.StoreFileName()));
    }
    FCache.Clear();
    // Another program writes while ours is closed; its write moves the version in the file.
    {
        TFbConnection other;
        other.SetParams(TDMVelora::ConnectionParams(FPath));
        other.Open();
        other.Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'x' WHERE 1 = 0"));
        other.Execute(QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (777777, 1)"));
        other.Close();
    }
    TCountsStore store(Connection(), FFolder.path());
    ASSERT_TRUE(FVelora.DM().SetConnection(FPath));
    const QString afterWrite = Fetch();
    EXPECT_NE(afterWrite, kept);

    // A store cut short is no store.
    Restart();
    ASSERT_EQ(Fetch(), afterWrite);
    FVelora.DM().ADConnection2->Close();
    Connection()->Close();
    FCache.Clear();
    QFile file(store.StoreFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() - 7);
    file.close();
    ASSERT_TRUE(FVelora.DM().SetConnection(FPath));
    EXPECT_NE(Fetch(), afterWrite);
}

} // namespace
