/*
 * Exercises the connection class against a real embedded database file built from the shared test
 * script. The fixture's SetUp creates a fresh file through ExecuteScript, which leaves FConnection
 * attached, so each TEST_F starts connected with three OWNERS rows and an empty ITEMS table. The
 * tests cover creating and reopening files, type mapping in both directions, column metadata,
 * parameter conversion, error reporting, row counts, prepared statements in a caller's
 * transaction, streaming cursors, script failures, generator access and batches, and opening
 * unusable paths. Plain TEST cases build their own files and connections.
 */
#include "platform/db/FbConnection.h"

#include "FbTestDatabase.h"
#include "platform/db/ZonelessDateTime.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {
class FbConnectionTest : public ::testing::Test
{
protected:
    // Runs before each test and relies on the file not existing yet, since
    // CreatingOverAnExistingFileFailsAndKeepsIt shows that the script's CREATE DATABASE throws
    // over an existing file.
    void SetUp() override
    {
        FPath = FbTestPath(QStringLiteral("items"));
        FConnection.ExecuteScript(FbTestScript(FPath));
    }

    QString FPath;
    TFbConnection FConnection;
};

// The fixed seed 42 makes every call return the same bytes for the same size, so two calls can be
// compared. Qt::Uninitialized skips filling the array because the loop overwrites every byte with
// a value from 0 to 255.
QByteArray RandomBytes(int ASize)
{
    QByteArray data(ASize, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& byte : data)
        byte = char(generator.bounded(256));
    return data;
}
} // namespace

TEST_F(FbConnectionTest, ScriptCreatesUtf8DatabaseWithTriggersAndStaysAttached)
{
    ASSERT_TRUE(FConnection.Connected());
    EXPECT_EQ(FConnection.Params().Database, FPath);
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")),
        QVariant(QStringLiteral("UTF8")));
    // 16384 is the PAGE_SIZE given in the test script.
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")), QVariant(16384));
    // The seed rows of the script were committed, the trigger fills the key from the generator.
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM OWNERS")), QVariant(qlonglong(3)));
    // The generator starts at 0, so the trigger gives IDs 1 and 2. GenId then advances it to 3,
    // and a step of 10 moves it to 13, which shows that the lowercase name reaches the same
    // generator.
    FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('first')"));
    FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('second')"));
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT MAX(ID) FROM ITEMS")), QVariant(2));
    EXPECT_EQ(FConnection.GenId(QStringLiteral("ITEMS_ID_GEN")), 3);
    EXPECT_EQ(FConnection.GenId(QStringLiteral("items_id_gen"), 10), 13);

    // The file survives a reopen with the ordinary parameters.
    FConnection.Close();
    // A second connection with only the path set reopens the file after the first has closed.
    // COUNT(*) comes back as qlonglong, while MAX(ID) keeps the int of the INTEGER column.
    TFbConnection other;
    other.SetParams({ FPath });
    other.Open();
    EXPECT_EQ(other.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ITEMS")), QVariant(qlonglong(2)));
}

TEST_F(FbConnectionTest, CreatingOverAnExistingFileFailsAndKeepsIt)
{
    FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('keep me')"));
    FConnection.Close();
    // The size is taken after Close. An equal size at the end shows that neither failed creation
    // rewrote or truncated the file.
    const qint64 size = QFileInfo(FPath).size();

    TFbConnection second;
    // The script's CREATE DATABASE is the statement that fails, and the connection stays detached.
    EXPECT_THROW(second.ExecuteScript(FbTestScript(FPath)), EFbError);
    EXPECT_FALSE(second.Connected());
    // The static CreateDatabase refuses an existing file in the same way.
    EXPECT_THROW(TFbConnection::CreateDatabase({ FPath }), EFbError);

    EXPECT_EQ(QFileInfo(FPath).size(), size);
    FConnection.Open();
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT NAME FROM ITEMS")), QVariant(QStringLiteral("keep me")));
}

