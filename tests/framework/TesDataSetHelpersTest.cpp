#include "framework/TesDataSetHelpers.h"

#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Rows that tell collations apart: mixed case, accents, nulls, catalogue numbers kept
// as text. Inserted out of ID order so that the load
// order is neither the ID order nor a sorted one.
class SortAgainstDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFbConnectionParams Params;
        Params.Database = QDir::homePath() + QStringLiteral("/sort.fdb");
        QFile::remove(Params.Database);
        TFbConnection::CreateDatabase(Params);
        Connection.SetParams(Params);
        Connection.Open();
        QString Script = QStringLiteral("CREATE TABLE STM_ITEM (ID INTEGER NOT NULL PRIMARY KEY,"
                                        "  NAME VARCHAR(60) CHARACTER SET UTF8 COLLATE UNICODE_CI,"
                                        "  MICHEL_NUMBER VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI,"
                                        "  MICHEL_NUMBER_K INTEGER, ISSUED_YEAR INTEGER);");
        const struct
        {
            int Id;
            const char* Name;
            const char* Number;
            const char* NumberKey;
            const char* Year;
        } Rows[] = {
            { 7, "'penny red'", "'10'", "10", "1840" },
            { 3, "'Penny Black'", "'9'", "9", "1840" },
            { 12, "'Äland'", "'1a'", "1", "1984" },
            { 1, "'Aland'", "'A-12'", "12", "NULL" },
            { 9, "NULL", "NULL", "NULL", "1901" },
            { 4, "'Ørsted'", "'100'", "100", "1920" },
            { 15, "'Orsted'", "'2'", "2", "1920" },
            { 6, "'zebra'", "' 5'", "5", "2001" },
            { 2, "'Zürich'", "'5'", "5", "1850" },
            { 11, "'Éclair'", "NULL", "NULL", "1999" },
            { 8, "'eagle'", "'0'", "0", "1999" },
            { 5, "'Basel Dove'", "'1'", "1", "1845" },
            { 14, "NULL", "'3'", "3", "NULL" },
            { 10, "'straße'", "'7'", "7", "1950" },
            { 13, "'Strasse'", "'7b'", "7", "1950" },
        };
        for (const auto& Row : Rows)
            Script += QStringLiteral("INSERT INTO STM_ITEM VALUES (%1, %2, %3, %4, %5);")
                          .arg(Row.Id)
                          .arg(QString::fromUtf8(Row.Name), QString::fromUtf8(Row.Number),
                              QString::fromLatin1(Row.NumberKey), QString::fromLatin1(Row.Year));
        Connection.ExecuteScript(Script);
    }

    void OpenItems(TDataSet& ADataSet, const QString& AExtra = QString())
    {
        ADataSet.setObjectName(QStringLiteral("tabItems"));
        ADataSet.SetConnection(&Connection);
        ADataSet.SetSQL(QStringLiteral("SELECT I.*%1 FROM STM_ITEM I").arg(AExtra));
        ADataSet.Open();
    }

    QList<int> DatabaseOrder(const QString& AOrderBy)
    {
        QList<int> Ids;
        for (const auto& Row : Connection.Select(QStringLiteral("SELECT ID FROM STM_ITEM ORDER BY ") + AOrderBy).Rows)
            Ids << Row.at(0).toInt();
        return Ids;
    }

    static QList<int> ShownOrder(TDataSet& ADataSet)
    {
        QList<int> Ids;
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            Ids << ADataSet.FieldByName(QStringLiteral("ID"))->AsInteger();
        return Ids;
    }

    TFbConnection Connection;
};

struct TSortCase
{
    const char* Fields;
    const char* DescFields;
    const char* OrderBy; // the same order as the database gives it
};

