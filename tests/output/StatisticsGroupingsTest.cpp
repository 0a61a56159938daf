#include "output/StatisticsGroupings.h"

#include "ViewByListTestFixture.h"
#include "browse/CollectionFields.h"
#include "data/VeloraMarks.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The grouped counts of the Statistics window: their SQL to the letter, run on a small
// collection of known counts, under the filters; the chart's order and paging; the options.

namespace {

using TCounts = QMap<QString, qint64>;

std::string Text(const QString& AText)
{
    return AText.toStdString();
}

// name -> count of a grouped query; a name met twice is told by a "#2" suffix. Names are
// folded to lower case: the collection's texts group without regard to case, and which
// spelling names a group is the engine's choice.
TCounts RunCounts(TFbConnection* AConnection, const QString& ASql)
{
    TDataSet data;
    data.SetConnection(AConnection);
    data.SetSQL(ASql);
    data.Open();
    TCounts counts;
    const int name = data.FieldByName(QStringLiteral("NAME"))->Index();
    const int count = data.FieldByName(QStringLiteral("REC_COUNT"))->Index();
    for (int row = 0; row < data.RecordCount(); ++row) {
        QString key = data.RowValue(row, name).toString().toLower();
        while (counts.contains(key))
            key += QStringLiteral("#2");
        counts.insert(key, data.RowValue(row, count).toLongLong());
    }
    return counts;
}

std::string Dump(const TCounts& ACounts)
{
    QStringList items;
    for (auto it = ACounts.begin(); it != ACounts.end(); ++it)
        items << QStringLiteral("%1=%2").arg(it.key().toLower()).arg(it.value());
    items.sort();
    return Text(items.join(QStringLiteral(", ")));
}

} // namespace

