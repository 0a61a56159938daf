/*
 * Runs TDataSet against a real database created fresh for each test: an item table whose ids come
 * from a generator, and a link table whose rows must reference an item. The OpenItems and
 * OpenLinks helpers set the update table, the key fields and the generator before Open. Edits go
 * into the dataset's change log and are written only by ApplyUpdates inside a transaction; each
 * result is read back with SelectValue. Further tests cover ApplyUpdatesAndCommit across several
 * datasets, opening on a worker thread with adoption on the calling thread, text sizes in
 * characters, and timestamps inside daylight-saving gaps under a temporarily set time zone.
 */
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"

#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>

#include <ctime>
#include <gtest/gtest.h>

namespace {

// A database file of its own in the test's temporary home: items with a generator,
// and links that must point at an item.
class DataSetDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFbConnectionParams params;
        params.Database = QDir::homePath() + QStringLiteral("/dataset.fdb");
        // An old file from an earlier run is removed so that CreateDatabase starts from an empty
        // database.
        QFile::remove(params.Database);
        TFbConnection::CreateDatabase(params);
        conn.SetParams(params);
        conn.Open();
        // The generator starts at 100, so the first generated id is 101, clear of the seeded ids 1
        // to 3. Only item 1 has a NOTE and a link.
        conn.ExecuteScript(QStringLiteral(
            "CREATE TABLE STM_ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50) NOT NULL UNIQUE,"
            "  ISSUED_YEAR INTEGER, NOTE BLOB SUB_TYPE TEXT);"
            "CREATE GENERATOR STM_ITEM_ID_GEN;"
            "SET GENERATOR STM_ITEM_ID_GEN TO 100;"
            "CREATE TABLE STM_LINK (ID INTEGER NOT NULL PRIMARY KEY,"
            "  ITEM_ID INTEGER NOT NULL REFERENCES STM_ITEM (ID), TXT VARCHAR(10));"
            "INSERT INTO STM_ITEM (ID, NAME, ISSUED_YEAR, NOTE) VALUES (1, 'Penny Black', 1840, 'first');"
            "INSERT INTO STM_ITEM (ID, NAME, ISSUED_YEAR) VALUES (2, 'Two Pence Blue', 1840);"
            "INSERT INTO STM_ITEM (ID, NAME, ISSUED_YEAR) VALUES (3, 'Basel Dove', 1845);"
            "INSERT INTO STM_LINK (ID, ITEM_ID, TXT) VALUES (1, 1, 'red');"));
    }

    // UpdateTableName, KeyFields and GeneratorName must be set before Open, which decides from
    // them which columns are written back. NAME_YEAR is computed: 'Penny Black' with 1840 gives
    // "Penny Black (1840)", and a missing year gives "Name ()".
    void OpenItems(TDataSet& ADataSet, const QString& AName = QStringLiteral("tabItems"))
    {
        ADataSet.setObjectName(AName);
        ADataSet.SetConnection(&conn);
        ADataSet.UpdateTableName = QStringLiteral("STM_ITEM");
        ADataSet.KeyFields = QStringLiteral("ID");
        ADataSet.GeneratorName = QStringLiteral("STM_ITEM_ID_GEN");
        ADataSet.SetSQL(QStringLiteral(
            "SELECT I.*, I.NAME || ' (' || COALESCE(CAST(I.ISSUED_YEAR AS VARCHAR(4)), '') || ')' AS NAME_YEAR"
            " FROM STM_ITEM I ORDER BY I.ID"));
        ADataSet.Open();
    }

    void OpenLinks(TDataSet& ADataSet)
    {
        ADataSet.setObjectName(QStringLiteral("tabLinks"));
        ADataSet.SetConnection(&conn);
        ADataSet.UpdateTableName = QStringLiteral("STM_LINK");
        ADataSet.KeyFields = QStringLiteral("ID");
        // The link table has no generator, so an inserted link must get its ID by hand. NAME comes
        // from the joined item table.
        ADataSet.SetSQL(QStringLiteral("SELECT L.*, I.NAME FROM STM_LINK L JOIN STM_ITEM I ON I.ID = L.ITEM_ID"));
        ADataSet.Open();
    }

    QVariant Value(const QString& ASql) { return conn.SelectValue(ASql); }

    // Applies and commits one dataset as a save would; returns the failed-row count.
    int ApplyAndCommit(TDataSet& ADataSet)
    {
        auto transaction = conn.StartTransaction();
        // A limit of -1 lets applying continue past failed rows; the return value counts them. A
        // limit of 0 stops at the first failure, as tested further down.
        const int errors = ADataSet.ApplyUpdates(*transaction, -1);
        // The commit runs even when rows failed, so the rows that did apply are kept.
        transaction->Commit();
        return errors;
    }

    TFbConnection conn;
};

