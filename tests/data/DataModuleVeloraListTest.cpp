/*
 * Tests the lookup lists of TDMVeloraList against a real database copied from the template. For
 * each test the fixture opens a fresh copy through TTestVelora and builds the list module over
 * that copy's data module. Exec and Value run setup statements and checks on the main connection,
 * and Column reads one field of every row of a list. ListCases drives the statement test. The
 * other tests open and reopen lists through the module's SetDataSet calls and check what each list
 * then shows and which Tag it carries.
 */
#include "data/DataModuleVeloraList.h"

#include "data/DataModuleVelora.h"
#include "db/TestDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"

#include <gtest/gtest.h>

// The lookup lists on real collection databases copied from the template.

namespace {

class DataModuleVeloraList : public ::testing::Test
{
protected:
    // gtest calls SetUp before every test, so each test starts on its own database copy and a new
    // list module. FList is declared after FVelora, so it is destroyed first and never outlives
    // the data module it was given.
    void SetUp() override
    {
        FVelora.OpenCopy();
        FList = std::make_unique<TDMVeloraList>(&FVelora.DM());
    }

    // Runs a setup statement on the same connection the lists read from, so the rows it writes are
    // visible when a list is opened. Callers ignore the returned value.
    qint64 Exec(const QString& ASql, const QVariantList& AParams = {})
    {
        return FVelora.DM().ADConnection1->Execute(ASql, AParams);
    }
    // Reads a single value on the main connection, so a test can compare a list with the database
    // or pick an existing ID.
    QVariant Value(const QString& ASql, const QVariantList& AParams = {})
    {
        return FVelora.DM().ADConnection1->SelectValue(ASql, AParams);
    }
    // Walks the list from First to Eof in its current order. It leaves the cursor at Eof, so a
    // caller that reads fields afterwards must move the cursor back first.
    static QStringList Column(TDataSet* AList, const QString& AField)
    {
        QStringList values;
        for (AList->First(); !AList->Eof(); AList->Next())
            values << AList->FieldByName(AField)->AsString();
        return values;
    }

