#include "TestDatabase.h"
#include "browse/CollectionFields.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraSchemaObjects.h"
#include "output/StatisticsGroupings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

// The Statistics window's counts by a text column (Series, Color, Format, ...) against
// GROUP BY the column, on a small real collection: case variants, accents, '' and blanks,
// NULL and values longer than the bytes the grouping keys on.

namespace {

std::string Text(const QString& AText)
{
    return AText.toStdString();
}

// The grouping as the window's SQL quotes it: the rows our counts must equal.
QString ReferenceSql(const QString& AColumn, const QString& AWhere)
{
    return QStringLiteral("SELECT   %1 AS ID,   COUNT(%1) AS REC_COUNT,   %1 AS NAME FROM   STM_COLLECTION COL %2 "
                          "GROUP BY   %1 HAVING   COUNT(%1) > 0 ")
        .arg(AColumn, AWhere);
}

struct TGroupRow
{
    QString Id;
    QString Name;
    qint64 Count = 0;
};

// The window's grouping AIndex (every text column offered), its statement as the window
// builds it.
struct TTextGrouping
{
    int Index = 0;
    QString Column;
};

QVector<TTextGrouping> TextGroupings()
{
    QVector<TTextGrouping> groupings;
    for (int index = 0; index < StatisticsGroupingCount; ++index)
        if (const TCollectionField* field = GroupableField(index - 1); field && field->GroupKind == gkValue)
            groupings.append({ index, field->Column });
    return groupings;
}

class StatisticsTextGroupings : public ::testing::Test
{
protected:
    void SetUp() override { FVelora.OpenCopy(); }

    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    static QString Quoted(const QString& AColumn)
    {
        return AColumn == QLatin1String("SIZE") ? QStringLiteral("\"SIZE\"") : AColumn;
    }

    // A record holding AValues (column -> value; the others NULL) and AYear; its ID.
    qint64 Record(const QMap<QString, QVariant>& AValues, int AYear = 1990)
    {
        QStringList columns { QStringLiteral("NAME"), QStringLiteral("ISSUED_YEAR") };
        QStringList marks { QStringLiteral("?"), QStringLiteral("?") };
        QVariantList params { QStringLiteral("Stamp"), AYear };
        for (auto it = AValues.begin(); it != AValues.end(); ++it) {
            columns << Quoted(it.key());
            marks << QStringLiteral("?");
            params << it.value();
        }
        Connection()->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (%1) VALUES (%2)")
                                  .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            params);
        return Connection()->SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION")).toLongLong();
    }

    QVector<TGroupRow> Rows(const QString& ASql)
    {
        TDataSet data;
        data.SetConnection(Connection());
        data.SetSQL(ASql);
        data.Open();
        QVector<TGroupRow> rows;
        const int id = data.FieldByName(QStringLiteral("ID"))->Index();
        const int name = data.FieldByName(QStringLiteral("NAME"))->Index();
        const int count = data.FieldByName(QStringLiteral("REC_COUNT"))->Index();
        for (int row = 0; row < data.RecordCount(); ++row)
            rows.append({ data.RowValue(row, id).toString(), data.RowValue(row, name).toString(),
                data.RowValue(row, count).toLongLong() });
        return rows;
    }

    // Empty when ARows are the rows of GROUP BY AColumn under AWhere: as many, each
    // matching one of the reference's groups under the column's own collation (the
    // engine compares them) with its count; else what differs.
    std::string DifferenceFromReference(const QString& AColumn, const QString& AWhere, const QVector<TGroupRow>& ARows)
    {
        const QVector<TGroupRow> reference = Rows(ReferenceSql(AColumn, AWhere));
        if (reference.size() != ARows.size())
            return "groups: " + std::to_string(ARows.size()) + " instead of " + std::to_string(reference.size());
        if (ARows.isEmpty())
            return std::string();
        QStringList ours;
        QVariantList params;
        for (const TGroupRow& row : ARows) {
            ours << QStringLiteral("SELECT CAST(? AS TYPE OF COLUMN STM_COLLECTION.%1) AS NAME, CAST(? AS BIGINT) AS "
                                   "REC_COUNT FROM RDB$DATABASE")
                        .arg(AColumn);
            params << row.Name << row.Count;
        }
        const qint64 unmatched = Connection()
                                     ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM (%1) REF FULL JOIN (%2) OURS "
                                                                  "ON (OURS.NAME = REF.NAME) WHERE OURS.REC_COUNT IS "
                                                                  "DISTINCT FROM REF.REC_COUNT")
                                                       .arg(ReferenceSql(AColumn, AWhere), ours.join(" UNION ALL ")),
                                         params)
                                     .toLongLong();
        if (unmatched == 0)
            return std::string();
        QStringList shown;
        for (const TGroupRow& row : ARows)
            shown << QStringLiteral("[%1]=%2").arg(row.Name).arg(row.Count);
        return Text(QStringLiteral("%1 rows match no group of GROUP BY: %2").arg(unmatched).arg(shown.join(", ")));
    }

    // How many records of the collection the engine has read by walking the table.
    qint64 TableReads()
    {
        return Connection()
            ->SelectValue(QStringLiteral(
                "SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0) FROM MON$TABLE_STATS T JOIN MON$RECORD_STATS R ON "
                "(R.MON$STAT_ID = T.MON$RECORD_STAT_ID) JOIN MON$ATTACHMENTS A ON (A.MON$STAT_ID = T.MON$STAT_ID) "
                "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = 'STM_COLLECTION'"))
            .toLongLong();
    }

    TTestVelora FVelora;
};