TEST_F(DataSetDatabaseTest, OpenFetchesRowsAndMarksColumnsThatAreNotWrittenBack)
{
    TDataSet items;
    OpenItems(items);
    EXPECT_EQ(items.RecordCount(), 3);
    EXPECT_EQ(items.FieldByName("ID")->DataType(), ftInteger);
    EXPECT_EQ(items.FieldByName("NOTE")->DataType(), ftMemo);
    EXPECT_EQ(items.FieldByName("NOTE")->AsString(), "first");
    EXPECT_EQ(items.FieldByName("NAME_YEAR")->AsString(), "Penny Black (1840)");
    // The computed column is not a column of the update table, so it is never written.
    EXPECT_TRUE(items.FieldByName("NAME_YEAR")->DisplayOnly());
    EXPECT_FALSE(items.FieldByName("NAME")->DisplayOnly());
    EXPECT_TRUE(items.FieldByName("ID")->ProviderFlags() & pfInKey);

    TDataSet links;
    OpenLinks(links);
    // The joined item name belongs to another table.
    EXPECT_TRUE(links.FieldByName("NAME")->DisplayOnly());
    EXPECT_FALSE(links.FieldByName("TXT")->DisplayOnly());

    TDataSet broken;
    broken.setObjectName(QStringLiteral("tabBroken"));
    broken.SetConnection(&conn);
    broken.SetSQL(QStringLiteral("SELECT NO_SUCH_COLUMN FROM STM_ITEM"));
    try {
        broken.Open();
        // Reached only if Open did not throw.
        FAIL() << "a bad query must not open";
    } catch (const EDataSetError& e) {
        EXPECT_TRUE(e.Message().contains("NO_SUCH_COLUMN")) << e.Message().toStdString();
    }
    EXPECT_FALSE(broken.Active());
}

TEST_F(DataSetDatabaseTest, InsertedRowHasItsGeneratedIdAtOnce)
{
    TDataSet items;
    OpenItems(items);
    items.Append();
    // The id is drawn from the generator when the row is appended, before Post.
    EXPECT_EQ(items.FieldByName("ID")->AsInteger(), 101);
    items.FieldByName("NAME")->SetAsString("Inverted Jenny");
    items.Post();
    items.Insert();
    // Cancel drops this row, but its id 102 has already been drawn from the generator.
    EXPECT_EQ(items.FieldByName("ID")->AsInteger(), 102);
    items.Cancel();

    TDataSet noConnection;
    noConnection.AddFieldDef("ID", ftInteger);
    noConnection.GeneratorName = QStringLiteral("STM_ITEM_ID_GEN");
    noConnection.CreateDataSet();
    // Without a connection the generator cannot be read, so Append throws and no row is left
    // behind.
    EXPECT_THROW(noConnection.Append(), EDataSetError);
    EXPECT_EQ(noConnection.RecordCount(), 0);
}