    TTestVelora FVelora;
    std::unique_ptr<TDMVeloraList> FList;
};

using L = TDMVeloraList;

// One expected setup per list. Sql is compared character for character, spacing included.
// UpdateTable is empty for the lists of distinct collection values. Generator is empty where the
// list fills no ID itself. ReconcileHandler tells whether OnReconcileError must be set.
struct TListCase
{
    L::TLookupList List;
    const char* DataSet;
    const char* Source;
    const char* Sql;
    const char* UpdateTable;
    const char* Key;
    const char* Generator;
    bool ReconcileHandler;
};

// Other parts of the program rely on these statements; they are kept to the letter.
const TListCase ListCases[] = {
    { L::llCountry, "tabCountry", "dsCountry", "SELECT   * FROM   STM_COUNTRY ORDER BY   NAME ", "STM_COUNTRY", "ID",
        "", true },
    { L::llKeywords, "tabKeywords", "dsKeywords", "SELECT   * FROM   STM_KEYWORDS ORDER BY   NAME ", "STM_KEYWORDS",
        "ID", "", true },
    { L::llCountrySys, "tabCountrySys", "dsCountrySys",
        "SELECT   * FROM   STM_COUNTRY WHERE   SYS = 1 ORDER BY   NAME ", "STM_COUNTRY", "ID", "STM_COUNTRY_ID_GEN",
        false },
    { L::llKeywordsSys, "tabKeywordsSys", "dsKeywordsSys",
        "SELECT   * FROM   STM_KEYWORDS WHERE   SYS = 1 ORDER BY   NAME ", "STM_KEYWORDS", "ID", "STM_KEYWORDS_ID_GEN",
        false },
    { L::llStatusSys, "tabStatusSys", "dsStatusSys", "SELECT   * FROM   STM_STATUS WHERE   SYS = 1 ORDER BY   ID ",
        "STM_STATUS", "ID", "", false },
    { L::llCountryInColl, "tabCountryInColl", "dsCountryInColl",
        "SELECT   * FROM   STM_COUNTRY WHERE   (ID IN (SELECT COU_ID FROM STM_COLLECTION)) ORDER BY   NAME ",
        "STM_COUNTRY", "ID", "", false },
    { L::llKeywordsInColl, "tabKeywordsInColl", "dsKeywordsInColl",
        "SELECT   * FROM   STM_KEYWORDS WHERE   ID IN (SELECT KEY_ID FROM STM_COL_KEY_LINK) ORDER BY   NAME ",
        "STM_KEYWORDS", "ID", "", false },
    { L::llAlbum, "tabAlbum", "dsAlbum",
        "SELECT    LOCATION_ALBUM FROM    STM_COLLECTION WHERE    NOT(LOCATION_ALBUM IS NULL) AND    (LOCATION_ALBUM "
        "<> '') GROUP BY    LOCATION_ALBUM ",
        "", "LOCATION_ALBUM", "", false },
    { L::llLocation1, "tabLocation1", "dsLocation1",
        "SELECT    LOCATION1 FROM    STM_COLLECTION WHERE    NOT(LOCATION1 IS NULL) AND    (LOCATION1 <> '') GROUP BY "
        "   LOCATION1 ",
        "", "LOCATION1", "", false },
    { L::llSeries, "tabSeries", "dsSeries",
        "SELECT    SERIES FROM    STM_COLLECTION WHERE    NOT(SERIES IS NULL) AND    (SERIES <> '') GROUP BY    "
        "SERIES ",
        "", "SERIES", "", false },
    { L::llSize, "tabSize", "dsSize",
        "SELECT    SIZE FROM    STM_COLLECTION WHERE    NOT(SIZE IS NULL) AND    (SIZE <> '') GROUP BY    SIZE ", "",
        "SIZE", "", false },
    { L::llIssuedBy, "tabIssuedBy", "dsIssuedBy",
        "SELECT    ISSUED_BY FROM    STM_COLLECTION WHERE    NOT(ISSUED_BY IS NULL) AND    (ISSUED_BY <> '') GROUP BY "
        "   ISSUED_BY ",
        "", "ISSUED_BY", "", false },
    { L::llPostmark, "tabPostmark", "dsPostmark",
        "SELECT    POSTMARK FROM    STM_COLLECTION WHERE    NOT(POSTMARK IS NULL) AND    (POSTMARK <> '') GROUP BY    "
        "POSTMARK ",
        "", "POSTMARK", "", false },
    { L::llPostmarkCity, "tabPostmarkCity", "dsPostmarkCity",
        "SELECT    POSTMARK_CITY FROM    STM_COLLECTION WHERE    NOT(POSTMARK_CITY IS NULL) AND    (POSTMARK_CITY <> "
        "'') GROUP BY    POSTMARK_CITY ",
        "", "POSTMARK_CITY", "", false },
    { L::llPurchaseFrom, "tabPurchaseFrom", "dsPurchaseFrom",
        "SELECT    PURCHASE_FROM FROM    STM_COLLECTION WHERE    NOT(PURCHASE_FROM IS NULL) AND    (PURCHASE_FROM <> "
        "'') GROUP BY    PURCHASE_FROM ",
        "", "PURCHASE_FROM", "", false },
    { L::llGroup, "tabGroup", "dsGroup",
        "SELECT    GROUP_NAME FROM    STM_COLLECTION WHERE    NOT(GROUP_NAME IS NULL) AND    (GROUP_NAME <> '') GROUP "
        "BY    GROUP_NAME ",
        "", "GROUP_NAME", "", false },
    { L::llColor, "tabColor", "dsColor",
        "SELECT    COLOR FROM    STM_COLLECTION WHERE    NOT(COLOR IS NULL) AND    (COLOR <> '') GROUP BY    COLOR ",
        "", "COLOR", "", false },
    { L::llPrintingType, "tabPrintingType", "dsPrintingType",
        "SELECT    PRINTING_TYPE FROM    STM_COLLECTION WHERE    NOT(PRINTING_TYPE IS NULL) AND    (PRINTING_TYPE <> "
        "'') GROUP BY    PRINTING_TYPE ",
        "", "PRINTING_TYPE", "", false },
    { L::llPrintingBy, "tabPrintingBy", "dsPrintingBy",
        "SELECT    PRINTING_BY FROM    STM_COLLECTION WHERE    NOT(PRINTING_BY IS NULL) AND    (PRINTING_BY <> '') "
        "GROUP BY    PRINTING_BY ",
        "", "PRINTING_BY", "", false },
    { L::llPerforation, "tabPerforation", "dsPerforation",
        "SELECT   PERFORATION FROM   STM_COLLECTION WHERE    NOT(PERFORATION IS NULL) AND    (PERFORATION <> '') "
        "GROUP BY   PERFORATION",
        "", "PERFORATION", "", true },
    { L::llEmission, "tabEmission", "dsEmission",
        "SELECT   EMISSION FROM   STM_COLLECTION WHERE    NOT(EMISSION IS NULL) AND    (EMISSION <> '') GROUP BY   "
        "EMISSION",
        "", "EMISSION", "", true },
    { L::llFormat, "tabFormat", "dsFormat",
        "SELECT   FORMAT FROM   STM_COLLECTION WHERE    NOT(FORMAT IS NULL) AND    (FORMAT <> '') GROUP BY   FORMAT",
        "", "FORMAT", "", true },
};

} // namespace