TEST_F(SortAgainstDatabase, LocalOrderAgreesWithOrderBy)
{
    // ID as the last key makes ties comparable.
    const TSortCase Cases[] = {
        { "NAME;ID", "", "NAME, ID" },
        { "NAME;ID", "NAME", "NAME DESC, ID" },
        { "MICHEL_NUMBER;ID", "", "MICHEL_NUMBER, ID" },
        { "MICHEL_NUMBER_K;NAME;ID", "", "MICHEL_NUMBER_K, NAME, ID" },
        // Nulls go last when descending, as the engine puts them.
        { "ISSUED_YEAR;NAME;ID", "ISSUED_YEAR;ID", "ISSUED_YEAR DESC, NAME, ID DESC" },
        { "MICHEL_NUMBER_K;ID", "MICHEL_NUMBER_K", "MICHEL_NUMBER_K DESC, ID" },
    };
    for (const TSortCase& Case : Cases) {
        TDataSet Items;
        OpenItems(Items);
        SortDataSetByFields(&Items, QString::fromLatin1(Case.Fields).split(QLatin1Char(';')),
            QString::fromLatin1(Case.DescFields).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        EXPECT_EQ(ShownOrder(Items), DatabaseOrder(QString::fromLatin1(Case.OrderBy))) << Case.OrderBy;
    }
}

// The database orders names that differ only in case lower case first (its sort keys keep
// the case difference that its comparisons ignore) and pads texts with blanks.
TEST_F(SortAgainstDatabase, NamesDifferingOnlyInCaseOrTrailingBlanksOrderAsInTheDatabase)
{
    Connection.ExecuteScript(QStringLiteral("INSERT INTO STM_ITEM (ID, NAME) VALUES (20, 'PENNY BLACK');"
                                            "INSERT INTO STM_ITEM (ID, NAME) VALUES (21, 'penny black');"
                                            "INSERT INTO STM_ITEM (ID, NAME) VALUES (22, 'Penny Black ');"
                                            "INSERT INTO STM_ITEM (ID, NAME) VALUES (23, 'penny black  ');"));
    for (const char* descending : { "", "NAME" }) {
        TDataSet Items;
        OpenItems(Items);
        SortDataSetByFields(&Items, { QStringLiteral("NAME"), QStringLiteral("ID") },
            QString::fromLatin1(descending).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        EXPECT_EQ(ShownOrder(Items),
            DatabaseOrder(*descending ? QStringLiteral("NAME DESC, ID") : QStringLiteral("NAME, ID")));
    }
}

TEST_F(SortAgainstDatabase, KeepsTheCurrentRecordAndEqualRowsInLoadOrder)
{
    TDataSet Items;
    OpenItems(Items);
    const QList<int> LoadOrder = ShownOrder(Items);
    ASSERT_TRUE(Items.Locate(QStringLiteral("ID"), 13));

    SortDataSetByFields(&Items, { QStringLiteral("ISSUED_YEAR") }, {});
    EXPECT_EQ(Items.FieldByName(QStringLiteral("ID"))->AsInteger(), 13);
    EXPECT_FALSE(Items.ControlsDisabled());
    // Equal years (rows 10 and 13) keep the order in which the rows were loaded.
    const QList<int> Sorted = ShownOrder(Items);
    EXPECT_EQ(Sorted.indexOf(10) < Sorted.indexOf(13), LoadOrder.indexOf(10) < LoadOrder.indexOf(13));

    // A new sort replaces the old one; clearing it shows the loaded order again.
    SortDataSetByFields(&Items, { QStringLiteral("NAME"), QStringLiteral("ID") }, {});
    EXPECT_EQ(Items.IndexName(), SortFieldsIndexName());
    ClearDataSetSort(&Items);
    EXPECT_TRUE(Items.IndexName().isEmpty());
    EXPECT_EQ(ShownOrder(Items), LoadOrder);
}

TEST_F(SortAgainstDatabase, QueryIndexWithoutFieldsAndNewRowsFirst)
{
    TDataSet Items;
    OpenItems(Items, QStringLiteral(", CASE WHEN I.ID IN (2, 14) THEN 1 ELSE 0 END AS NEW_SORT"));
    const QList<int> LoadOrder = ShownOrder(Items);

    // No sort fields: an index all the same, and the rows stay as the query gave them.
    SortDataSetByFields(&Items, {}, {}, true);
    EXPECT_EQ(Items.IndexName(), SortFieldsIndexName());
    EXPECT_EQ(ShownOrder(Items), LoadOrder);

    // The new-rows key leads; descending puts the marked rows on top.
    SortDataSetByFields(
        &Items, { QStringLiteral("NAME"), QStringLiteral("ID") }, { QStringLiteral("NEW_SORT") }, true, true);
    const QList<int> Sorted = ShownOrder(Items);
    EXPECT_EQ(Sorted.mid(0, 2), QList<int>({ 14, 2 })); // null name first, then Zürich
    QList<int> Rest = DatabaseOrder(QStringLiteral("NAME NULLS FIRST, ID"));
    Rest.removeAll(2);
    Rest.removeAll(14);
    EXPECT_EQ(Sorted.mid(2), Rest);
}

TEST_F(SortAgainstDatabase, UnknownFieldRaisesAndLeavesTheDataSetAsItWas)
{
    TDataSet Items;
    OpenItems(Items);
    SortDataSetByFields(&Items, { QStringLiteral("NAME"), QStringLiteral("ID") }, {});
    ASSERT_TRUE(Items.Locate(QStringLiteral("ID"), 5));
    EXPECT_THROW(SortDataSetByFields(&Items, { QStringLiteral("NO_SUCH_FIELD") }, {}), EDataSetError);
    EXPECT_EQ(Items.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    EXPECT_FALSE(Items.ControlsDisabled());
    EXPECT_FALSE(Items.HasIndex(SortFieldsIndexName()));

    SortDataSetByFields(nullptr, { QStringLiteral("NAME") }, {}); // nothing to do
    ClearDataSetSort(nullptr);
}

// An in-memory table of a record as the editors hold it: written columns, the edit
// stamp, the status texts (computed, not written), a text blob and a picture.
struct TRecordFixture
{
    TDataSet Table;
    TRecordFixture()
    {
        Table.setObjectName(QStringLiteral("tabRecord"));
        Table.AddFieldDef(QStringLiteral("ID"), ftInteger);
        Table.AddFieldDef(QStringLiteral("NAME"), ftString, 60);
        Table.AddFieldDef(QStringLiteral("RECORD_LAST_EDIT"), ftDateTime);
        Table.AddFieldDef(QStringLiteral("STATUS_ID"), ftString, 20);
        Table.AddFieldDef(QStringLiteral("NAME_YEAR"), ftString, 80);
        Table.AddFieldDef(QStringLiteral("NOTE"), ftMemo);
        Table.AddFieldDef(QStringLiteral("IMAGE"), ftBlob);
        Table.CreateDataSet();
        Table.FieldByName(QStringLiteral("NAME_YEAR"))->SetProviderFlags(0);
        Table.Append();
        Table.FieldByName(QStringLiteral("ID"))->SetValue(1);
        Table.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("Penny Black"));
        Table.FieldByName(QStringLiteral("NOTE"))->SetValue(QStringLiteral("first"));
        Table.Post();
        Table.CommitUpdates();
    }
};

struct TModifiedCase
{
    const char* Field;
    QVariant Value;
    bool Modified;
};

TEST(TesDataSetHelpers, IsRecordModifiedLooksAtWrittenFieldsOnly)
{
    const TModifiedCase Cases[] = {
        { "NAME", QStringLiteral("Two Pence Blue"), true },
        { "NAME", QStringLiteral("Penny Black"), false }, // same value again
        { "NAME", QStringLiteral("penny black"), true }, // case is a change
        { "NOTE", QStringLiteral("second"), true }, // text blobs are compared
        { "NOTE", QVariant(), true }, // a null differs from any value
        { "ID", QVariant(), true }, { "RECORD_LAST_EDIT", QDateTime::currentDateTime(), false },
        { "STATUS_ID", QStringLiteral("1,2"), false },
        { "NAME_YEAR", QStringLiteral("Penny Black (1840)"), false }, // computed
        { "IMAGE", QByteArray("\xFF\xD8 picture"), false }, // pictures are saved on their own
    };
    for (const TModifiedCase& Case : Cases) {
        TRecordFixture F;
        EXPECT_FALSE(IsRecordModified(&F.Table));
        F.Table.Edit();
        F.Table.FieldByName(QString::fromLatin1(Case.Field))->SetValue(Case.Value);
        EXPECT_EQ(IsRecordModified(&F.Table), Case.Modified) << Case.Field;
        F.Table.Post();
        EXPECT_EQ(IsRecordModified(&F.Table), Case.Modified) << Case.Field << " after post";
    }
}

TEST(TesDataSetHelpers, NewRecordsAreAlwaysModified)
{
    TRecordFixture F;
    F.Table.Append();
    EXPECT_TRUE(IsRecordModified(&F.Table)); // still being inserted, nothing typed yet
    F.Table.Post();
    EXPECT_TRUE(IsRecordModified(&F.Table));

    F.Table.CancelUpdates();
    F.Table.First();
    EXPECT_FALSE(IsRecordModified(&F.Table));
    EXPECT_FALSE(IsRecordModified(nullptr));
    F.Table.Close();
    EXPECT_FALSE(IsRecordModified(&F.Table));
}

} // namespace