TEST(StatisticsGroupingSql, TextsAreKeptToTheLetter)
{
    const QString where = QStringLiteral(" WHERE (COL.ISSUED_YEAR = '1990') ");
    const struct
    {
        int Index;
        const char* Sql;
    } cases[] = {
        // Statuses by name: the links grouped by their integer key, the names joined to the
        // groups and equal names merged afterwards.
        { sgStatus,
            "SELECT   STA.NAME AS ID,   SUM(STA.REC_COUNT) AS REC_COUNT,   STA.NAME AS NAME FROM   (SELECT   NAMED.ID "
            "AS ID,   GRP.REC_COUNT AS REC_COUNT,   NAMED.NAME AS NAME FROM   (SELECT LNK.STA_ID + 0 AS KEY_ID, "
            "COUNT(DISTINCT LNK.COL_ID) AS REC_COUNT FROM STM_COL_STA_LINK LNK INNER JOIN STM_COLLECTION COL ON "
            "(COL.ID "
            "= LNK.COL_ID)  WHERE (COL.ISSUED_YEAR = '1990') GROUP BY 1) GRP   INNER JOIN STM_STATUS NAMED ON "
            "(NAMED.ID "
            "= GRP.KEY_ID) WHERE NAMED.NAME IS NOT NULL ) STA GROUP BY STA.NAME " },
        // By the name each record keeps: integers sorted, the names joined to the groups.
        { sgCountry,
            "SELECT   COALESCE(REC.COU_NAME, CTRY.NAME) AS ID,   SUM(GRP.REC_COUNT) AS REC_COUNT,   "
            "COALESCE(REC.COU_NAME, CTRY.NAME) AS NAME FROM   (SELECT LST.REC_ID, LST.KEY_ID, COUNT(*) AS REC_COUNT "
            "FROM (SELECT COL.COU_ID + 0 AS KEY_ID, CASE WHEN COL.COU_NAME COLLATE UTF8 = CTRY.NAME COLLATE UTF8 OR "
            "COL.COU_NAME = CTRY.NAME THEN NULL ELSE COL.ID END AS REC_ID FROM STM_COLLECTION COL INNER JOIN "
            "STM_COUNTRY CTRY ON (CTRY.ID + 0 = COL.COU_ID + 0)  WHERE (COL.ISSUED_YEAR = '1990')  AND (COL.COU_NAME "
            "IS NOT NULL) UNION ALL SELECT NULL, "
            "COL.ID FROM STM_COLLECTION COL  WHERE (COL.ISSUED_YEAR = '1990')  AND (COL.COU_ID IS NULL) AND "
            "(COL.COU_NAME IS NOT NULL) ) LST GROUP BY 1, 2) GRP   LEFT JOIN STM_COUNTRY CTRY ON (GRP.REC_ID IS NULL "
            "AND CTRY.ID = GRP.KEY_ID)   LEFT JOIN STM_COLLECTION REC ON (REC.ID = GRP.REC_ID) WHERE "
            "COALESCE(REC.COU_NAME, CTRY.NAME) IS NOT NULL GROUP BY 1 " },
        // A text column: grouped by its bytes (long values by their record), the groups
        // merged under the column's collation, each shown in the spelling most records hold.
        { 2,
            "SELECT   GRP.NAME AS ID,   GRP.REC_COUNT AS REC_COUNT,   GRP.NAME AS NAME FROM   (SELECT "
            "CAST(CAST(SUBSTRING(MIN(SPL.SPELLING) FROM 19) AS VARCHAR(800) CHARACTER SET UTF8) AS TYPE OF COLUMN "
            "STM_COLLECTION.SERIES) AS NAME, SUM(SPL.REC_COUNT) AS REC_COUNT FROM (SELECT CAST(CAST(VAL.BYTES AS "
            "VARCHAR(800) CHARACTER SET UTF8) AS TYPE OF COLUMN STM_COLLECTION.SERIES) AS NAME, SUM(VAL.REC_COUNT) "
            "AS REC_COUNT, CAST(LPAD(CAST(999999999999999999 - SUM(VAL.REC_COUNT) AS VARCHAR(18)), 18, '0') AS "
            "VARCHAR(18) CHARACTER SET OCTETS) || VAL.BYTES AS SPELLING FROM (SELECT COALESCE(BYT.BYTES, "
            "CAST(REC.SERIES AS VARCHAR(800) CHARACTER SET OCTETS)) AS BYTES, BYT.REC_COUNT FROM (SELECT LST.BYTES, "
            "LST.REC_ID, COUNT(*) AS REC_COUNT FROM (SELECT CASE WHEN OCTET_LENGTH(COL.SERIES) <= 64 THEN "
            "CAST(COL.SERIES AS VARCHAR(64) CHARACTER SET OCTETS) END AS BYTES, CASE WHEN OCTET_LENGTH(COL.SERIES) > "
            "64 THEN COL.ID END AS REC_ID FROM STM_COLLECTION COL  WHERE (COL.ISSUED_YEAR = '1990')  AND (COL.SERIES "
            "IS NOT NULL) UNION ALL SELECT NULL, NULL FROM RDB$DATABASE WHERE 1 = 0) LST GROUP BY 1, 2) BYT LEFT "
            "JOIN STM_COLLECTION REC ON (REC.ID = BYT.REC_ID)) VAL GROUP BY VAL.BYTES) SPL GROUP BY SPL.NAME) GRP " },
        { sgYearOfIssue,
            "SELECT   CAST(GRP.KEY_VALUE AS VARCHAR(50)) AS ID,   GRP.REC_COUNT AS REC_COUNT,   CAST(GRP.KEY_VALUE AS "
            "VARCHAR(50)) AS NAME FROM   (SELECT ISSUED_YEAR + 0 AS KEY_VALUE, COUNT(ISSUED_YEAR) AS REC_COUNT FROM "
            "STM_COLLECTION COL  WHERE (COL.ISSUED_YEAR = '1990') GROUP BY 1) GRP WHERE GRP.REC_COUNT > 0 " },
        { sgKeywords,
            "SELECT   NAMED.ID AS ID,   GRP.REC_COUNT AS REC_COUNT,   NAMED.NAME AS NAME FROM   (SELECT LNK.KEY_ID + 0 "
            "AS KEY_ID, COUNT(DISTINCT LNK.COL_ID) AS REC_COUNT FROM STM_COL_KEY_LINK LNK INNER JOIN STM_COLLECTION "
            "COL "
            "ON (COL.ID = LNK.COL_ID)  WHERE (COL.ISSUED_YEAR = '1990') GROUP BY 1) GRP   INNER JOIN STM_KEYWORDS "
            "NAMED "
            "ON (NAMED.ID = GRP.KEY_ID) WHERE NAMED.NAME IS NOT NULL " },
        { sgIssuedBy,
            "SELECT   0 AS CHECKED,   1 AS SORT,   GRP.NAME AS ID,   GRP.REC_COUNT AS REC_COUNT,   GRP.NAME AS NAME "
            "FROM   (SELECT CAST(CAST(SUBSTRING(MIN(SPL.SPELLING) FROM 19) AS VARCHAR(600) CHARACTER SET UTF8) AS "
            "TYPE OF COLUMN STM_COLLECTION.ISSUED_BY) AS NAME, SUM(SPL.REC_COUNT) AS REC_COUNT FROM (SELECT "
            "CAST(CAST(VAL.BYTES AS VARCHAR(600) CHARACTER SET UTF8) AS TYPE OF COLUMN STM_COLLECTION.ISSUED_BY) AS "
            "NAME, SUM(VAL.REC_COUNT) AS REC_COUNT, CAST(LPAD(CAST(999999999999999999 - SUM(VAL.REC_COUNT) AS "
            "VARCHAR(18)), 18, '0') AS VARCHAR(18) CHARACTER SET OCTETS) || VAL.BYTES AS SPELLING FROM (SELECT "
            "COALESCE(BYT.BYTES, CAST(REC.ISSUED_BY AS VARCHAR(600) CHARACTER SET OCTETS)) AS BYTES, BYT.REC_COUNT "
            "FROM (SELECT LST.BYTES, LST.REC_ID, COUNT(*) AS REC_COUNT FROM (SELECT CASE WHEN "
            "OCTET_LENGTH(COL.ISSUED_BY) <= 64 THEN CAST(COL.ISSUED_BY AS VARCHAR(64) CHARACTER SET OCTETS) END AS "
            "BYTES, CASE WHEN OCTET_LENGTH(COL.ISSUED_BY) > 64 THEN COL.ID END AS REC_ID FROM STM_COLLECTION COL  "
            "WHERE (COL.ISSUED_YEAR = '1990')  AND (COL.ISSUED_BY IS NOT NULL) UNION ALL SELECT NULL, NULL FROM "
            "RDB$DATABASE WHERE 1 = 0) LST GROUP BY 1, 2) BYT LEFT JOIN STM_COLLECTION REC ON (REC.ID = BYT.REC_ID)) "
            "VAL GROUP BY VAL.BYTES) SPL GROUP BY SPL.NAME) GRP " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(StatisticsGroupingSql(c.Index, where)), c.Sql) << c.Index;
    // Purchase From as Issued By, the constant columns too.
    EXPECT_EQ(Text(StatisticsGroupingSql(sgPurchaseFrom, where)),
        Text(StatisticsGroupingSql(sgIssuedBy, where)
                 .replace(QStringLiteral("ISSUED_BY"), QStringLiteral("PURCHASE_FROM"))));
    // Without a filter the records without a value are still left out before the grouping.
    EXPECT_NE(StatisticsGroupingSql(2, QString())
                  .indexOf(QStringLiteral("FROM STM_COLLECTION COL  WHERE (COL.SERIES IS "
                                          "NOT NULL) UNION ALL")),
        -1);
    EXPECT_TRUE(StatisticsGroupingSql(-1, QString()).isEmpty());
    EXPECT_TRUE(StatisticsGroupingSql(StatisticsGroupingCount, QString()).isEmpty());
}

TEST(StatisticsGroupingSql, CaptionsFollowTheTableOfFields)
{
    const QStringList captions = StatisticsGroupingCaptions();
    ASSERT_EQ(captions.size(), StatisticsGroupingCount);
    EXPECT_EQ(captions.first(), QStringLiteral("Status"));
    EXPECT_EQ(captions.at(sgCountry), QStringLiteral("Country"));
    EXPECT_EQ(captions.at(sgYearOfIssue), QStringLiteral("Year of Issue"));
    EXPECT_EQ(captions.at(sgKeywords), QStringLiteral("Keywords"));
    EXPECT_EQ(captions.at(sgIssuedBy), QStringLiteral("Issued By"));
    EXPECT_EQ(captions.last(), QStringLiteral("Purchase From"));
    const QStringList search = StatisticsSearchFieldCaptions();
    EXPECT_EQ(search.first(), QStringLiteral("Filter By All Fields"));
    EXPECT_EQ(search.last(), QStringLiteral("Index"));
    EXPECT_EQ(search.size(), SearchFieldCaptions().size());
}

// The fixture's collection (ViewByListTestFixture): five records, one without any value.
class StatisticsCounts : public ViewByListTestFixture
{
protected:
    TCounts Counts(int AIndex, const QString& AWhere = QString())
    {
        return RunCounts(Connection(), StatisticsGroupingSql(AIndex, AWhere));
    }
};

TEST_F(StatisticsCounts, EveryGroupingCountsTheFixture)
{
    // Every plain column not set by the fixture: R1 and R2 hold "1", R3 "2", R4 and R5 nothing.
    for (const TCollectionField* field : GroupableFields())
        if (field->GroupKind == gkValue && field->Column != QLatin1String("SERIES")
            && field->Column != QLatin1String("COLOR")) {
            const QString column = field->Column == QLatin1String("SIZE") ? QStringLiteral("\"SIZE\"") : field->Column;
            Connection()->Execute(
                QStringLiteral("UPDATE STM_COLLECTION SET %1 = '1' WHERE ID IN (%2, %3)").arg(column).arg(R1).arg(R2));
            Connection()->Execute(
                QStringLiteral("UPDATE STM_COLLECTION SET %1 = '2' WHERE ID = %2").arg(column).arg(R3));
        }
    const TCounts plain { { QStringLiteral("1"), 2 }, { QStringLiteral("2"), 1 } };
    for (int index = 0; index < StatisticsGroupingCount; ++index) {
        SCOPED_TRACE(Text(StatisticsGroupingCaptions().at(index)));
        TCounts expected = plain;
        switch (index) {
        case sgStatus:
            // A record counts once per status; R4 has none.
            expected = { { QStringLiteral("Have"), 2 }, { QStringLiteral("Wish"), 1 }, { QStringLiteral("Trade"), 1 } };
            break;
        case sgCountry:
            expected = { { QStringLiteral("Austria"), 2 }, { QStringLiteral("Germany"), 2 } };
            break;
        case 2: // Series: an empty text is a group, NULL none
            expected = { { QStringLiteral("birds"), 2 }, { QString(), 1 }, { QStringLiteral("all"), 1 } };
            break;
        case sgYearOfIssue:
            expected = { { QStringLiteral("1990"), 2 }, { QStringLiteral("1991"), 2 } };
            break;
        case sgKeywords:
            expected = { { QStringLiteral("Birds"), 3 }, { QStringLiteral("Ships"), 2 } };
            break;
        case 9: // Color
            expected = { { QStringLiteral("red"), 3 }, { QStringLiteral("blue"), 1 } };
            break;
        default:
            break;
        }
        EXPECT_EQ(Dump(Counts(index)), Dump(expected));
    }
}

TEST_F(StatisticsCounts, TheFiltersOfTheWindowRestrictTheCounts)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCollectionFilterState&)> Set;
        int Index;
        TCounts Expected;
    };
    const TCase cases[] = {
        { "nothing chosen: the whole collection", [](TCollectionFilterState&) {}, sgCountry,
            { { QStringLiteral("Austria"), 2 }, { QStringLiteral("Germany"), 2 } } },
        { "status tree: Have", [this](TCollectionFilterState& S) { S.CheckedStatusIds = { Have }; }, sgCountry,
            { { QStringLiteral("Austria"), 1 }, { QStringLiteral("Germany"), 1 } } },
        { "status tree: undefined alone leaves no status group",
            [](TCollectionFilterState& S) { S.CheckedStatusIds = { StatusUndefinedId }; }, sgStatus, {} },
        { "year range", [](TCollectionFilterState& S) { S.YearFrom = S.YearTo = QStringLiteral("1991"); }, sgKeywords,
            { { QStringLiteral("Birds"), 1 }, { QStringLiteral("Ships"), 2 } } },
        { "status list of the panel",
            [this](TCollectionFilterState& S) {
                S.StatusFilterIds = { Wish, Trade };
            },
            sgStatus, { { QStringLiteral("Wish"), 1 }, { QStringLiteral("Trade"), 1 } } },
        { "search box", [](TCollectionFilterState& S) { S.SearchText = QStringLiteral("Germ"); }, sgYearOfIssue,
            { { QStringLiteral("1991"), 2 } } },
        { "the placeholder never searches",
            [](TCollectionFilterState& S) { S.SearchText = QStringLiteral("Filter Records"); }, sgCountry,
            { { QStringLiteral("Austria"), 2 }, { QStringLiteral("Germany"), 2 } } },
        { "view-by list and filter builder are not this window's",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbCountry;
                S.ViewByChecks = { TViewByCheck { ViewBySortValue, QStringLiteral("99999"), 0 } };
                S.FilterBuilderEnabled = true;
                S.FilterBuilderText = QStringLiteral("(1 = 0)");
            },
            sgCountry, { { QStringLiteral("Austria"), 2 }, { QStringLiteral("Germany"), 2 } } },
        { "every group at once",
            [this](TCollectionFilterState& S) {
                S.CheckedStatusIds = { Have, Trade };
                S.YearFrom = QStringLiteral("1991");
                S.SearchText = QStringLiteral("Germ");
            },
            sgStatus, { { QStringLiteral("Have"), 1 }, { QStringLiteral("Trade"), 1 } } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCollectionFilterState state;
        state.SearchPlaceholder = QString::fromLatin1(StatisticsSearchPlaceholder);
        c.Set(state);
        const QString where = BuildStatisticsFilter(state);
        EXPECT_EQ(Dump(Counts(c.Index, where)), Dump(c.Expected)) << Text(where);
    }
}