// A value of AColumn's full length made of ALetter and letters that take two to four bytes,
// so that in most columns it is longer than the bytes the grouping keys on.
QString LongValue(const QString& AColumn, const QString& AStart)
{
    const int size = VeloraTextSize(QStringLiteral("STM_COLLECTION"), AColumn);
    QString value = AStart;
    // Four bytes each where two would stay short.
    const QString fill = size * 2 > 64 ? QStringLiteral("ü") : QString::fromUtf8("\xF0\x9D\x84\x9E");
    while (value.size() + fill.size() <= size)
        value += fill;
    return value;
}

TEST_F(StatisticsTextGroupings, EveryTextColumnCountsAsGroupByTheColumn)
{
    const QVector<TTextGrouping> groupings = TextGroupings();
    ASSERT_EQ(groupings.size(), 20);
    for (const TTextGrouping& grouping : groupings)
        EXPECT_GT(VeloraHeldValueBit(grouping.Column), 0) << "the held-values key knows " << Text(grouping.Column);
    // Spellings and how many records hold each; per column the records take them in a
    // turn of their own, so the records hold different mixes of columns.
    struct TSpelling
    {
        QVariant Value;
        int Records;
    };
    QVector<QVector<TSpelling>> spellings;
    for (const TTextGrouping& grouping : groupings) {
        const QString longValue = LongValue(grouping.Column, QStringLiteral("Lang "));
        QString otherLong = longValue;
        otherLong[otherLong.size() - 1] = QLatin1Char('x');
        spellings.append({
            { QStringLiteral("Red"), 3 },
            { QStringLiteral("red"), 2 },
            { QStringLiteral("RED"), 1 },
            { QStringLiteral("Ründ"), 1 },
            { QStringLiteral("ründ"), 2 },
            { QStringLiteral("Rund"), 1 },
            { QStringLiteral(""), 1 },
            { QStringLiteral("   "), 2 },
            { QStringLiteral("Round"), 1 },
            { QStringLiteral("Round  "), 1 },
            { QStringLiteral("bLUE"), 2 },
            { QStringLiteral("BLUE  "), 1 },
            { longValue, 2 },
            { longValue.toUpper(), 1 },
            { otherLong, 1 },
            { QVariant(), 3 },
        });
    }
    QVector<QMap<QString, QVariant>> records(25);
    for (int column = 0; column < groupings.size(); ++column) {
        int record = column;
        for (const TSpelling& spelling : spellings.at(column))
            for (int i = 0; i < spelling.Records; ++i)
                records[record++ % records.size()].insert(groupings.at(column).Column, spelling.Value);
    }
    for (int record = 0; record < records.size(); ++record)
        Record(records.at(record), record % 3 ? 1990 : 1991);
    ASSERT_TRUE(VeloraOwnIndexActive(Connection(), VeloraHeldValuesIndex));

    const struct
    {
        const char* Name;
        bool Probe;
        QString Where;
    } cases[] = {
        { "whole collection", false, QString() },
        { "whole collection, empty columns asked of the index", true, QString() },
        { "under a filter of the window", true, QStringLiteral(" WHERE (COL.ISSUED_YEAR = 1990) ") },
    };
    for (const auto& c : cases)
        for (const TTextGrouping& grouping : groupings) {
            SCOPED_TRACE(std::string(c.Name) + ": " + Text(grouping.Column));
            const QVector<TGroupRow> rows = Rows(StatisticsGroupingSql(grouping.Index, c.Where, false, false, c.Probe));
            EXPECT_EQ(DifferenceFromReference(grouping.Column, c.Where, rows), std::string());
            if (c.Where.isEmpty()) {
                // The spelling most of a group's records hold; of equally many ("Round",
                // "Round  ") the first by bytes.
                QStringList names;
                for (const TGroupRow& row : rows) {
                    names << row.Name;
                    EXPECT_EQ(Text(row.Id), Text(row.Name));
                }
                const QString longValue = LongValue(grouping.Column, QStringLiteral("Lang "));
                for (const QString& expected : { QStringLiteral("Red"), QStringLiteral("ründ"), QStringLiteral("Rund"),
                         QStringLiteral("   "), QStringLiteral("Round"), QStringLiteral("bLUE"), longValue })
                    EXPECT_TRUE(names.contains(expected)) << Text(expected) << " in " << Text(names.join("|"));
            }
        }
}