TEST_F(DataSetDatabaseTest, AppliesInsertsUpdatesAndDeletesInChangeLogOrder)
{
    TDataSet items;
    OpenItems(items);
    // The new row takes the name of a row deleted before it: applied in any other
    // order than the user's, the unique name would clash.
    ASSERT_TRUE(items.Locate("ID", 3));
    // Row 3 is deleted before a new row reuses its unique name "Basel Dove".
    items.Delete();
    items.Append();
    items.FieldByName("NAME")->SetAsString("Basel Dove");
    // 3000 characters into the text blob, read back by length below.
    items.FieldByName("NOTE")->SetAsString(QString(3000, QLatin1Char('n')));
    items.Post();
    const int newId = items.FieldByName("ID")->AsInteger();
    ASSERT_TRUE(items.Locate("ID", 2));
    items.Edit();
    items.FieldByName("ISSUED_YEAR")->Clear();
    // Writing the display-only column changes the row in memory but adds nothing to the UPDATE;
    // the stored name stays "Two Pence Blue".
    items.FieldByName("NAME_YEAR")->SetAsString("shown only");
    items.Post();

    // The log holds one delete, one insert and one update, applied with no failed row.
    EXPECT_EQ(ApplyAndCommit(items), 0);
    EXPECT_TRUE(items.UpdatesPending()); // until the caller says the commit happened
    items.CommitUpdates();
    EXPECT_FALSE(items.UpdatesPending());

    // One deleted and one inserted leaves the count at 3.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM STM_ITEM").toInt(), 3);
    EXPECT_EQ(Value(QStringLiteral("SELECT NAME FROM STM_ITEM WHERE ID = %1").arg(newId)).toString(), "Basel Dove");
    EXPECT_EQ(Value(QStringLiteral("SELECT CHAR_LENGTH(NOTE) FROM STM_ITEM WHERE ID = %1").arg(newId)).toInt(), 3000);
    EXPECT_TRUE(Value("SELECT ISSUED_YEAR FROM STM_ITEM WHERE ID = 2").isNull());
    EXPECT_EQ(Value("SELECT NAME FROM STM_ITEM WHERE ID = 2").toString(), "Two Pence Blue");
}

TEST_F(DataSetDatabaseTest, RowThatNoLongerMatchesIsAnErrorAndStaysPending)
{
    TDataSet items;
    OpenItems(items);
    QStringList seen;
    // Each failed row is recorded as "id kind text", for example "2 rsModified text".
    items.OnReconcileError = [&](TDataSet& ADataSet, const QString& AError, TUpdateStatus AKind, TReconcileAction&) {
        seen << QStringLiteral("%1 %2 %3")
                    .arg(ADataSet.FieldByName("ID")->AsString(), UpdateKindName(AKind),
                        AError.isEmpty() ? "no text" : "text");
    };
    // Someone else removes rows 2 and 3 after the dataset was opened.
    conn.Execute(QStringLiteral("DELETE FROM STM_ITEM WHERE ID IN (2, 3)"));

    ASSERT_TRUE(items.Locate("ID", 2));
    items.Edit();
    items.FieldByName("NAME")->SetAsString("Changed");
    items.Post();
    // A change taken back by hand writes nothing, so it cannot fail.
    ASSERT_TRUE(items.Locate("ID", 3));
    items.Edit();
    items.FieldByName("NAME")->SetAsString("Other");
    items.Post();
    items.Edit();
    items.FieldByName("NAME")->SetAsString("Basel Dove");
    items.Post();
    ASSERT_TRUE(items.Locate("ID", 1));
    items.Edit();
    items.FieldByName("ISSUED_YEAR")->SetAsInteger(1841);
    items.Post();

    // Row 2 is gone and fails. Row 3 was edited back to its loaded name, so nothing is written for
    // it. Row 1 applies. All three entries stay in the log, since CommitUpdates was not called.
    EXPECT_EQ(ApplyAndCommit(items), 1);
    EXPECT_EQ(seen, (QStringList { "2 rsModified text" }));
    EXPECT_EQ(Value("SELECT ISSUED_YEAR FROM STM_ITEM WHERE ID = 1").toInt(), 1841);
    EXPECT_EQ(items.ChangeCount(), 3);

    // With no error allowed, applying stops at the first failed row.
    conn.Execute(QStringLiteral("UPDATE STM_ITEM SET ISSUED_YEAR = 1840 WHERE ID = 1"));
    seen.clear();
    auto transaction = conn.StartTransaction();
    ASSERT_TRUE(items.Locate("ID", 1));
    items.Edit();
    items.FieldByName("ISSUED_YEAR")->SetAsInteger(1842);
    items.Post();
    // With no error allowed, the call returns a failure count of 1. Row 1 still reads the year set
    // just above.
    EXPECT_EQ(items.ApplyUpdates(*transaction, 0), 1);
    transaction->Commit();
    EXPECT_EQ(Value("SELECT ISSUED_YEAR FROM STM_ITEM WHERE ID = 1").toInt(), 1840);
}