// Two statuses of one name in two groups ("Wish" of the system's group and one of the
// user's own) are one row, which the reader can tell from the others: a record counts
// once for each status it carries, so R2, carrying both, counts twice. Two keywords of
// one name stay two rows, each its own keyword.
TEST_F(StatisticsCounts, StatusesOfOneNameAreOneRowKeywordsOfOneNameTwo)
{
    const int custom = Value(QStringLiteral("SELECT ID FROM STM_STATUS WHERE IS_GROUP = 1 AND SYS = 0")).toInt();
    ASSERT_NE(custom, 0);
    Connection()->Execute(QStringLiteral("INSERT INTO STM_STATUS (NAME, GROUP_ID, IS_GROUP, POS, SYS) VALUES "
                                         "('Wish', ?, 0, 99, 0)"),
        { custom });
    const int otherWish = Value(QStringLiteral("SELECT MAX(ID) FROM STM_STATUS")).toInt();
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), { { R4, otherWish }, { R2, otherWish } });
    Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME) VALUES ('Birds')"));
    const int otherBirds = Value(QStringLiteral("SELECT MAX(ID) FROM STM_KEYWORDS")).toInt();
    Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { R3, otherBirds } });

    // "name=count" of every row, sorted: two rows of one name are both there.
    const auto rows = [this](int AIndex, const QString& AWhere) {
        TDataSet data;
        data.SetConnection(Connection());
        data.SetSQL(StatisticsGroupingSql(AIndex, AWhere));
        data.Open();
        QStringList result;
        for (int row = 0; row < data.RecordCount(); ++row)
            result
                << QStringLiteral("%1=%2")
                       .arg(data.RowValue(row, data.FieldByName(QStringLiteral("NAME"))->Index()).toString().toLower())
                       .arg(data.RowValue(row, data.FieldByName(QStringLiteral("REC_COUNT"))->Index()).toLongLong());
        result.sort();
        return Text(result.join(QStringLiteral(", ")));
    };
    const struct
    {
        const char* Where;
        const char* Statuses;
        const char* Keywords;
    } cases[] = {
        { "", "have=2, trade=1, wish=3", "birds=1, birds=3, ships=2" },
        { " WHERE (COL.ISSUED_YEAR = 1990) ", "have=1, wish=2", "birds=2" },
        { " WHERE (COL.ISSUED_YEAR = 1991) ", "have=1, trade=1", "birds=1, birds=1, ships=2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        const QString where = QString::fromLatin1(c.Where);
        EXPECT_EQ(rows(sgStatus, where), c.Statuses);
        EXPECT_EQ(rows(sgKeywords, where), c.Keywords);
    }
}

