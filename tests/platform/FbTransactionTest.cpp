/*
 * Checks how TFbConnection transactions behave against a database built fresh for each test:
 * rollback, destruction and CommitRetaining, lock waits with a time-out, snapshot versus
 * read-committed visibility, what Close leaves behind, objects that outlive their connection, and
 * one connection used from two threads. The fixture runs the script on FConnection and then opens
 * FOther as a second attachment to the same file, so committed work can be checked from outside
 * the writing transaction. The tests expect ITEMS to start empty. ItemCount reads the row count
 * through either attachment, optionally inside a given transaction.
 */
#include "FbTestDatabase.h"
#include "platform/db/FbConnection.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <thread>

namespace {
class FbTransactionTest : public ::testing::Test
{
protected:
    // The tests use FConnection with no further Open, so they rely on the script run leaving it
    // attached. FOther attaches only afterwards, once the file at FPath exists.
    void SetUp() override
    {
        FPath = FbTestPath(QStringLiteral("tx"));
        FConnection.ExecuteScript(FbTestScript(FPath));
        FOther.SetParams({ FPath });
        FOther.Open();
    }

    // Passing a transaction counts what that transaction sees, including its own uncommitted
    // inserts. The tests pass FOther to see only what another attachment can see.
    qlonglong ItemCount(TFbConnection& AConnection, TFbTransaction* ATransaction = nullptr)
    {
        return AConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ITEMS"), {}, ATransaction).toLongLong();
    }

    QString FPath;
    TFbConnection FConnection;
    TFbConnection FOther; // a second attachment to the same file
};

// No ID is given here, yet the threaded test expects distinct IDs, so ITEMS must fill them in
// itself.
const QString GInsert = QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (?)");
} // namespace

// Covers three ways of ending work. An explicit Rollback leaves the transaction inactive, and a
// later Commit on it throws.
TEST_F(FbTransactionTest, RollbackAndDestructorUndoCommitRetainingKeepsGoing)
{
    {
        auto transaction = FConnection.StartTransaction();
        FConnection.Execute(GInsert, { QStringLiteral("undone") }, transaction.get());
        EXPECT_EQ(ItemCount(FConnection, transaction.get()), 1);
        transaction->Rollback();
        EXPECT_FALSE(transaction->Active());
        EXPECT_THROW(transaction->Commit(), EFbError);
    }
    {
        // No commit or rollback here: leaving the scope destroys the still active transaction, and
        // the count of 0 after the block shows its insert was undone.
        auto transaction = FConnection.StartTransaction();
        FConnection.Execute(GInsert, { QStringLiteral("dropped with the object") }, transaction.get());
    }
    EXPECT_EQ(ItemCount(FConnection), 0);

    auto transaction = FConnection.StartTransaction();
    FConnection.Execute(GInsert, { QStringLiteral("kept") }, transaction.get());
    // CommitRetaining makes the first row visible to FOther while the same transaction stays
    // active. The second insert, rolled back afterwards, therefore leaves FOther's count at 1.
    transaction->CommitRetaining();
    EXPECT_TRUE(transaction->Active());
    EXPECT_EQ(ItemCount(FOther), 1);
    FConnection.Execute(GInsert, { QStringLiteral("undone later") }, transaction.get());
    transaction->Rollback();
    EXPECT_EQ(ItemCount(FOther), 1);
}

// The holder keeps OWNERS row 1 locked with an uncommitted update. The waiter, read committed with
// a wait of 2 (seconds, per the timing checks below), must fail instead of blocking.
TEST_F(FbTransactionTest, LockConflictFailsAfterTheTimeout)
{
    auto holder = FConnection.StartTransaction();
    FConnection.Execute(QStringLiteral("UPDATE OWNERS SET NAME = 'held' WHERE ID = 1"), {}, holder.get());

    auto waiter = FOther.StartTransaction(TFbIsolation::ReadCommitted, 2);
    QElapsedTimer timer;
    timer.start();
    try {
        FOther.Execute(QStringLiteral("UPDATE OWNERS SET NAME = 'second' WHERE ID = 1"), {}, waiter.get());
        FAIL() << "the locked row was updated";
    } catch (const EFbError& error) {
        // Any of three engine codes is accepted, since the conflict may come back as a time-out,
        // an update conflict or a deadlock. The error must also carry the SQL that failed.
        EXPECT_TRUE(error.HasGdsCode(FbGds::LockTimeout) || error.HasGdsCode(FbGds::UpdateConflict)
            || error.HasGdsCode(FbGds::Deadlock))
            << error.what();
        EXPECT_FALSE(error.Sql().isEmpty());
    }
    // The engine checks lock time-outs once a second, so two seconds wait at least one.
    EXPECT_GE(timer.elapsed(), 900);
    // The upper bound only catches a wait that ignored the time-out altogether.
    EXPECT_LT(timer.elapsed(), 15000);
    // The waiter is rolled back first. Once the holder commits, FOther's update runs with no
    // transaction given and reports one changed row.
    waiter->Rollback();

    // Once the holder is done, the same change goes through.
    holder->Commit();
    EXPECT_EQ(FOther.Execute(QStringLiteral("UPDATE OWNERS SET NAME = 'second' WHERE ID = 1")), 1);
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT NAME FROM OWNERS WHERE ID = 1")),
        QVariant(QStringLiteral("second")));
}