TEST_F(DataSetDatabaseTest, ChangeThatWouldTouchSeveralRowsIsTakenBackAlone)
{
    TDataSet items;
    OpenItems(items);
    // The key is switched after Open to a column shared by rows 1 and 2 (both 1840). Row 1's
    // update would touch two rows, so it alone is taken back; row 3 (1845) matches one row and
    // applies.
    items.KeyFields = QStringLiteral("ISSUED_YEAR"); // not unique: rows 1 and 2 share 1840
    int failed = 0;
    items.OnReconcileError = [&](TDataSet&, const QString&, TUpdateStatus, TReconcileAction&) { ++failed; };
    ASSERT_TRUE(items.Locate("ID", 1));
    items.Edit();
    items.FieldByName("NOTE")->SetAsString("only mine");
    items.Post();
    ASSERT_TRUE(items.Locate("ID", 3));
    items.Edit();
    items.FieldByName("NOTE")->SetAsString("applied");
    items.Post();

    EXPECT_EQ(ApplyAndCommit(items), 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Value("SELECT NOTE FROM STM_ITEM WHERE ID = 1").toString(), "first");
    EXPECT_TRUE(Value("SELECT NOTE FROM STM_ITEM WHERE ID = 2").isNull());
    EXPECT_EQ(Value("SELECT NOTE FROM STM_ITEM WHERE ID = 3").toString(), "applied");
}

TEST_F(DataSetDatabaseTest, SaveRollsEverythingBackWhenOneDataSetFailsAndARetrySavesAll)
{
    TDataSet items;
    OpenItems(items);
    TDataSet links;
    OpenLinks(links);
    ASSERT_TRUE(items.Locate("ID", 2));
    items.Edit();
    items.FieldByName("NAME")->SetAsString("Twopenny Blue");
    items.Post();
    links.Append();
    links.FieldByName("ID")->SetAsInteger(2);
    links.FieldByName("ITEM_ID")->SetAsInteger(999); // no such item
    links.FieldByName("TXT")->SetAsString("blue");
    links.Post();

    // The list starts non-empty to show that a save clears it. After this failure it holds exactly
    // the one new entry.
    QStringList reconcile { "left from an earlier save" };
    bool furtherRan = false;
    TSaveResult result
        = ApplyUpdatesAndCommit(conn, { &items, &links }, reconcile, [&](TFbTransaction&) { furtherRan = true; });
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(furtherRan);
    EXPECT_EQ(result.FailedDataSet, "tabLinks");
    EXPECT_TRUE(result.ErrorText.contains("FOREIGN KEY")) << result.ErrorText.toStdString();
    ASSERT_EQ(reconcile.size(), 1);
    // The entry names the dataset by its object name and the change kind, then the database's
    // message.
    EXPECT_TRUE(reconcile[0].startsWith("DataSet: tabLinks, UpdateKind: rsInserted, \nError Message: "));
    // The first dataset's write was rolled back, and it still holds its change.
    EXPECT_EQ(Value("SELECT NAME FROM STM_ITEM WHERE ID = 2").toString(), "Two Pence Blue");
    EXPECT_TRUE(items.UpdatesPending());
    EXPECT_TRUE(links.UpdatesPending());

    // Pointing the link at an existing item is the only change; the item's pending rename is
    // retried unchanged.
    links.Edit();
    links.FieldByName("ITEM_ID")->SetAsInteger(2);
    links.Post();
    result = ApplyUpdatesAndCommit(conn, { &items, &links }, reconcile, [&](TFbTransaction& ATransaction) {
        furtherRan = true;
        // Running on the given transaction ties this statement to the same commit as the datasets.
        conn.Execute(QStringLiteral("UPDATE STM_ITEM SET ISSUED_YEAR = 1850 WHERE ID = 3"), {}, &ATransaction);
    });
    EXPECT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_TRUE(reconcile.isEmpty());
    EXPECT_TRUE(furtherRan);
    EXPECT_FALSE(items.UpdatesPending());
    EXPECT_FALSE(links.UpdatesPending());
    EXPECT_EQ(Value("SELECT NAME FROM STM_ITEM WHERE ID = 2").toString(), "Twopenny Blue");
    EXPECT_EQ(Value("SELECT ITEM_ID FROM STM_LINK WHERE ID = 2").toInt(), 2);
    EXPECT_EQ(Value("SELECT ISSUED_YEAR FROM STM_ITEM WHERE ID = 3").toInt(), 1850);
}