// Real files hold what our own code never writes: a record carrying one status or keyword
// twice, keyword links to records deleted long ago (they have no foreign key), a country
// name without its ID, an ID without its name, and names other than their country's. Each grouping counts every record
// once, and only records that exist: the rows of the plain join, counted by distinct record.
TEST_F(StatisticsCounts, DuplicateAndOrphanLinksCountEachExistingRecordOnce)
{
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), { { R1, Have }, { R1, Have } });
    Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { R2, K1 }, { 999999, K1 }, { 999998, K2 } });
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = NULL WHERE ID = %1").arg(R2));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = NULL WHERE ID = %1").arg(R3));
    // Names that are not byte for byte their country's: another case, another country's
    // name, a name without an ID, a country without a name, and a second country whose
    // name differs from the first only in case. Each counts where its own name does.
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME) VALUES (NULL)"));
    const int nameless = Value(QStringLiteral("SELECT MAX(ID) FROM STM_COUNTRY")).toInt();
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COUNTRY (NAME) VALUES ('GERMANY')"));
    const int upper = Value(QStringLiteral("SELECT MAX(ID) FROM STM_COUNTRY")).toInt();
    Record(Germany, QStringLiteral("GERMANY"), QVariant(), 1990, QVariant());
    Record(Germany, QStringLiteral("Austria"), QVariant(), 1991, QVariant());
    Record(QVariant(), QStringLiteral("germany"), QVariant(), 1990, QVariant());
    Record(nameless, QStringLiteral("Utopia"), QVariant(), 1990, QVariant());
    Record(nameless, QVariant(), QVariant(), 1990, QVariant());
    Record(upper, QStringLiteral("GERMANY"), QVariant(), 1990, QVariant());
    Record(upper, QStringLiteral("Germany"), QVariant(), 1991, QVariant());

    // By the status's name, each link once.
    const QString statusForm = QStringLiteral(
        "SELECT STA.NAME AS ID, COUNT(STA.ID) AS REC_COUNT, STA.NAME FROM (SELECT DISTINCT COL_ID, STA_ID FROM "
        "STM_COL_STA_LINK) LNK INNER JOIN STM_COLLECTION COL ON (LNK.COL_ID = COL.ID) INNER JOIN STM_STATUS STA ON "
        "(LNK.STA_ID = STA.ID) %1 GROUP BY STA.NAME, STA.NAME HAVING COUNT(STA.ID) > 0");
    const QString keywordForm = QStringLiteral(
        "SELECT KEW.ID AS ID, COUNT(DISTINCT COL.ID) AS REC_COUNT, KEW.NAME AS NAME FROM STM_COLLECTION COL "
        "INNER JOIN STM_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID) INNER JOIN STM_KEYWORDS KEW ON (LIN.KEY_ID = "
        "KEW.ID) %1 GROUP BY KEW.ID, KEW.NAME");
    const QString yearForm = QStringLiteral(
        "SELECT CAST(ISSUED_YEAR AS VARCHAR(50)) AS ID, COUNT(ISSUED_YEAR) AS REC_COUNT, CAST(ISSUED_YEAR AS "
        "VARCHAR(50)) AS NAME FROM STM_COLLECTION COL %1 GROUP BY ISSUED_YEAR HAVING COUNT(ISSUED_YEAR) > 0");
    const QString countryForm = QStringLiteral(
        "SELECT COU_NAME AS ID, COUNT(COU_NAME) AS REC_COUNT, COU_NAME AS NAME FROM STM_COLLECTION COL %1 GROUP BY "
        "COU_NAME HAVING COUNT(COU_NAME) > 0");
    const struct
    {
        int Index;
        const QString& Form;
    } cases[] = { { sgStatus, statusForm }, { sgKeywords, keywordForm }, { sgYearOfIssue, yearForm },
        { sgCountry, countryForm } };
    for (const QString& where : { QString(), QStringLiteral(" WHERE (COL.ISSUED_YEAR = 1990) ") })
        for (const auto& c : cases) {
            SCOPED_TRACE(Text(StatisticsGroupingCaptions().at(c.Index) + where));
            EXPECT_EQ(Dump(Counts(c.Index, where)), Dump(RunCounts(Connection(), c.Form.arg(where))));
        }
    // Each record once: R1 carries Have twice, R2 Birds twice; the orphans count nowhere.
    EXPECT_EQ(Counts(sgStatus).value(QStringLiteral("have")), 2);
    EXPECT_EQ(Counts(sgKeywords).value(QStringLiteral("birds")), 3);
    EXPECT_EQ(Counts(sgKeywords).value(QStringLiteral("ships")), 2);
    // R5 and four other spellings of Germany; R1, R2 and the record of Germany named Austria.
    EXPECT_EQ(Counts(sgCountry).value(QStringLiteral("germany")), 5);
    EXPECT_EQ(Counts(sgCountry).value(QStringLiteral("austria")), 3);
    EXPECT_EQ(Counts(sgCountry).value(QStringLiteral("utopia")), 1);

    // The keywords over the whole collection leave out the records only once a check has
    // found every link with its record; they count the same.
    EXPECT_FALSE(VeloraKeyLinksKnownWhole(Connection()));
    Connection()->Execute(QStringLiteral(
        "DELETE FROM STM_COL_KEY_LINK L WHERE NOT EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.ID = L.COL_ID)"));
    EXPECT_EQ(Connection()->SelectValue(VeloraKeyLinkCheckSql(ReadVeloraKeyLinkMark(Connection()))).toInt(), 0);
    ASSERT_TRUE(VeloraKeyLinksKnownWhole(Connection()));
    EXPECT_FALSE(StatisticsGroupingSql(sgKeywords, QString(), true).contains(QStringLiteral("STM_COLLECTION")));
    EXPECT_EQ(Dump(RunCounts(Connection(), StatisticsGroupingSql(sgKeywords, QString(), true))),
        Dump(RunCounts(Connection(), keywordForm.arg(QString()))));
    EXPECT_EQ(
        Dump(RunCounts(Connection(), StatisticsGroupingSql(sgKeywords, QString(), true))), Dump(Counts(sgKeywords)));

    // By country the records are grouped by their country's ID only once a check has found
    // every name its country's: on these records that form would count them elsewhere.
    const TVeloraMark countryNames = TVeloraMark::CountryNames;
    const auto inStepCounts = [this](const QString& AWhere) {
        return Dump(RunCounts(Connection(), StatisticsGroupingSql(sgCountry, AWhere, false, true)));
    };
    EXPECT_FALSE(VeloraCountryNamesInStep(Connection()));
    EXPECT_NE(inStepCounts(QString()), Dump(RunCounts(Connection(), countryForm.arg(QString()))));
    EXPECT_EQ(
        Connection()->SelectValue(VeloraMarkCheckSql(countryNames, ReadVeloraMark(Connection(), countryNames))).toInt(),
        6);
    // Mended, each name its country's (the nameless country's records lose both): both
    // spellings of GERMANY still merge into one row with Germany, as grouping by name does.
    Connection()->Execute(QStringLiteral(
        "UPDATE STM_COLLECTION COL SET COU_NAME = (SELECT CT.NAME FROM STM_COUNTRY CT WHERE CT.ID = COL.COU_ID), "
        "COU_ID = (SELECT CT.ID FROM STM_COUNTRY CT WHERE CT.ID = COL.COU_ID AND CT.NAME IS NOT NULL) WHERE NOT "
        "(COL.COU_ID IS NULL AND COL.COU_NAME IS NULL) AND NOT EXISTS (SELECT 1 FROM STM_COUNTRY CT WHERE CT.ID = "
        "COL.COU_ID AND CT.NAME = COL.COU_NAME)"));
    EXPECT_EQ(
        Connection()->SelectValue(VeloraMarkCheckSql(countryNames, ReadVeloraMark(Connection(), countryNames))).toInt(),
        0);
    ASSERT_TRUE(VeloraCountryNamesInStep(Connection()));
    EXPECT_FALSE(StatisticsGroupingSql(sgCountry, QString(), false, true).contains(QStringLiteral("REC.COU_NAME")));
    for (const QString& where : { QString(), QStringLiteral(" WHERE (COL.ISSUED_YEAR = 1990) ") }) {
        SCOPED_TRACE(Text(where));
        EXPECT_EQ(inStepCounts(where), Dump(RunCounts(Connection(), countryForm.arg(where))));
        EXPECT_EQ(inStepCounts(where), Dump(Counts(sgCountry, where)));
    }
    // R3 and R5, the two records of Germany named otherwise, and the two of GERMANY.
    EXPECT_EQ(RunCounts(Connection(), StatisticsGroupingSql(sgCountry, QString(), false, true))
                  .value(QStringLiteral("germany")),
        6);
}