// Prepares each list without opening it and checks its whole setup, then opens it on the copied
// schema. A statement that does not fit the schema fails at this point.
TEST_F(DataModuleVeloraList, EveryListHasItsExactStatementKeyAndHandlers)
{
    for (const TListCase& c : ListCases) {
        SCOPED_TRACE(c.DataSet);
        // Passing false sets the statement and properties but leaves the list closed, which the
        // Active check below relies on.
        FList->SetDataSet(c.List, false);
        TDataSet* list = FList->List(c.List);
        EXPECT_EQ(list->objectName(), QLatin1String(c.DataSet));
        EXPECT_EQ(FList->Source(c.List)->objectName(), QLatin1String(c.Source));
        EXPECT_EQ(list->SQL(), QLatin1String(c.Sql));
        EXPECT_EQ(list->UpdateTableName, QLatin1String(c.UpdateTable));
        EXPECT_EQ(list->KeyFields, QLatin1String(c.Key));
        EXPECT_EQ(list->GeneratorName, QLatin1String(c.Generator));
        EXPECT_EQ(bool(list->OnReconcileError), c.ReconcileHandler);
        EXPECT_EQ(list->Connection(), FVelora.DM().ADConnection1);
        EXPECT_FALSE(list->Active());
        // Every statement runs on the real schema.
        FList->SetDataSet(c.List, true);
        EXPECT_TRUE(list->Active());
        // 111 is the Tag a freshly opened list carries. By the refresh mark rules, both reader
        // digits are set and the list's own digit remains once both readers are done.
        EXPECT_EQ(list->Tag, 111);
    }
}