TEST_F(DataSetDatabaseTest, FailingFurtherStatementRollsBackTheAppliedDataSets)
{
    TDataSet items;
    OpenItems(items);
    items.First();
    items.Edit();
    items.FieldByName("NAME")->SetAsString("Changed");
    items.Post();
    QStringList reconcile;
    const TSaveResult result = ApplyUpdatesAndCommit(conn, { &items }, reconcile, [&](TFbTransaction& ATransaction) {
        conn.Execute(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1"), {}, &ATransaction);
    });
    EXPECT_FALSE(result.Ok);
    // A failure in the further statements belongs to no dataset, so none is named and no reconcile
    // entry is added.
    EXPECT_TRUE(result.FailedDataSet.isEmpty());
    EXPECT_TRUE(result.ErrorText.contains("NO_SUCH_TABLE")) << result.ErrorText.toStdString();
    EXPECT_TRUE(reconcile.isEmpty());
    // Item 1 was applied before the failing statement; the rollback undid it, and its change is
    // still pending.
    EXPECT_EQ(Value("SELECT NAME FROM STM_ITEM WHERE ID = 1").toString(), "Penny Black");
    EXPECT_TRUE(items.UpdatesPending());
}

TEST_F(DataSetDatabaseTest, BackgroundOpenFetchesOnAWorkerAndIsAdoptedOnTheUiThread)
{
    TDataSet items;
    items.setObjectName(QStringLiteral("tabItems"));
    items.SetConnection(&conn);
    items.SetSQL(QStringLiteral("SELECT ID, NAME FROM STM_ITEM WHERE ISSUED_YEAR = ? ORDER BY ID"));
    // The single "?" in the SQL is bound from Params, so only the two 1840 rows match.
    items.Params = { 1840 };
    int opened = 0;
    items.AfterOpen = [&](TDataSet&) { ++opened; };

    QFutureWatcher<TDataSetFetch> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<TDataSetFetch>::finished, &loop, &QEventLoop::quit);
    // OpenInBackground returns a future of the fetched rows. The event loop runs until the watcher
    // reports finished.
    watcher.setFuture(items.OpenInBackground());
    loop.exec();
    // Nothing of the dataset changed on the worker.
    EXPECT_FALSE(items.Active());
    EXPECT_EQ(opened, 0);

    // Adoption on this thread is what activates the dataset and fires AfterOpen, exactly once.
    items.AdoptResult(watcher.result());
    EXPECT_TRUE(items.Active());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(items.RecordCount(), 2);
    EXPECT_EQ(items.FieldByName("NAME")->AsString(), "Penny Black");

    items.SetSQL(QStringLiteral("SELECT NO_SUCH_COLUMN FROM STM_ITEM"));
    QFuture<TDataSetFetch> failing = items.OpenInBackground();
    failing.waitForFinished();
    // The fetch error travels inside the result and is thrown only on adoption, leaving the
    // dataset closed.
    EXPECT_THROW(items.AdoptResult(failing.result()), EDataSetError);
    EXPECT_FALSE(items.Active());
}

} // namespace