TEST(StatisticsChartOrder, ByNameDescendingOrByCount)
{
    const QVector<TStatisticsItem> items { { QStringLiteral("1"), QStringLiteral("austria"), 5 },
        { QStringLiteral("2"), QStringLiteral("Chile"), 9 }, { QStringLiteral("3"), QStringLiteral("Brazil"), 5 },
        { QStringLiteral("4"), QStringLiteral("Denmark"), 1 } };
    auto names = [](const QVector<TStatisticsItem>& AItems) {
        QStringList result;
        for (const TStatisticsItem& item : AItems)
            result << item.Name;
        return Text(result.join(QLatin1Char(',')));
    };
    // Text compares without regard to case, as the table does.
    EXPECT_EQ(names(SortStatisticsItems(items, false)), "Denmark,Chile,Brazil,austria");
    EXPECT_EQ(names(SortStatisticsItems(items, true)), "Chile,Brazil,austria,Denmark");
}

TEST(StatisticsChartOrder, EqualNamesKeepTheirOwnCategories)
{
    const QStringList labels = UniqueCategoryLabels(
        { QStringLiteral("Birds"), QStringLiteral("Ships"), QStringLiteral("Birds"), QStringLiteral("Birds") });
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), 4);
    for (int i : { 0, 2, 3 })
        EXPECT_EQ(QString(labels.at(i)).remove(QChar(0x200B)), QStringLiteral("Birds"));
    EXPECT_EQ(labels.at(0), QStringLiteral("Birds"));
}

