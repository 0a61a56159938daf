#include "browse/CountsStore.h"

#include "CountsTestCollection.h"
#include "KilledChild.h"
#include "TestDatabase.h"
#include "browse/CollectionFilterState.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/CountsCache.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataVersion.h"
#include "data/VeloraSchemaObjects.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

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
    EXPECT_EQ(EnsureVeloraSchemaObjects(connection), 0) << "nothing left to make";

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
    connection->Execute(QStringLiteral("DROP TRIGGER TRG_VELORA_DV_STM_COL_KEY_LINK"));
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

// ---- A file copied back, a run killed -------------------------------------------------

// The country rows of the view-by list, ID -> records.
QMap<QString, qint64> CountryRows(TDataSet& AList)
{
    QMap<QString, qint64> rows;
    const int id = AList.FieldByName(QStringLiteral("ID"))->Index();
    const int count = AList.FieldByName(QStringLiteral("REC_COUNT"))->Index();
    for (int row = 0; row < AList.RecordCount(); ++row)
        rows[AList.RowValue(row, id).toString()] = AList.RowValue(row, count).toLongLong();
    return rows;
}

// The view-by list by country as the program shows it: kept, or counted and kept.
QMap<QString, qint64> ShownCountryRows(TFbConnection* AConnection)
{
    TDataSet list;
    list.SetConnection(AConnection);
    list.SetSQL(ViewByListSql(vbCountry));
    TCountsCache().OpenDataSet(&list, nullptr);
    return CountryRows(list);
}

// The same statement run on the file as it is now.
QMap<QString, qint64> CountedCountryRows(TFbConnection* AConnection)
{
    TDataSet list;
    list.SetConnection(AConnection);
    list.SetSQL(ViewByListSql(vbCountry));
    list.Open();
    return CountryRows(list);
}

const char CountsChildDatabase[] = "VELORA_COUNTS_CHILD_DATABASE";
const char CountsChildFolder[] = "VELORA_COUNTS_CHILD_FOLDER";
const char CountsChildWrite[] = "VELORA_COUNTS_CHILD_WRITE";

// A collection file and the program's counts of it through a copy put back, a run killed
// and writes by another program, each step on the real file.
class KeptCountsOfAFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        ASSERT_TRUE(FAside.isValid());
        FPath = FVelora.OpenCopy();
        FRecords.Fill(*Connection());
        FStore = std::make_unique<TCountsStore>(Connection(), FFolder.path());
        Close();
    }
    void TearDown() override
    {
        FStore.reset();
        TCountsCache().Clear();
    }

    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }
    // The program opens the file; its counts agree with the file's rows.
    void Open()
    {
        ASSERT_TRUE(FVelora.DM().SetConnection(FPath));
        EXPECT_EQ(ShownCountryRows(Connection()), CountedCountryRows(Connection()));
    }
    // The program ends: its counts go to the store.
    void Close()
    {
        FVelora.DM().ADConnection2->Close();
        Connection()->Close();
        TCountsCache().Clear();
    }
    // Another program (isql, say) writes while ours is closed.
    void WriteElsewhere(const QString& ASql)
    {
        TFbConnection other;
        other.SetParams(TDMVelora::ConnectionParams(FPath));
        other.Open();
        other.Execute(ASql);
        other.Close();
    }
    // The file as it is, kept in another folder, and put back later in its place.
    QString Aside() const { return FAside.filePath(QStringLiteral("Velora.fdb")); }
    void CopyAside()
    {
        QFile::remove(Aside());
        ASSERT_TRUE(QFile::copy(FPath, Aside()));
    }
    void CopyBack()
    {
        ASSERT_TRUE(QFile::remove(FPath));
        ASSERT_TRUE(QFile::copy(Aside(), FPath));
    }
    // The program started on the file in another process, which writes ASql through its
    // connection and is killed with SIGKILL right after.
    void WriteAndKill(const QString& ASql)
    {
        TKilledChild child(QStringLiteral("KeptCountsKilledChild.DISABLED_Run"),
            { { QString::fromLatin1(CountsChildDatabase), FPath },
                { QString::fromLatin1(CountsChildFolder), FFolder.path() },
                { QString::fromLatin1(CountsChildWrite), ASql } });
        ASSERT_TRUE(child.KillAt("written"));
    }
    QString MoveToFrance(int ARecord) const
    {
        return QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = %1, COU_NAME = 'France' WHERE ID = %2")
            .arg(FRecords.France)
            .arg(ARecord);
    }

    QTemporaryDir FFolder;
    QTemporaryDir FAside;
    TTestVelora FVelora;
    QString FPath;
    TCountsTestCollection FRecords;
    std::unique_ptr<TCountsStore> FStore;
};

// Another program writes a file once, and then a copy of it from before: both have moved
// their data version the same number of times since the copy, and the copy was made from
// the same file. The counts of the first are not the second's.
TEST_F(KeptCountsOfAFile, ACopyPutBackIsCountedAgainThoughWrittenAsOftenSince)
{
    CopyAside();
    WriteElsewhere(MoveToFrance(FRecords.G4));
    ASSERT_NO_FATAL_FAILURE(Open());
    Close();

    CopyBack();
    WriteElsewhere(MoveToFrance(FRecords.A1));
    ASSERT_NO_FATAL_FAILURE(Open());
}

// The half that is killed: this binary started again by the test below. It opens the file
// in the program with its counts store, shows the list, writes, counts again, and is killed.
TEST(KeptCountsKilledChild, DISABLED_Run)
{
    const QString database = qEnvironmentVariable(CountsChildDatabase);
    ASSERT_FALSE(database.isEmpty()) << "started only by KeptCountsOfAFile";
    TTestVelora velora;
    TCountsStore store(velora.DM().ADConnection1, qEnvironmentVariable(CountsChildFolder));
    ASSERT_TRUE(velora.DM().SetConnection(database));
    ShownCountryRows(velora.DM().ADConnection1);
    velora.DM().ADConnection1->Execute(qEnvironmentVariable(CountsChildWrite));
    ShownCountryRows(velora.DM().ADConnection1);
    SayToParent("written");
    // Nothing is closed: the end is the kill.
    QThread::sleep(60);
}

// A run killed after it wrote leaves nothing that the next start takes for the file: not
// the counts of the run before it (which it took over), and not those of a run on the file
// before a copy of it was put back.
TEST_F(KeptCountsOfAFile, ARunKilledAfterAWriteLeavesNoCountsTakenOver)
{
    const struct
    {
        const char* Name;
        bool CopyBack;
    } cases[] = {
        { "the counts of the run before, taken over", false },
        { "a copy put back since the counts were kept", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CopyAside();
        ASSERT_NO_FATAL_FAILURE(Open());
        if (c.CopyBack) {
            // A value changed in a cell, the run ended.
            Connection()->Execute(MoveToFrance(FRecords.G4));
            EXPECT_EQ(ShownCountryRows(Connection()), CountedCountryRows(Connection()));
            Close();
            CopyBack();
            ASSERT_NO_FATAL_FAILURE(WriteAndKill(
                QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'Edited' WHERE ID = %1").arg(FRecords.G1)));
        } else {
            Close();
            ASSERT_NO_FATAL_FAILURE(WriteAndKill(MoveToFrance(FRecords.G4)));
        }
        ASSERT_NO_FATAL_FAILURE(Open());
        Close();
        // The next case starts from the file as the fixture made it.
        CopyBack();
    }
}

} // namespace