TEST_F(DataModuleVeloraList, StartOpensTheSystemListsSortedAndPreparesTheRestClosed)
{
    // The rows with SYS = 0 must appear only in the full lists. The two system rows differ only in
    // case, which makes the ordering check below meaningful.
    Exec(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, NAME_EN, SYS) VALUES ('aaa Own Land', 'aaa Own Land', 0)"));
    Exec(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME, NAME_EN, SYS) VALUES ('aaa Own Topic', 'aaa Own Topic', 0)"));
    Exec(QStringLiteral("INSERT INTO STM_STATUS (NAME, IS_GROUP, POS, SYS) VALUES ('Own Group', 1, 2, 0)"));
    Exec(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, NAME_EN, SYS) VALUES ('AAB System', 'AAB System', 1)"));
    Exec(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, NAME_EN, SYS) VALUES ('aaa System', 'aaa System', 1)"));

    FList->SetDataSetApplicationStart();

    const L::TLookupList startLists[]
        = { L::llCountry, L::llKeywords, L::llCountrySys, L::llKeywordsSys, L::llStatusSys };
    // Checks all llCount lists. Exactly the five start lists are open, and every other list
    // already has its statement set, so later opening needs no further preparation.
    for (int i = 0; i < L::llCount; ++i) {
        SCOPED_TRACE(FList->List(L::TLookupList(i))->objectName().toStdString());
        const bool start
            = std::find(std::begin(startLists), std::end(startLists), L::TLookupList(i)) != std::end(startLists);
        EXPECT_EQ(FList->List(L::TLookupList(i))->Active(), start);
        EXPECT_FALSE(FList->List(L::TLookupList(i))->SQL().isEmpty());
    }

    // The own rows show in the full lists only.
    EXPECT_TRUE(Column(FList->tabCountry, QStringLiteral("NAME")).contains(QStringLiteral("aaa Own Land")));
    EXPECT_TRUE(Column(FList->tabKeywords, QStringLiteral("NAME")).contains(QStringLiteral("aaa Own Topic")));
    EXPECT_FALSE(Column(FList->tabCountrySys, QStringLiteral("NAME")).contains(QStringLiteral("aaa Own Land")));
    EXPECT_FALSE(Column(FList->tabKeywordsSys, QStringLiteral("NAME")).contains(QStringLiteral("aaa Own Topic")));
    // The system list must hold every system country, not just a subset. More than 100 rows shows
    // that the template's own countries are included.
    EXPECT_EQ(FList->tabCountrySys->RecordCount(),
        Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY WHERE SYS = 1")).toInt());
    EXPECT_GT(FList->tabCountrySys->RecordCount(), 100);
    EXPECT_FALSE(Column(FList->tabStatusSys, QStringLiteral("NAME")).contains(QStringLiteral("Own Group")));
    // Four is the number of system statuses in the template. The own group with SYS = 0 is
    // excluded.
    EXPECT_EQ(FList->tabStatusSys->RecordCount(), 4);

    // Sorted by name without regard to case (a binary order would put "AAB" first), the statuses by ID.
    const QStringList names = Column(FList->tabCountrySys, QStringLiteral("NAME"));
    // The "aaa" prefix is expected to put both inserted names ahead of every template name.
    EXPECT_EQ(names.mid(0, 2), (QStringList { QStringLiteral("aaa System"), QStringLiteral("AAB System") }));
    // "aaa Own Land" sorts before "aaa System" because 'o' comes before 's' when case is ignored.
    EXPECT_EQ(Column(FList->tabCountry, QStringLiteral("NAME")).first(), QStringLiteral("aaa Own Land"));
    // The loop starts at 0 and requires each ID to exceed the previous one, so the status IDs must
    // be positive and strictly ascending.
    int lastId = 0;
    for (FList->tabStatusSys->First(); !FList->tabStatusSys->Eof(); FList->tabStatusSys->Next()) {
        EXPECT_GT(FList->tabStatusSys->FieldByName(QStringLiteral("ID"))->AsInteger(), lastId);
        lastId = FList->tabStatusSys->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
}

// Without an open database, the start call neither opens nor prepares any list. A list opened
// later must then set its statement itself on first use.
TEST_F(DataModuleVeloraList, WithoutADatabaseStartDoesNothingAndALaterListOpensOnFirstUse)
{
    FVelora.DM().ADConnection1->Close();
    FList->SetDataSetApplicationStart();
    for (int i = 0; i < L::llCount; ++i) {
        EXPECT_FALSE(FList->List(L::TLookupList(i))->Active());
        // An empty SQL text shows that start returned before preparing anything, not just before
        // opening.
        EXPECT_TRUE(FList->List(L::TLookupList(i))->SQL().isEmpty());
    }
    // A list asked for while no database is open raises and stays closed.
    EXPECT_THROW(FList->SetDataSetSeries(true), EDataSetError);
    EXPECT_FALSE(FList->tabSeries->Active());

    // The same module is reused on a different, empty copy. Opening Series must now succeed and
    // read only the row inserted here.
    FVelora.OpenCopy(TTestDatabase::tdEmpty, QStringLiteral("Again.fdb"));
    Exec(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, SERIES) VALUES ('A', 'Flora')"));
    FList->SetDataSetSeries(true);
    EXPECT_EQ(Column(FList->tabSeries, QStringLiteral("SERIES")), QStringList { QStringLiteral("Flora") });
}

TEST_F(DataModuleVeloraList, DistinctValueListsLeaveOutEmptyValuesAndGroupCaseVariants)
{
    // SIZE is written as a quoted identifier only in the insert statement. The list's KeyFields
    // holds it unquoted.
    const struct
    {
        L::TLookupList List;
        const char* Column;
    } cases[] = {
        { L::llAlbum, "LOCATION_ALBUM" },
        { L::llLocation1, "LOCATION1" },
        { L::llSeries, "SERIES" },
        { L::llSize, "\"SIZE\"" },
        { L::llIssuedBy, "ISSUED_BY" },
        { L::llPostmark, "POSTMARK" },
        { L::llPostmarkCity, "POSTMARK_CITY" },
        { L::llPurchaseFrom, "PURCHASE_FROM" },
        { L::llGroup, "GROUP_NAME" },
        { L::llColor, "COLOR" },
        { L::llPrintingType, "PRINTING_TYPE" },
        { L::llPrintingBy, "PRINTING_BY" },
        { L::llPerforation, "PERFORATION" },
        { L::llEmission, "EMISSION" },
        { L::llFormat, "FORMAT" },
    };
    // For every column, one row is inserted for each of Blue, Red, RED, NULL and an empty string.
    // Each row leaves all other listed columns NULL, so those rows must be filtered out of the
    // other lists too.
    for (const auto& c : cases) {
        for (const QVariant& value : { QVariant(QStringLiteral("Blue")), QVariant(QStringLiteral("Red")),
                 QVariant(QStringLiteral("RED")), QVariant(), QVariant(QString(QLatin1String(""))) }) {
            Exec(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, %1) VALUES ('x', ?)").arg(QLatin1String(c.Column)),
                { value });
        }
    }
    // Only "blue" and "red" may remain. NULL and '' fail the WHERE clause, and Red and RED must
    // fall into one group. The values are lowercased and sorted because the test does not fix
    // which case variant, or which order, the list returns.
    for (const auto& c : cases) {
        TDataSet* list = FList->List(c.List);
        SCOPED_TRACE(list->objectName().toStdString());
        FList->SetDataSet(c.List, true);
        // KeyFields names the single column each of these lists selects, so it doubles as the
        // field to read.
        QStringList values = Column(list, list->KeyFields);
        for (QString& v : values)
            v = v.toLower();
        values.sort();
        EXPECT_EQ(values, (QStringList { QStringLiteral("blue"), QStringLiteral("red") }));
    }
}

TEST_F(DataModuleVeloraList, ListsOfCountriesAndKeywordsInTheCollection)
{
    // Takes the lowest system country and keyword IDs, so the test uses rows the template is known
    // to contain.
    const int austria = Value(QStringLiteral("SELECT MIN(ID) FROM STM_COUNTRY WHERE SYS = 1")).toInt();
    const int birds = Value(QStringLiteral("SELECT MIN(ID) FROM STM_KEYWORDS WHERE SYS = 1")).toInt();
    // The explicit collection ID 1 lets the keyword link below refer to the row.
    Exec(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, COU_ID) VALUES (1, 'x', ?)"), { austria });
    Exec(QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, 1)"), { birds });

    FList->SetDataSetCountryInColl(true);
    FList->SetDataSetKeywordsInColl(true);
    // ASSERT stops the test before FieldByName is read when the single expected row is missing.
    ASSERT_EQ(FList->tabCountryInColl->RecordCount(), 1);
    EXPECT_EQ(FList->tabCountryInColl->FieldByName(QStringLiteral("ID"))->AsInteger(), austria);
    ASSERT_EQ(FList->tabKeywordsInColl->RecordCount(), 1);
    EXPECT_EQ(FList->tabKeywordsInColl->FieldByName(QStringLiteral("ID"))->AsInteger(), birds);
}

TEST_F(DataModuleVeloraList, AfterAWebImportOnlyOpenListsAreReopened)
{
    // The start lists are opened, plus three others, so both open and closed lists are present
    // before the reopen.
    FList->SetDataSetApplicationStart();
    FList->SetDataSetSeries(true);
    FList->SetDataSetKeywordsInColl(true);
    FList->SetDataSetAlbum(true);
    // Zeroing the Tags shows afterwards which lists the call reopened, because a reopened list
    // gets 111 again.
    for (TDataSet* list : { FList->tabSeries, FList->tabKeywordsInColl, FList->tabAlbum, FList->tabCountry })
        list->Tag = 0;

    const int birds = Value(QStringLiteral("SELECT MIN(ID) FROM STM_KEYWORDS WHERE SYS = 1")).toInt();
    // Writes values for an open list the reopen covers (Series), an open list it leaves alone
    // (Album) and a closed list (Color).
    Exec(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, SERIES, COLOR, LOCATION_ALBUM) VALUES (7, 'x', 'Fauna', "
                        "'Green', 'Album 1')"));
    Exec(QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, 7)"), { birds });

    FList->SetDataSetTagsDoDefault();

    // The new series is visible only if the list was read again from the database.
    EXPECT_EQ(Column(FList->tabSeries, QStringLiteral("SERIES")), QStringList { QStringLiteral("Fauna") });
    EXPECT_EQ(FList->tabSeries->Tag, 111);
    EXPECT_EQ(FList->tabKeywordsInColl->RecordCount(), 1);
    EXPECT_EQ(FList->tabKeywordsInColl->Tag, 111);
    // A list a web import cannot change, and lists that were closed, are left alone.
    EXPECT_EQ(FList->tabAlbum->Tag, 0);
    EXPECT_TRUE(FList->tabAlbum->IsEmpty());
    EXPECT_EQ(FList->tabCountry->Tag, 0);
    EXPECT_FALSE(FList->tabColor->Active());
    EXPECT_FALSE(FList->tabCountryInColl->Active());
}