// The axis labels of a crowded page: the middle one of every AStep categories, each cut to
// the longest label with "…"; equal ones kept apart, as the axis needs.
TEST(StatisticsChartOrder, AxisLabelsShowEveryStepCutToTheirLength)
{
    const QString longName = QStringLiteral("The Federated Island Republic of ") + QString(117, QLatin1Char('a'));
    const QStringList names = { QStringLiteral("Austria"), longName, QStringLiteral("Birds"), QStringLiteral("Chile"),
        QStringLiteral("Birds"), QStringLiteral("Denmark"), QStringLiteral("Birds") };
    const QString cut = QStringLiteral("The Federated Island Republi") + QChar(0x2026);
    const struct
    {
        int Step;
        QStringList Shown; // without the zero-width spaces that keep equal labels apart
    } cases[] = {
        { 1,
            { QStringLiteral("Austria"), cut, QStringLiteral("Birds"), QStringLiteral("Chile"), QStringLiteral("Birds"),
                QStringLiteral("Denmark"), QStringLiteral("Birds") } },
        { 2,
            { QStringLiteral("Austria"), QString(), QStringLiteral("Birds"), QString(), QStringLiteral("Birds"),
                QString(), QStringLiteral("Birds") } },
        { 3, { QString(), cut, QString(), QString(), QStringLiteral("Birds"), QString(), QString() } },
        { 0,
            { QStringLiteral("Austria"), cut, QStringLiteral("Birds"), QStringLiteral("Chile"), QStringLiteral("Birds"),
                QStringLiteral("Denmark"), QStringLiteral("Birds") } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Step);
        const QStringList labels = StatisticsAxisLabels(names, each.Step, 29);
        QStringList shown;
        QSet<QString> distinct;
        for (const QString& label : labels) {
            shown << QString(label).remove(QChar(0x200B));
            if (!label.isEmpty()) {
                EXPECT_FALSE(distinct.contains(label)) << label.toStdString();
            }
            distinct.insert(label);
        }
        EXPECT_EQ(shown, each.Shown);
    }
}