// A column no record holds a value in is answered from the held-values index: the
// records are not read.
TEST_F(StatisticsTextGroupings, AColumnWithoutValuesIsAnsweredWithoutReadingTheRecords)
{
    for (int record = 0; record < 40; ++record)
        Record({ { QStringLiteral("SERIES"), QStringLiteral("Birds") },
            { QStringLiteral("CONDITION"), record % 2 ? QStringLiteral("MNH") : QStringLiteral("Used") } });
    ASSERT_TRUE(VeloraOwnIndexActive(Connection(), VeloraHeldValuesIndex));
    const struct
    {
        int Index;
        qint64 Groups;
        bool Reads;
    } cases[] = {
        { 2, 1, true }, // Series
        { 17, 2, true }, // Condition
        { 5, 0, false }, // Group
        { 11, 0, false }, // Size
        { sgPurchaseFrom, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(StatisticsGroupingCaptions().at(c.Index)));
        const qint64 before = TableReads();
        const QVector<TGroupRow> rows = Rows(StatisticsGroupingSql(c.Index, QString(), false, false, true));
        const qint64 reads = TableReads() - before;
        EXPECT_EQ(rows.size(), c.Groups);
        if (c.Reads)
            EXPECT_GE(reads, 40);
        else
            EXPECT_EQ(reads, 0);
    }
}

// The walk through the held-values index steps over the combinations of the other
// columns the records hold: wherever the one value of a column sits among them, it is
// found; a column that holds none gives no group.
TEST_F(StatisticsTextGroupings, TheIndexWalkFindsAValueAmongAnyColumns)
{
    const QStringList columns = VeloraHeldValueColumns();
    // Records holding values in mixes of columns (a fixed pseudo-random choice).
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const QStringList targets { QStringLiteral("SERIES"), QStringLiteral("GROUP_NAME"), QStringLiteral("SIZE"),
        QStringLiteral("PURCHASE_FROM") };
    QVector<QMap<QString, QVariant>> records;
    for (int record = 0; record < 60; ++record) {
        QMap<QString, QVariant> values;
        for (const QString& column : columns)
            if (!targets.contains(column) && next() % 3 == 0)
                values.insert(column, QStringLiteral("v"));
        records << values;
    }
    // Each target but SIZE holds one value, in a record of its own place among the others.
    records[7].insert(QStringLiteral("SERIES"), QStringLiteral("Birds"));
    records[31].insert(QStringLiteral("GROUP_NAME"), QStringLiteral("Europe"));
    records[59].insert(QStringLiteral("PURCHASE_FROM"), QStringLiteral("Dealer"));
    for (const auto& values : records)
        Record(values);
    for (const QString& column : columns) {
        SCOPED_TRACE(Text(column));
        int index = -1;
        for (const TTextGrouping& grouping : TextGroupings())
            if (grouping.Column == column)
                index = grouping.Index;
        ASSERT_GE(index, 0);
        EXPECT_EQ(DifferenceFromReference(
                      column, QString(), Rows(StatisticsGroupingSql(index, QString(), false, false, true))),
            std::string());
    }
}

// More combinations above a column's bit than the walk may take probes: it reads the
// records instead (the engine would end a longer walk with an error).
TEST_F(StatisticsTextGroupings, AWalkTooLongForTheIndexReadsTheRecords)
{
    // 1100 records, each holding its own mix of eleven columns above the Series bit; only
    // the last holds a series.
    const QStringList columns = VeloraHeldValueColumns().mid(1, 11);
    QStringList values;
    for (int bit = 0; bit < columns.size(); ++bit)
        values << QStringLiteral("IIF(BIN_AND(:I, %1) <> 0, 'v', NULL)").arg(1 << bit);
    QStringList quoted;
    for (const QString& column : columns)
        quoted << Quoted(column);
    Connection()->Execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1100) DO BEGIN INSERT INTO "
                       "STM_COLLECTION (NAME, %1, SERIES) VALUES ('Stamp', %2, IIF(:I = 1100, 'Birds', NULL)); I = I + "
                       "1; END END")
            .arg(quoted.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    const QVector<TGroupRow> rows = Rows(StatisticsGroupingSql(2, QString(), false, false, true));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(Text(rows.first().Name), "Birds");
    EXPECT_EQ(rows.first().Count, 1);
}

} // namespace
