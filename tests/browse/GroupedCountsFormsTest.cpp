#include "CountsTestCollection.h"
#include "TestDatabase.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <QMap>

#include <gtest/gtest.h>

// The status tree's and the view-by list's counts are read with statements chosen for
// speed on a large collection. On a file with what other tools leave behind (links entered
// twice, keyword links to records that are gone, country IDs without a name and names
// without an ID) they must give the rows of the plain join they replace, counted by
// distinct existing record.

namespace {

class GroupedCountsForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy();
        FRecords.Fill(*Connection());
    }
    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    // ID -> count of a statement's rows.
    QMap<QString, qint64> Counts(const QString& ASql, const QString& AId = QStringLiteral("ID"),
        const QString& ACount = QStringLiteral("REC_COUNT"))
    {
        TDataSet data;
        data.SetConnection(Connection());
        data.SetSQL(ASql);
        data.Open();
        QMap<QString, qint64> counts;
        const int id = data.FieldByName(AId)->Index();
        const int count = data.FieldByName(ACount)->Index();
        for (int row = 0; row < data.RecordCount(); ++row)
            counts[data.RowValue(row, id).toString()] += data.RowValue(row, count).toLongLong();
        return counts;
    }

    TTestVelora FVelora;
    TCountsTestCollection FRecords;
};

TEST_F(GroupedCountsForms, StatusTreeCountsEachRecordOnce)
{
    const QMap<QString, qint64> plain = Counts(QStringLiteral(
        "SELECT STAT.ID, COUNT(DISTINCT COL.ID) AS REC_COUNT FROM STM_STATUS STAT INNER JOIN STM_COL_STA_LINK LNK ON "
        "(STAT.ID = LNK.STA_ID) INNER JOIN STM_COLLECTION COL ON (COL.ID = LNK.COL_ID) WHERE STAT.IS_GROUP = 0 "
        "GROUP BY STAT.ID"));
    EXPECT_EQ(Counts(StatusListSql()), plain);
    EXPECT_EQ(plain.value(QString::number(FRecords.Have)), 4);

    const QMap<QString, qint64> groups = Counts(QStringLiteral(
        "SELECT STAT.GROUP_ID AS ID, COUNT(*) AS REC_COUNT FROM STM_STATUS STAT WHERE STAT.IS_GROUP = 0 AND STAT.ID IN "
        "(SELECT STA_ID FROM STM_COL_STA_LINK) GROUP BY STAT.GROUP_ID"));
    QStringList expectedGroups = groups.keys();
    QStringList shownGroups = Counts(StatusGroupSql(), QStringLiteral("ID"), QStringLiteral("ID")).keys();
    EXPECT_EQ(shownGroups, expectedGroups);
}

// Each view-by row counts the records its filter selects: a country's records by ID, those
// without a name of their own included; a keyword's existing records once each. Under
// ticked statuses alone the rows are counted from the status links: a record linked twice,
// or to two of the ticked statuses, still counts once.
TEST_F(GroupedCountsForms, ViewByRowsCountTheRecordsTheirFilterSelects)
{
    const struct
    {
        int Index;
        const char* Plain;
    } cases[] = {
        { vbCountry,
            "SELECT CAST(COL.COU_ID AS VARCHAR(10)) AS ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL %1 GROUP BY "
            "COL.COU_ID HAVING COUNT(COL.COU_ID) > 0" },
        { vbKeywords,
            "SELECT CAST(KEW.ID AS VARCHAR(10)) AS ID, COUNT(DISTINCT COL.ID) AS REC_COUNT FROM STM_COLLECTION COL "
            "INNER JOIN STM_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID) INNER JOIN STM_KEYWORDS KEW ON (LIN.KEY_ID = "
            "KEW.ID) %1 GROUP BY KEW.ID" },
        { vbYearOfIssue,
            "SELECT CAST(ISSUED_YEAR AS VARCHAR(50)) AS ID, COUNT(ISSUED_YEAR) AS REC_COUNT FROM STM_COLLECTION COL %1 "
            "GROUP BY ISSUED_YEAR HAVING COUNT(ISSUED_YEAR) > 0" },
        { vbColor,
            "SELECT COLOR AS ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL %1 GROUP BY COLOR HAVING COUNT(COLOR) > "
            "0" },
    };
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET ISSUED_YEAR = MOD(ID, 3) + 1990, COLOR = "
                       "CASE MOD(ID, 4) WHEN 0 THEN NULL WHEN 1 THEN '' ELSE 'Red' || MOD(ID, 2) END"));
    // G2 is both had and wished for; G4, without a status, is about ships.
    Connection()->Execute(
        QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { FRecords.G2, FRecords.Wish });
    Connection()->Execute(
        QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"), { FRecords.G4, FRecords.Ships });
    const QList<int> linkedOnly[]
        = { { FRecords.Have }, { FRecords.Have, FRecords.Wish }, { FRecords.Wish, FRecords.Trade, FRecords.Have } };
    QStringList wheres = {
        QString(),
        QStringLiteral(" WHERE (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID = %1)) ").arg(FRecords.Wish)
    };
    for (const QList<int>& ids : linkedOnly)
        wheres << QStringLiteral(" WHERE ") + BuildStatusClause(ids);
    for (const QList<int>& ids : { QList<int> { StatusUndefinedId }, QList<int> { FRecords.Have, StatusUndefinedId } })
        wheres << QStringLiteral(" WHERE ") + BuildStatusClause(ids);
    for (const QString& where : std::as_const(wheres))
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.Index) + where.toStdString());
            const QMap<QString, qint64> plain = Counts(QString::fromLatin1(c.Plain).arg(where));
            EXPECT_FALSE(plain.isEmpty());
            EXPECT_EQ(Counts(ViewByListSql(c.Index, where)), plain);
        }
    // Germany: six records, two of them without the name.
    EXPECT_EQ(Counts(ViewByListSql(vbCountry, QString())).value(QString::number(FRecords.Germany)), 6);
    // Birds: four existing records, one of them linked twice.
    EXPECT_EQ(Counts(ViewByListSql(vbKeywords, QString())).value(QString::number(FRecords.Birds)), 4);
    // Had or wished for: G1 (linked twice), G2 (both), G3, G5 of Germany's.
    const QString haveOrWish = QStringLiteral(" WHERE ") + BuildStatusClause({ FRecords.Have, FRecords.Wish });
    EXPECT_EQ(Counts(ViewByListSql(vbCountry, haveOrWish)).value(QString::number(FRecords.Germany)), 4);
    // Ticked statuses alone are counted from their links, not by probing every record.
    for (const auto& c : cases)
        EXPECT_FALSE(ViewByListSql(c.Index, haveOrWish).contains(QStringLiteral("COL.ID IN (SELECT")));
}

} // namespace