TEST(StatisticsChartPaging, ScrollAndWheel)
{
    const struct
    {
        int First, Lines, Count, PerPage, Expected;
    } scrolls[] = {
        { 0, 1, 25, 10, 1 }, { 0, -1, 25, 10, 0 }, // not before the first
        { 15, 1, 25, 10, 15 }, // the last page stays full
        { 14, 5, 25, 10, 15 }, { 3, 1, 25, 0, 0 }, // "all": no paging
        { 0, 1, 8, 10, 0 }, // one page holds everything
    };
    for (const auto& s : scrolls)
        EXPECT_EQ(ScrollCategories(s.First, s.Lines, s.Count, s.PerPage), s.Expected)
            << s.First << " " << s.Lines << " " << s.Count << " " << s.PerPage;
    // Wheels and touchpads: only the sign of the step counts.
    const std::pair<int, int> wheels[] = { { 120, -1 }, { 240, -1 }, { 15, -1 }, { -120, 1 }, { -7, 1 }, { 0, 0 } };
    for (const auto& [delta, lines] : wheels)
        EXPECT_EQ(WheelScrollLines(delta), lines) << delta;
    const std::pair<int, int> pages[] = { { 0, 0 }, { 1, 10 }, { 2, 20 }, { 5, 50 }, { 6, 0 }, { -1, 0 } };
    for (const auto& [item, perPage] : pages)
        EXPECT_EQ(StatisticsItemsPerPage(item), perPage) << item;
}