TEST_F(DataSetDatabaseTest, TextSizesAreCharactersWithAndWithoutACollationAndLongTextIsCut)
{
    conn.ExecuteScript(
        QStringLiteral("CREATE TABLE STM_NAMES (ID INTEGER NOT NULL PRIMARY KEY,"
                       "  PLAIN VARCHAR(150), COLLATED VARCHAR(150) CHARACTER SET UTF8 COLLATE UNICODE_CI,"
                       "  FIXED CHAR(5) CHARACTER SET UTF8 COLLATE UNICODE_CI, OCTETS VARCHAR(8) CHARACTER SET OCTETS);"
                       "INSERT INTO STM_NAMES (ID) VALUES (1);"));
    TDataSet names;
    names.setObjectName(QStringLiteral("tabNames"));
    names.SetConnection(&conn);
    names.UpdateTableName = QStringLiteral("STM_NAMES");
    names.KeyFields = QStringLiteral("ID");
    names.SetSQL(QStringLiteral("SELECT * FROM STM_NAMES"));
    names.Open();

    struct TCase
    {
        const char* Field;
        int Size;
    };
    // Sizes are in characters for each character set and collation. OCTETS is the one column where
    // a character is a byte.
    const TCase cases[] = { { "PLAIN", 150 }, { "COLLATED", 150 }, { "FIXED", 5 }, { "OCTETS", 8 } };
    for (const TCase& c : cases)
        EXPECT_EQ(names.FieldByName(QString::fromLatin1(c.Field))->Size(), c.Size) << c.Field;

    // Two bytes a character: a size counted in bytes would let the text pass uncut.
    const QString longName = QString(200, QChar(0x00E9));
    names.Edit();
    for (const char* field : { "PLAIN", "COLLATED", "FIXED" }) {
        // Truncation is switched on before the value is set, so each field cuts on assignment: 200
        // becomes 150, and 5 for FIXED. Post keeps the cut value.
        names.FieldByName(QString::fromLatin1(field))->SetTruncateToSize(true);
        names.FieldByName(QString::fromLatin1(field))->SetAsString(longName);
    }
    names.Post();
    EXPECT_EQ(names.FieldByName("COLLATED")->AsString(), longName.left(150));
    EXPECT_EQ(ApplyAndCommit(names), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COLLATED FROM STM_NAMES")).toString(), longName.left(150));
    EXPECT_EQ(Value(QStringLiteral("SELECT PLAIN FROM STM_NAMES")).toString(), longName.left(150));
    EXPECT_EQ(Value(QStringLiteral("SELECT FIXED FROM STM_NAMES")).toString(), longName.left(5));

    // A character outside the basic plane is one character to the column too: 150 of
    // them fit, and a cut never leaves half of one behind.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\xA6"); // a bird
    names.Edit();
    names.FieldByName("COLLATED")->SetAsString(emoji.repeated(200));
    // The leading 'a' takes one of the 150 places, leaving room for 149 whole pairs.
    names.FieldByName("PLAIN")->SetAsString(QLatin1Char('a') + emoji.repeated(200));
    names.Post();
    EXPECT_EQ(ApplyAndCommit(names), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COLLATED FROM STM_NAMES")).toString(), emoji.repeated(150));
    EXPECT_EQ(Value(QStringLiteral("SELECT PLAIN FROM STM_NAMES")).toString(), QLatin1Char('a') + emoji.repeated(149));
}

namespace {
// Sets the process's time zone for one test and puts the earlier one back.
class TTimeZoneScope
{
public:
    // Whether TZ was set is kept apart from its text, so an unset variable is unset again rather
    // than set to empty.
    explicit TTimeZoneScope(const char* AZone)
        : FHad(qEnvironmentVariableIsSet("TZ"))
        , FEarlier(qgetenv("TZ"))
    {
        qputenv("TZ", AZone);
        // tzset makes the C library read TZ again; without it the new zone would not take effect
        // in this process.
        tzset();
    }
    ~TTimeZoneScope()
    {
        if (FHad)
            qputenv("TZ", FEarlier);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool FHad;
    QByteArray FEarlier;
};
} // namespace

TEST_F(DataSetDatabaseTest, TimestampsKeepTheirWallClockTimeInsideADaylightSavingGapOrFold)
{
    // The scope lives until the test ends, and with it the Berlin zone.
    const TTimeZoneScope berlin("Europe/Berlin");
    // 02:30 does not exist in Berlin on 2021-03-28 and exists twice on 2021-10-31.
    conn.ExecuteScript(QStringLiteral("CREATE TABLE STM_STAMPS (ID INTEGER NOT NULL PRIMARY KEY,"
                                      "  ADDED TIMESTAMP, COPIED TIMESTAMP);"
                                      "INSERT INTO STM_STAMPS (ID, ADDED) VALUES (1, '2021-03-28 02:30:00');"
                                      "INSERT INTO STM_STAMPS (ID, ADDED) VALUES (2, '2021-10-31 02:30:00');"));
    const QStringList stored = { QStringLiteral("2021-03-28 02:30:00"), QStringLiteral("2021-10-31 02:30:00") };

    TDataSet stamps;
    stamps.setObjectName(QStringLiteral("tabStamps"));
    stamps.SetConnection(&conn);
    stamps.UpdateTableName = QStringLiteral("STM_STAMPS");
    stamps.KeyFields = QStringLiteral("ID");
    stamps.SetSQL(QStringLiteral("SELECT * FROM STM_STAMPS ORDER BY ID"));
    stamps.Open();
    int row = 0;
    // row advances with Next, so stored.at(row) matches the current row.
    for (stamps.First(); !stamps.Eof(); stamps.Next(), ++row) {
        const TField* added = stamps.FieldByName("ADDED");
        ASSERT_TRUE(added->AsDateTime().isValid()) << row;
        EXPECT_EQ(added->AsString(), stored.at(row));
        // The value read back keeps 02:30, though that time does not exist in the zone on row 1's
        // date.
        EXPECT_EQ(added->AsDateTime().time(), QTime(2, 30));
        stamps.Edit();
        // The raw variant is copied, so the check below can compare COPIED with ADDED in the
        // database.
        stamps.FieldByName("COPIED")->SetValue(added->AsVariant());
        stamps.Post();
    }
    EXPECT_EQ(ApplyAndCommit(stamps), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_STAMPS WHERE COPIED = ADDED")).toInt(), 2);

    // Values written from a text, a date-time of this zone and a stored one keep the time
    // they show.
    struct TCase
    {
        QVariant Value;
        const char* Stored;
    };
    // The cases are a text with a space, an ISO text without seconds, a date-time of this zone and
    // a bare date, which is stored as midnight.
    const TCase cases[] = {
        { QStringLiteral("2021-03-28 02:30:00"), "2021-03-28 02:30:00" },
        { QStringLiteral("2021-03-28T02:45"), "2021-03-28 02:45:00" },
        { QDateTime(QDate(2021, 3, 28), QTime(3, 30)), "2021-03-28 03:30:00" },
        { QDate(2021, 3, 28), "2021-03-28 00:00:00" },
    };
    for (const TCase& c : cases) {
        stamps.First();
        stamps.Edit();
        stamps.FieldByName("COPIED")->SetValue(c.Value);
        stamps.Post();
        EXPECT_EQ(stamps.FieldByName("COPIED")->AsString(), QString::fromLatin1(c.Stored)) << c.Stored;
        EXPECT_EQ(ApplyAndCommit(stamps), 0) << c.Stored;
        // LEFT(..., 19) keeps the "yyyy-MM-dd hh:mm:ss" part of the cast text and drops any
        // fraction of a second.
        EXPECT_EQ(Value(QStringLiteral("SELECT LEFT(CAST(COPIED AS VARCHAR(30)), 19) FROM STM_STAMPS WHERE ID = 1"))
                      .toString(),
            QString::fromLatin1(c.Stored))
            << c.Stored;
    }
    // After the loop the current row is 1, so its ADDED gap time is bound as a parameter. Row 1's
    // COPIED now holds midnight, so only row 2 should match.
    conn.Execute(
        QStringLiteral("UPDATE STM_STAMPS SET COPIED = ? WHERE ID = 2"), { stamps.FieldByName("ADDED")->AsVariant() });
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_STAMPS WHERE COPIED = '2021-03-28 02:30:00'")).toInt(), 1);
}