TEST_F(DataModuleVeloraList, NoListShowsRowsOfADatabaseThatIsNoLongerOpen)
{
    Exec(QStringLiteral("INSERT INTO STM_COUNTRY (NAME, SYS) VALUES ('Only In The First', 0)"));
    Exec(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, SERIES) VALUES ('x', 'First Series')"));
    FList->SetDataSetApplicationStart();
    FList->SetDataSetSeries(true);
    ASSERT_TRUE(Column(FList->tabCountry, QStringLiteral("NAME")).contains(QStringLiteral("Only In The First")));

    // Opening another copy must close every list, so none of them can still hold rows of the first
    // database.
    FVelora.OpenCopy(TTestDatabase::tdEmpty, QStringLiteral("Second.fdb"));
    for (int i = 0; i < L::llCount; ++i)
        EXPECT_FALSE(FList->List(L::TLookupList(i))->Active()) << i;

    // Reopened, the lists read only the second, empty copy.
    FList->SetDataSetApplicationStart();
    FList->SetDataSetSeries(true);
    EXPECT_FALSE(Column(FList->tabCountry, QStringLiteral("NAME")).contains(QStringLiteral("Only In The First")));
    EXPECT_TRUE(FList->tabSeries->IsEmpty());

    // Another connection given to the module closes the lists as well.
    FList->SetConnection(FVelora.DM().ADConnection2);
    EXPECT_FALSE(FList->tabCountry->Active());
    EXPECT_EQ(FList->tabSeries->Connection(), FVelora.DM().ADConnection2);
    // The main connection is restored so that the final check runs against an open database again.
    FList->SetConnection(FVelora.DM().ADConnection1);

    // And so does closing the database.
    FList->SetDataSetApplicationStart();
    ASSERT_TRUE(FList->tabCountry->Active());
    FVelora.DM().ADConnection1->Close();
    EXPECT_FALSE(FList->tabCountry->Active());
}