TEST(StatisticsSettings, DefaultsBadValuesAndRoundTrip)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("General.ini"));
    const auto read = [&] {
        const TStatisticsSettings s = ReadStatisticsSettings(path);
        return std::make_tuple(s.Sort, s.Items, s.View);
    };
    EXPECT_EQ(read(), std::make_tuple(0, 2, int(sdBar))) << "no file";

    const struct
    {
        const char* Sort;
        const char* Items;
        const char* View;
        std::tuple<int, int, int> Expected;
    } cases[] = {
        { "1", "5", "3", { 1, 5, sdPie } },
        { "2", "6", "4", { 0, 2, sdBar } },
        { "-1", "-1", "-1", { 0, 2, sdBar } },
        { "x", "", "2.5", { 0, 2, sdBar } },
        { "0", "0", "2", { 0, 0, sdLine } },
    };
    for (const auto& c : cases) {
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Statistics"), QStringLiteral("SORT"), QString::fromLatin1(c.Sort));
        ini.WriteString(QStringLiteral("Statistics"), QStringLiteral("ITEMS"), QString::fromLatin1(c.Items));
        ini.WriteString(QStringLiteral("Statistics"), QStringLiteral("VIEW"), QString::fromLatin1(c.View));
        EXPECT_EQ(read(), c.Expected) << c.Sort << " " << c.Items << " " << c.View;
    }

    TIniFile(path).WriteString(QStringLiteral("Main"), QStringLiteral("KEEP"), QStringLiteral("me"));
    WriteStatisticsSettings(path, { 1, 4, sdColumn });
    EXPECT_EQ(read(), std::make_tuple(1, 4, int(sdColumn)));
    EXPECT_EQ(TIniFile(path).ReadString(QStringLiteral("Main"), QStringLiteral("KEEP"), QString()), "me");
}