// CreateDatabase leaves no connection open, so a separate connection opens the file. The page size
// argument 8192 replaces the 16384 that the script would use.
TEST(FbCreateDatabase, MakesAUtf8FileAndDetaches)
{
    const QString path = FbTestPath(QStringLiteral("plain"));
    TFbConnection::CreateDatabase({ path }, 8192);
    TFbConnection connection;
    connection.SetParams({ path });
    connection.Open();
    EXPECT_EQ(connection.SelectValue(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")),
        QVariant(QStringLiteral("UTF8")));
    EXPECT_EQ(connection.SelectValue(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")), QVariant(8192));
}

TEST_F(FbConnectionTest, EveryTypeRoundTrips)
{
    // The name fills VARCHAR(4000) exactly when counted in characters while taking far more than
    // 4000 bytes.
    const QString longName = QString(3999, QChar(0x00DF)) + QStringLiteral("€"); // 4000 characters, 8001 bytes
    QString note;
    // Repeating text with multi-byte characters until it passes 3 MiB makes the text blob several
    // megabytes long.
    while (note.size() < 3 * 1024 * 1024)
        note += QStringLiteral("Zähnung 14¾ – Bogen № 7; ");
    // 3 MiB plus 17 bytes, so the binary blob's length is not a round size.
    const QByteArray image = RandomBytes(3 * 1024 * 1024 + 17);
    // A leap day, with 123 ms to check that fractions of a second survive.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));

    // There is one value per placeholder, in column order. 9007199254740993 is 2^53 + 1, which no
    // double holds exactly, so any trip through a double would change it. The final 1 goes to
    // OWNER_ID and must name an existing owner because of the foreign key.
    const QVariantList values = { short(-7), qlonglong(9007199254740993LL), 1.5, 3.141592653589793, 12345.67,
        QDate(1840, 5, 6), QTime(7, 8, 9, 250), stamp, longName, QStringLiteral("AB"), note, image, true, 1 };
    FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (SMALL_VAL, BIG_VAL, FLOAT_VAL, DOUBLE_VAL, PRICE, DAY_VAL, "
                                       "TIME_VAL, STAMP_VAL, NAME, CODE, NOTE, IMAGE, FLAG, OWNER_ID) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    // This row sets only ID and leaves every other column NULL. ID 100 sorts after the trigger's
    // ID 1, so it becomes row 1.
    FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (ID) VALUES (100)"));

    const TFbResult result = FConnection.Select(
        QStringLiteral("SELECT SMALL_VAL, BIG_VAL, FLOAT_VAL, DOUBLE_VAL, PRICE, DAY_VAL, TIME_VAL, "
                       "STAMP_VAL, NAME, CODE, NOTE, IMAGE, FLAG, OWNER_ID FROM ITEMS ORDER BY ID"));
    ASSERT_EQ(result.Rows.size(), 2);
    const QVector<QVariant>& row = result.Rows.at(0);
    // SMALLINT comes back as int, not short.
    EXPECT_EQ(row[0], QVariant(int(-7)));
    EXPECT_EQ(row[1], QVariant(qlonglong(9007199254740993LL)));
    EXPECT_EQ(row[2], QVariant(1.5));
    EXPECT_EQ(row[3], QVariant(3.141592653589793));
    // NUMERIC(15,2) comes back as a double.
    EXPECT_EQ(row[4], QVariant(12345.67));
    EXPECT_EQ(row[5], QVariant(QDate(1840, 5, 6)));
    EXPECT_EQ(row[6], QVariant(QTime(7, 8, 9, 250)));
    EXPECT_EQ(row[7], QVariant(ZonelessDateTime(stamp))); // the wall-clock time as stored
    EXPECT_EQ(row[8].toString(), longName);
    EXPECT_EQ(row[9], QVariant(QStringLiteral("AB"))); // CHAR pad removed
    // Text blobs arrive as QString and binary blobs as QByteArray, each at full length.
    EXPECT_EQ(row[10].typeId(), QMetaType::QString);
    EXPECT_TRUE(row[10].toString() == note);
    EXPECT_EQ(row[11].typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(row[11].toByteArray() == image);
    EXPECT_EQ(row[12], QVariant(true));
    EXPECT_EQ(row[13], QVariant(1));

    // Each NULL column arrives as an invalid QVariant.
    for (const QVariant& value : result.Rows.at(1))
        EXPECT_FALSE(value.isValid());

    const auto type = [&](int AIndex) { return result.Columns.at(AIndex).Type; };
    EXPECT_EQ(type(0), TFbFieldType::SmallInt);
    EXPECT_EQ(type(1), TFbFieldType::BigInt);
    EXPECT_EQ(type(2), TFbFieldType::Float);
    EXPECT_EQ(type(3), TFbFieldType::Double);
    EXPECT_EQ(type(4), TFbFieldType::Numeric);
    EXPECT_EQ(result.Columns.at(4).Scale, 2);
    EXPECT_EQ(type(5), TFbFieldType::Date);
    EXPECT_EQ(type(6), TFbFieldType::Time);
    EXPECT_EQ(type(7), TFbFieldType::Timestamp);
    EXPECT_EQ(type(8), TFbFieldType::String);
    // Size counts characters: 4000 for VARCHAR(4000) and 5 for CHAR(5).
    EXPECT_EQ(result.Columns.at(8).Size, 4000);
    EXPECT_EQ(result.Columns.at(9).Size, 5);
    EXPECT_EQ(type(10), TFbFieldType::TextBlob);
    EXPECT_EQ(type(11), TFbFieldType::BinaryBlob);
    EXPECT_EQ(type(12), TFbFieldType::Boolean);
    EXPECT_EQ(type(13), TFbFieldType::Integer);
    EXPECT_EQ(result.Columns.at(8).Relation, QStringLiteral("ITEMS"));
    EXPECT_EQ(result.Columns.at(8).Field, QStringLiteral("NAME"));
}

TEST_F(FbConnectionTest, ColumnsDescribeAliasesExpressionsAndNullability)
{
    // The WHERE matches no row, so only the column description is checked, and it must be filled
    // even without a fetched row.
    const TFbResult result = FConnection.Select(
        QStringLiteral("SELECT I.ID AS ITEM_KEY, I.NAME, I.ID + 1 AS NEXT_ID FROM ITEMS I WHERE I.ID = -1"));
    ASSERT_EQ(result.Columns.size(), 3);
    EXPECT_TRUE(result.Rows.isEmpty());
    // Name is the alias, while Field and Relation give the underlying column. An expression such
    // as NEXT_ID has no relation.
    EXPECT_EQ(result.Columns[0].Name, QStringLiteral("ITEM_KEY"));
    EXPECT_EQ(result.Columns[0].Field, QStringLiteral("ID"));
    EXPECT_EQ(result.Columns[0].Relation, QStringLiteral("ITEMS"));
    // Nullable follows the NOT NULL on ID.
    EXPECT_FALSE(result.Columns[0].Nullable);
    EXPECT_TRUE(result.Columns[1].Nullable);
    EXPECT_EQ(result.Columns[2].Name, QStringLiteral("NEXT_ID"));
    EXPECT_TRUE(result.Columns[2].Relation.isEmpty());
}

TEST_F(FbConnectionTest, ParametersAreConvertedToTheColumnType)
{
    // Text typed by a user goes into number and date columns; flags go into SMALLINT.
    FConnection.Execute(
        QStringLiteral("INSERT INTO ITEMS (ID, SMALL_VAL, PRICE, DAY_VAL, NAME) VALUES (?, ?, ?, ?, ?)"),
        { QStringLiteral("42"), true, QStringLiteral("19.99"), QStringLiteral("2001-02-03"), 17 });
    // The string "42" became the integer key, so an int parameter finds it. true became 1 in the
    // SMALLINT column, and 17 became the text "17".
    const TFbResult result = FConnection.Select(
        QStringLiteral("SELECT ID, SMALL_VAL, PRICE, DAY_VAL, NAME FROM ITEMS WHERE ID = ?"), { 42 });
    ASSERT_EQ(result.Rows.size(), 1);
    EXPECT_EQ(result.Rows[0][1], QVariant(1));
    EXPECT_EQ(result.Rows[0][2], QVariant(19.99));
    EXPECT_EQ(result.Rows[0][3], QVariant(QDate(2001, 2, 3)));
    EXPECT_EQ(result.Rows[0][4], QVariant(QStringLiteral("17")));

    // Empty date and time values store NULL, never a made-up day.
    FConnection.Execute(QStringLiteral("UPDATE ITEMS SET DAY_VAL = ?, TIME_VAL = ?, STAMP_VAL = ? WHERE ID = 42"),
        { QDate(), QTime(), QDateTime() });
    // Only row 42 exists at this point, so row 0 is the updated one.
    const TFbResult empty = FConnection.Select(QStringLiteral("SELECT DAY_VAL, TIME_VAL, STAMP_VAL FROM ITEMS"));
    for (const QVariant& value : empty.Rows.at(0))
        EXPECT_FALSE(value.isValid());

    try {
        // "twelve" cannot be converted to INTEGER, and the engine's conversion message is passed
        // through.
        FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (ID) VALUES (?)"), { QStringLiteral("twelve") });
        FAIL() << "text that is no number was accepted";
    } catch (const EFbError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("conversion error"))) << error.what();
    }
    // Two values for a single placeholder are rejected.
    EXPECT_THROW(FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (ID) VALUES (?)"), { 1, 2 }), EFbError);
}

TEST_F(FbConnectionTest, ListAggregateAndCaseInsensitiveCollation)
{
    // UNICODE_CI sorts without regard to case and compares equal across case.
    const TFbResult ordered = FConnection.Select(QStringLiteral("SELECT NAME FROM OWNERS ORDER BY NAME"));
    ASSERT_EQ(ordered.Rows.size(), 3);
    EXPECT_EQ(ordered.Rows[0][0].toString(), QStringLiteral("Anna"));
    EXPECT_EQ(ordered.Rows[1][0].toString(), QStringLiteral("bernd"));
    EXPECT_EQ(ordered.Rows[2][0].toString(), QStringLiteral("Carla"));
    // Binding "ANNA" finds "Anna" because equality under UNICODE_CI ignores case.
    EXPECT_EQ(
        FConnection.SelectValue(QStringLiteral("SELECT ID FROM OWNERS WHERE NAME = ?"), { QStringLiteral("ANNA") }),
        QVariant(1));

    FConnection.Execute(QStringLiteral("UPDATE OWNERS SET NAME = ? WHERE ID = 3"), { QStringLiteral("Çelik") });
    // LIST keeps the subquery's ID order here. Its result arrives as QString, and the non-ASCII
    // name checks the UTF-8 round trip.
    const QVariant list
        = FConnection.SelectValue(QStringLiteral("SELECT LIST(NAME, '; ') FROM (SELECT NAME FROM OWNERS ORDER BY ID)"));
    EXPECT_EQ(list.typeId(), QMetaType::QString);
    EXPECT_EQ(list.toString(), QStringLiteral("Anna; bernd; Çelik"));
}

TEST_F(FbConnectionTest, ErrorsCarryEngineTextAndSql)
{
    // Code only needs to be one of the error's status codes, and InMessage only a part of the
    // engine text.
    struct TCase
    {
        const char* Name;
        QString Sql;
        QVariantList Params;
        int Code; // must be among the error's codes
        QString InMessage; // part of the engine's text
    };
    const QString insertName = QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (?)");
    const TCase cases[] = {
        { "ForeignKey", QStringLiteral("INSERT INTO ITEMS (OWNER_ID) VALUES (99)"), {}, FbGds::ForeignKey,
            QStringLiteral("FK_ITEMS_OWNER") },
        { "UniqueKey", QStringLiteral("INSERT INTO OWNERS (ID, NAME) VALUES (1, 'again')"), {}, FbGds::UniqueKey,
            QStringLiteral("PK_OWNERS") },
        { "BadSql", QStringLiteral("SELEC ID FROM ITEMS"), {}, FbGds::SqlError, QStringLiteral("Token unknown") },
        { "UnknownTable", QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), {}, FbGds::SqlError,
            QStringLiteral("NO_SUCH_TABLE") },
        { "TextOneCharacterTooLong", insertName, { QString(4001, QLatin1Char('x')) }, FbGds::StringTruncation,
            QStringLiteral("string right truncation") },
        { "TextBeyondTheMessageLimit", insertName, { QString(40000, QChar(0x00E9)) }, FbGds::StringTruncation,
            QStringLiteral("string right truncation") },
        { "CharTooLong", QStringLiteral("INSERT INTO ITEMS (CODE) VALUES (?)"), { QStringLiteral("ABCDEF") },
            FbGds::StringTruncation, QStringLiteral("string right truncation") },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            FConnection.Execute(c.Sql, c.Params);
            ADD_FAILURE() << "no error";
        } catch (const EFbError& error) {
            // HasGdsCode searches every code the error carries, while GdsCode must still be
            // nonzero.
            EXPECT_TRUE(error.HasGdsCode(c.Code)) << error.what();
            EXPECT_NE(error.GdsCode(), 0);
            EXPECT_TRUE(error.Message().contains(c.InMessage)) << error.what();
            EXPECT_EQ(error.Sql(), c.Sql);
            // what() is the UTF-8 form of the message, a newline and the SQL that failed.
            EXPECT_EQ(QString::fromUtf8(error.what()), error.Message() + QLatin1Char('\n') + c.Sql);
        }
    }
    // Nothing was stored in part: no truncated text, no orphan row.
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ITEMS")), QVariant(qlonglong(0)));
    // Exactly the column's length fits.
    FConnection.Execute(insertName, { QString(4000, QChar(0x4E2D)) });
    EXPECT_EQ(
        FConnection.SelectValue(QStringLiteral("SELECT CHAR_LENGTH(NAME) FROM ITEMS")), QVariant(qlonglong(4000)));
}

TEST_F(FbConnectionTest, ExecuteCountsRowsAndReturningGivesTheRow)
{
    for (int i = 0; i < 3; ++i)
        FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (NAME, OWNER_ID) VALUES (?, 1)"), { QString::number(i) });
    // Execute returns the number of affected rows: 3 for the update and 0 when the DELETE matches
    // nothing.
    EXPECT_EQ(FConnection.Execute(QStringLiteral("UPDATE ITEMS SET OWNER_ID = 2 WHERE OWNER_ID = 1")), 3);
    EXPECT_EQ(FConnection.Execute(QStringLiteral("DELETE FROM ITEMS WHERE ID = -5")), 0);

    // Reads run in a read-only transaction of their own: they never change data.
    EXPECT_THROW(FConnection.Select(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES ('new') RETURNING ID")), EFbError);
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ITEMS")), QVariant(qlonglong(3)));

    // A prepared statement runs again with new values in the caller's transaction.
    auto transaction = FConnection.StartTransaction();
    // Prepare ties the statement to the caller's transaction. Each Select on it runs the INSERT
    // again with the new value and returns the RETURNING row, whose ID comes from the trigger.
    auto statement
        = FConnection.Prepare(QStringLiteral("INSERT INTO ITEMS (NAME) VALUES (?) RETURNING ID"), transaction.get());
    EXPECT_EQ(statement->ParamColumns().size(), 1);
    const TFbResult inserted = statement->Select(*transaction, { QStringLiteral("a") });
    ASSERT_EQ(inserted.Rows.size(), 1);
    const qlonglong first = inserted.Rows[0][0].toLongLong();
    const qlonglong second = statement->Select(*transaction, { QStringLiteral("b") }).Rows[0][0].toLongLong();
    // The generator hands out consecutive values, so the two IDs differ by one.
    EXPECT_EQ(second, first + 1);
    transaction->Commit();
    // Both inserts become visible to other transactions only after Commit: 3 + 2 = 5.
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM ITEMS")), QVariant(qlonglong(5)));
}

TEST_F(FbConnectionTest, CursorStreamsRowsAndStopsOnAbort)
{
    // ExecuteScript also runs against an already open connection. SET TERM lets the EXECUTE BLOCK
    // contain semicolons, and the trigger numbers the 5000 rows 1 to 5000.
    FConnection.ExecuteScript(QStringLiteral("SET TERM ^ ;\n"
                                             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5000) DO BEGIN "
                                             "INSERT INTO ITEMS (NAME) VALUES ('row ' || :I); I = I + 1; END END^\n"
                                             "SET TERM ; ^"));
    std::unique_ptr<TFbCursor> cursor
        = FConnection.OpenCursor(QStringLiteral("SELECT ID, NAME FROM ITEMS WHERE ID > ? ORDER BY ID"), { 0 });
    ASSERT_EQ(cursor->Columns().size(), 2);
    QVector<QVariant> row;
    int count = 0;
    qlonglong lastId = 0;
    // Fetch fills row and returns false once no row is left.
    while (cursor->Fetch(row)) {
        ++count;
        lastId = row[0].toLongLong();
    }
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(lastId, 5000);
    EXPECT_FALSE(cursor->Aborted());
    // Once exhausted, Fetch keeps returning false.
    EXPECT_FALSE(cursor->Fetch(row));

    std::atomic_bool abort { false };
    // The third argument is a transaction (none here), and the fourth is a flag that Fetch checks.
    cursor = FConnection.OpenCursor(QStringLiteral("SELECT ID FROM ITEMS ORDER BY ID"), {}, nullptr, &abort);
    count = 0;
    // The flag is set while handling the tenth row, so the next Fetch returns false, exactly 10
    // rows arrive and Aborted reports it.
    while (cursor->Fetch(row)) {
        if (++count == 10)
            abort = true;
    }
    EXPECT_EQ(count, 10);
    EXPECT_TRUE(cursor->Aborted());
}

TEST_F(FbConnectionTest, ScriptErrorNamesTheStatementAndKeepsEarlierDdl)
{
    try {
        // The third statement fails because 'x' cannot become an INTEGER.
        FConnection.ExecuteScript(QStringLiteral("CREATE TABLE EXTRA (ID INTEGER);\n"
                                                 "INSERT INTO EXTRA VALUES (1);\n"
                                                 "INSERT INTO EXTRA VALUES ('x');\n"
                                                 "INSERT INTO EXTRA VALUES (3);"));
        FAIL() << "the bad statement passed";
    } catch (const EFbError& error) {
        // Sql names the failing statement without its terminator.
        EXPECT_EQ(error.Sql(), QStringLiteral("INSERT INTO EXTRA VALUES ('x')"));
        EXPECT_FALSE(error.Message().isEmpty());
    }
    // The table exists (DDL is committed at once); the data of the failed run is undone.
    EXPECT_EQ(FConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM EXTRA")), QVariant(qlonglong(0)));
}

TEST_F(FbConnectionTest, GeneratorNameIsCheckedBeforeUse)
{
    // Text that would extend the query, an empty name and a name starting with a digit are all
    // rejected.
    for (const QString& name :
        { QStringLiteral("ITEMS_ID_GEN, 1) FROM RDB$DATABASE; --"), QString(), QStringLiteral("1X") })
        EXPECT_THROW(FConnection.GenId(name), EFbError) << name.toStdString();
    // A well-formed name that the database does not know also throws.
    EXPECT_THROW(FConnection.GenId(QStringLiteral("NO_SUCH_GEN")), EFbError);
    // A step of 0 returns the current value without advancing it. The value is 0 because nothing
    // has used the generator in this test yet.
    EXPECT_EQ(FConnection.GenId(QStringLiteral("ITEMS_ID_GEN"), 0), 0);
}

// A bulk insert fetches its IDs in one shared transaction instead of committing each;
// that transaction is committed before any row using the IDs can be, and never left open.
TEST_F(FbConnectionTest, GeneratorBatchSharesOneTransactionCommittedBeforeTheSave)
{
    // Counts this attachment's write transactions. The counting query itself runs read-only and so
    // never counts itself.
    const auto openWriteTransactions = [this] {
        return FConnection
            .SelectValue(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS"
                                        " WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION AND MON$READ_ONLY = 0"))
            .toLongLong();
    };
    const QString generator = QStringLiteral("ITEMS_ID_GEN");
    {
        // While the batch lives, GenId calls share one write transaction that stays open between
        // calls.
        const TFbGeneratorBatch batch(FConnection);
        EXPECT_EQ(FConnection.GenId(generator), 1);
        EXPECT_EQ(FConnection.GenId(generator), 2);
        {
            const TFbGeneratorBatch inner(FConnection);
            // A step of 10 from 2 gives 12.
            EXPECT_EQ(FConnection.GenId(generator, 10), 12);
        }
        // The inner batch joined the outer one: its end committed nothing.
        EXPECT_EQ(openWriteTransactions(), 1);

        auto save = FConnection.StartTransaction();
        FConnection.Execute(QStringLiteral("INSERT INTO ITEMS (ID, NAME) VALUES (12, 'batch')"), {}, save.get());
        // The save's own transaction is the second write transaction.
        EXPECT_EQ(openWriteTransactions(), 2);
        // After the save commits, no write transaction is left, so the batch's shared transaction
        // was committed no later than the save.
        save->Commit();
        EXPECT_EQ(openWriteTransactions(), 0);

        // A later GenId inside the batch opens a new shared transaction.
        EXPECT_EQ(FConnection.GenId(generator), 13);
        EXPECT_EQ(openWriteTransactions(), 1);
    }
    // Leaving the outermost batch commits its transaction.
    EXPECT_EQ(openWriteTransactions(), 0);

    // Closing the connection inside a batch ends the shared transaction cleanly.
    {
        const TFbGeneratorBatch batch(FConnection);
        EXPECT_EQ(FConnection.GenId(generator), 14);
        // The batch's destructor then runs on an already closed connection.
        FConnection.Close();
    }
    FConnection.Open();
    // 15 follows 14, so the value taken before Close was kept.
    EXPECT_EQ(FConnection.GenId(generator), 15);
    EXPECT_EQ(openWriteTransactions(), 0);
}

TEST(FbOpen, MissingGarbageAndEmptyPathsFailCleanly)
{
    // 64 KiB of seeded random bytes that do not form a database file.
    const QString garbage = FbTestPath(QStringLiteral("garbage"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RandomBytes(64 * 1024));
    }
    // A copy of the file before the attempts, compared at the end to show that opening wrote
    // nothing to it.
    const QByteArray before = [&] {
        QFile file(garbage);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    struct TCase
    {
        const char* Name;
        QString Path;
    };
    // Empty is a null path, and Folder is the home directory, which is not a file.
    const TCase cases[] = {
        { "Missing", FbTestPath(QStringLiteral("missing")) },
        { "Garbage", garbage },
        { "Empty", QString() },
        { "Folder", QDir::homePath() },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFbConnection connection;
        connection.SetParams({ c.Path });
        try {
            connection.Open();
            ADD_FAILURE() << "opened";
        } catch (const EFbError& error) {
            EXPECT_FALSE(error.Message().isEmpty());
        }
        // After a failed Open the connection is detached, and a query throws EFbError.
        EXPECT_FALSE(connection.Connected());
        EXPECT_THROW(connection.Select(QStringLiteral("SELECT 1 FROM RDB$DATABASE")), EFbError);
    }
    // A failed Open must not create a file at the missing path.
    EXPECT_FALSE(QFile::exists(FbTestPath(QStringLiteral("missing"))));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
}
