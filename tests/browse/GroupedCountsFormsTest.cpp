#include "browse/StatusTree.h"
#include "browse/ViewByList.h"

#include "CountsTestCollection.h"
#include "TestDatabase.h"
#include "browse/CollectionFields.h"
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

} // namespace