// tabCountrySys has a generator, so Append already fills ID. tabCountry has none, so ID stays NULL
// until the database assigns it when the row is written.
TEST_F(DataModuleVeloraList, SystemListsTakeTheirIdAtInsertTheFullListsFromTheDatabase)
{
    FList->SetDataSetApplicationStart();

    FList->tabCountrySys->Append();
    EXPECT_FALSE(FList->tabCountrySys->FieldByName(QStringLiteral("ID"))->IsNull());
    FList->tabCountrySys->Cancel();

    FList->tabCountry->Append();
    EXPECT_TRUE(FList->tabCountry->FieldByName(QStringLiteral("ID"))->IsNull());
    FList->tabCountry->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Own Land"));
    FList->tabCountry->FieldByName(QStringLiteral("SYS"))->SetAsInteger(0);
    FList->tabCountry->Post();
    QStringList errors;
    // Writes the posted row and commits it. ASSERT keeps the ID check below from running after a
    // failed write.
    ASSERT_TRUE(ApplyUpdatesAndCommit(*FVelora.DM().ADConnection1, { FList->tabCountry }, errors).Ok);
    EXPECT_GT(Value(QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = 'Own Land'")).toInt(), 0);
}

TEST_F(DataModuleVeloraList, ValuesAddedInMemoryShowAtOnceAndAreNeverWritten)
{
    Exec(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COLOR) VALUES ('x', 'Red')"));
    FList->SetDataSetColor(true);

    // "Ochre" is added. "red" is not added, because "Red" already exists in another case.
    FList->AddInMemoryValue(L::llColor, QStringLiteral("Ochre"));
    FList->AddInMemoryValue(L::llColor, QStringLiteral("red")); // already there in another case
    // The new value goes after the existing rows and is not sorted into them.
    EXPECT_EQ(Column(FList->tabColor, QStringLiteral("COLOR")),
        (QStringList { QStringLiteral("Red"), QStringLiteral("Ochre") }));
    // No pending updates means the in-memory value would never be written to the database.
    EXPECT_FALSE(FList->tabColor->UpdatesPending());

    // Opening the list again reads only the database, so the in-memory value is gone.
    FList->SetDataSetColor(true);
    EXPECT_EQ(Column(FList->tabColor, QStringLiteral("COLOR")), QStringList { QStringLiteral("Red") });

    // Lists with rows of their own table are saved by their editors instead.
    FList->SetDataSetCountry(true);
    EXPECT_THROW(FList->AddInMemoryValue(L::llCountry, QStringLiteral("X")), EDataSetError);
}

TEST_F(DataModuleVeloraList, FailedRowsOfTheEditedListsReachTheMainModule)
{
    // tabCountry is one of the lists with a reconcile handler, which is what passes the failure
    // on.
    FList->SetDataSetCountry(true);
    FList->tabCountry->Append();
    // Longer than the column allows: the engine refuses the row.
    FList->tabCountry->FieldByName(QStringLiteral("NAME"))->SetAsString(QString(200, QLatin1Char('x')));
    FList->tabCountry->Post();
    QStringList errors;
    // The write fails and Ok is false. The handler must still record the failure in the main data
    // module.
    EXPECT_FALSE(ApplyUpdatesAndCommit(*FVelora.DM().ADConnection1, { FList->tabCountry }, errors).Ok);
    ASSERT_FALSE(FVelora.DM().FReconcileErrors.isEmpty());
    // The recorded message names the list whose row failed.
    EXPECT_TRUE(FVelora.DM().FReconcileErrors.first().contains(QStringLiteral("tabCountry")));
}