// FOther holds a snapshot and a read-committed transaction at once, and both count 0 before the
// insert. After FConnection inserts and commits with no transaction given, only the read-committed
// one sees the row, so the snapshot's view was fixed before the insert.
TEST_F(FbTransactionTest, SnapshotKeepsItsViewReadCommittedSeesCommits)
{
    auto snapshot = FOther.StartTransaction(TFbIsolation::Snapshot);
    auto readCommitted = FOther.StartTransaction();
    EXPECT_EQ(ItemCount(FOther, snapshot.get()), 0);
    EXPECT_EQ(ItemCount(FOther, readCommitted.get()), 0);

    FConnection.Execute(GInsert, { QStringLiteral("committed elsewhere") });

    EXPECT_EQ(ItemCount(FOther, snapshot.get()), 0);
    EXPECT_EQ(ItemCount(FOther, readCommitted.get()), 1);
    EXPECT_EQ(snapshot->Isolation(), TFbIsolation::Snapshot);
}

// Close must roll back the open transaction and turn the cursor, the prepared statement and the
// transaction handed out on the old attachment into objects that throw EFbError. The events list
// checks that Close emits BeforeDisconnect then AfterDisconnect and that Open emits AfterConnect,
// each exactly once.
TEST_F(FbTransactionTest, CloseRollsBackAndLeavesHandedOutObjectsHarmless)
{
    QStringList events;
    QObject receiver; // ends the connections before events goes
    QObject::connect(
        &FConnection, &TFbConnection::BeforeDisconnect, &receiver, [&] { events << QStringLiteral("before"); });
    QObject::connect(
        &FConnection, &TFbConnection::AfterDisconnect, &receiver, [&] { events << QStringLiteral("after"); });
    QObject::connect(
        &FConnection, &TFbConnection::AfterConnect, &receiver, [&] { events << QStringLiteral("connect"); });

    auto transaction = FConnection.StartTransaction();
    FConnection.Execute(GInsert, { QStringLiteral("never committed") }, transaction.get());
    auto statement = FConnection.Prepare(QStringLiteral("SELECT NAME FROM ITEMS"), transaction.get());
    auto cursor = statement->Open(*transaction);

    FConnection.Close();
    EXPECT_FALSE(transaction->Active());
    QVector<QVariant> row;
    EXPECT_THROW(cursor->Fetch(row), EFbError);
    EXPECT_THROW(statement->Select(*transaction), EFbError);
    EXPECT_THROW(transaction->Commit(), EFbError);

    FConnection.Open();
    // The row inserted before Close is gone after reopening, which shows Close rolled it back.
    EXPECT_EQ(ItemCount(FConnection), 0);
    EXPECT_EQ(events, (QStringList { QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("connect") }));
    EXPECT_THROW(statement->Execute(*FConnection.StartTransaction()), EFbError); // still from the old attachment
}

// Runs without the fixture. The connection is destroyed at the end of the inner scope while its
// transaction and cursor live on, and both must report the loss (inactive, Fetch throws).
TEST(FbConnectionLifetime, ObjectsMayOutliveTheirConnection)
{
    std::unique_ptr<TFbTransaction> transaction;
    std::unique_ptr<TFbCursor> cursor;
    {
        TFbConnection connection;
        connection.ExecuteScript(FbTestScript(FbTestPath(QStringLiteral("lifetime"))));
        transaction = connection.StartTransaction();
        cursor = connection.OpenCursor(QStringLiteral("SELECT ID FROM OWNERS"));
    }
    EXPECT_FALSE(transaction->Active());
    QVector<QVariant> row;
    EXPECT_THROW(cursor->Fetch(row), EFbError);
}

// A worker runs 150 rounds of start, insert, read to the end and commit on FConnection, while the
// main thread does 150 inserts and selects with no transaction given on the same object. No round
// may throw, and 300 rows with 300 distinct IDs show no insert was lost or doubled.
TEST_F(FbTransactionTest, WorkerThreadAndMainThreadShareTheConnection)
{
    constexpr int Rounds = 150;
    std::atomic_int workerErrors { 0 };
    std::thread worker([&] {
        for (int i = 0; i < Rounds; ++i) {
            try {
                auto transaction = FConnection.StartTransaction();
                FConnection.Execute(GInsert, { QStringLiteral("worker %1").arg(i) }, transaction.get());
                auto cursor
                    = FConnection.OpenCursor(QStringLiteral("SELECT ID, NAME FROM ITEMS"), {}, transaction.get());
                QVector<QVariant> row;
                while (cursor->Fetch(row)) { }
                // The cursor is released before Commit, so no open cursor remains on the
                // transaction when it ends.
                cursor.reset();
                transaction->Commit();
            } catch (const EFbError&) {
                // Errors are counted rather than rethrown, since an exception leaving a
                // std::thread function calls std::terminate. The count is checked after join.
                ++workerErrors;
            }
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        FConnection.Execute(GInsert, { QStringLiteral("main %1").arg(i) });
        FConnection.Select(QStringLiteral("SELECT FIRST 20 NAME, NOTE FROM ITEMS ORDER BY ID DESC"));
    }
    worker.join();
    EXPECT_EQ(workerErrors.load(), 0);
    EXPECT_EQ(ItemCount(FConnection), 2 * Rounds);
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM ITEMS")),
        QVariant(qlonglong(2 * Rounds)));
}
