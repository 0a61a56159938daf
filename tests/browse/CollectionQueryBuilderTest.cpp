/*
 * Tests the SQL text builders of the collection browser. BuildMainFilter turns a
 * TCollectionFilterState into a WHERE text, and each case compares that text character by
 * character. The same cases then run against a seven-record Firebird collection, and each WHERE
 * must keep exactly its listed records through the count statement, the state count statement and
 * the page statement. Further tests check that the indexed view-by clauses match their COALESCE
 * form, that page orders end with the record ID and read backwards correctly, that ORDER BY texts
 * admit only column names, how sort keys map, and that search ignores case whatever a column's
 * collation.
 */
#include "browse/CollectionQueryBuilder.h"

#include "SearchAllReference.h"
#include "SuiteDatabase.h"
#include "TestDatabase.h"
#include "browse/CollectionFields.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraSchemaObjects.h"
#include "platform/db/FbConnection.h"

#include <QSet>

#include <functional>
#include <gtest/gtest.h>

// The WHERE texts of filter states, compared to the letter and run on a small collection
// whose records are chosen so that each state keeps a known set of them.

namespace {

// Status IDs of a new database: Have 2, Wish 3, Trade 4. Countries 12 and 40 and
// keywords 7 and 9 are system rows of the seed data.
constexpr int Have = 2;
constexpr int Wish = 3;
constexpr int Trade = 4;

// Builds a value row of a view-by list, whose Id is the value compared. The count defaults to 0
// and plays no part in these WHERE texts.
TViewByCheck Value(const QString& AId, qint64 ACount = 0)
{
    return { ViewBySortValue, AId, ACount };
}
// The sort kind, not the Id text, marks these rows as special: the "all" row removes the view-by
// clause, as AllRowsAddNothing shows. A value row whose Id is "all" filters like any other value
// (see SeriesValueAllIsAValue).
const TViewByCheck AllRow { ViewBySortAll, QStringLiteral("all"), 0 };
const TViewByCheck UndefinedRow { ViewBySortUndefined, QStringLiteral("undefined"), 0 };

// A typed-text quick filter row. The builder chooses begins-with or contains from the field: Name
// gives 'penny%', while Michel No. gives '%23B%'. A row without IsParameter adds nothing.
TQuickFilterRow TextRow(const QString& AName, const QString& AField, const QString& AText)
{
    TQuickFilterRow row;
    row.ParameterName = AName;
    row.IsParameter = true;
    row.ParameterFieldName = AField;
    row.TextVisible = true;
    row.Text = AText;
    return row;
}

// CheckText is only the joined display text; the IN list is built from CheckValues, in the order
// given. A keyword row needs no field name, because its clause goes through the link table.
TQuickFilterRow CheckRow(const QString& AName, const QString& AField, const QStringList& AValues)
{
    TQuickFilterRow row;
    row.ParameterName = AName;
    row.IsParameter = true;
    row.ParameterFieldName = AField;
    row.CheckVisible = true;
    row.CheckText = AValues.join(QStringLiteral(", "));
    row.CheckValues = AValues;
    return row;
}

// Set changes a default state. Where is the exact expected text, spacing included. Records are the
// IDs that Where must keep from the collection seeded in SetUpTestSuite.
struct TWhereCase
{
    const char* Name;
    std::function<void(TCollectionFilterState&)> Set;
    QString Where;
    QList<int> Records;
};

// These are the seven IDs inserted in SetUpTestSuite, in ascending order.
// PagesOverEqualKeysMeetEveryRecordOnce compares a sorted list against this one.
const QList<int> AllRecords { 101, 102, 103, 104, 105, 106, 107 };

const QVector<TWhereCase>& WhereCases()
{
    // Built once and shared by the text test and by EveryStateKeepsItsRecords, so each case added
    // here is checked both as text and against the database.
    static const QVector<TWhereCase> cases {
        { "NothingFilters", [](TCollectionFilterState&) {}, QString(), AllRecords },
        { "AllRowsAddNothing",
            [](TCollectionFilterState& S) {
                // Checking the "all" status next to Have, or the "all" view-by row next to country
                // 12, leaves no clause at all. The "all" row outweighs the other checks.
                S.CheckedStatusIds = { StatusAllId, Have };
                S.ViewByChecks = { AllRow, Value(QStringLiteral("12")) };
            },
            QString(), AllRecords },
        { "OneStatus", [](TCollectionFilterState& S) { S.CheckedStatusIds = { Have }; },
            QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (2))) "),
            { 101, 102 } },
        { "OnlyUndefinedStatus", [](TCollectionFilterState& S) { S.CheckedStatusIds = { StatusUndefinedId }; },
            QStringLiteral(" WHERE  (NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK))) "), { 103, 106, 107 } },
        { "StatusesAndUndefined",
            [](TCollectionFilterState& S) {
                // Wish links to 102 and 105, and Trade to 104. Records 103, 106 and 107 have no
                // status, so the OR gives 102 to 107.
                S.CheckedStatusIds = { Wish, Trade, StatusUndefinedId };
            },
            QStringLiteral(" WHERE  ( (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (3,4)))  OR "
                           "(NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK)))) "),
            { 102, 103, 104, 105, 106, 107 } },
        { "CountryUndefinedAndTwoCountries",
            [](TCollectionFilterState& S) {
                // Record 104 has no country, so "undefined" together with 12 and 40 covers all
                // seven records.
                S.ViewByChecks = { UndefinedRow, Value(QStringLiteral("12")), Value(QStringLiteral("40")) };
            },
            QStringLiteral(" WHERE  (COL.COU_ID IN (12,40) OR COL.COU_ID IS NULL) "), AllRecords },
        { "OneCountry", [](TCollectionFilterState& S) { S.ViewByChecks = { Value(QStringLiteral("12")) }; },
            QStringLiteral(" WHERE  (COL.COU_ID IN (12)) "), { 101, 102, 107 } },
        { "SeriesUndefinedMatchesEmptyAndMissing",
            [](TCollectionFilterState& S) {
                // For a text column, "undefined" matches both the empty text (102) and NULL (103,
                // 107).
                S.ViewByIndex = vbSeries;
                S.ViewByChecks = { UndefinedRow };
            },
            QStringLiteral(" WHERE  (COL.SERIES IN ('') OR COL.SERIES IS NULL) "), { 102, 103, 107 } },
        { "SeriesEmptyTextIsAValue",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbSeries;
                // An empty-text value row matches only the stored empty text, which is 102, and
                // never NULL.
                S.ViewByChecks = { Value(QString()) };
            },
            QStringLiteral(" WHERE  (COL.SERIES IN ('')) "), { 102 } },
        { "SeriesEmptyTextAndUndefined",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbSeries;
                S.ViewByChecks = { UndefinedRow, Value(QString()) };
            },
            QStringLiteral(" WHERE  (COL.SERIES IN ('') OR COL.SERIES IS NULL) "), { 102, 103, 107 } },
        { "SeriesValueAllIsAValue",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbSeries;
                // Only record 104 has the series "all".
                S.ViewByChecks = { Value(QStringLiteral("all")) };
            },
            QStringLiteral(" WHERE  (COL.SERIES IN ('all')) "), { 104 } },
        { "SeriesValueWithQuote",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbSeries;
                // The quote is doubled inside the SQL literal; 105 and 106 share this series.
                S.ViewByChecks = { Value(QStringLiteral("O'Brien Ships")) };
            },
            QStringLiteral(" WHERE  (COL.SERIES IN ('O''Brien Ships')) "), { 105, 106 } },
        { "YearOfIssueValueAndUndefined",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbYearOfIssue;
                // The year is compared as text. Record 103 is from 1990 and record 104 has no
                // year.
                S.ViewByChecks = { UndefinedRow, Value(QStringLiteral("1990")) };
            },
            QStringLiteral(" WHERE  (COL.ISSUED_YEAR IN ('1990') OR COL.ISSUED_YEAR IS NULL) "), { 103, 104 } },
        { "OneKeyword",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbKeywords;
                S.ViewByChecks = { Value(QStringLiteral("7")) };
            },
            QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK WHERE KEY_ID IN (7))) "),
            { 101, 102 } },
        { "OnlyUndefinedKeywords",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbKeywords;
                S.ViewByChecks = { UndefinedRow };
            },
            QStringLiteral(" WHERE  (NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK))) "), { 103, 105, 106, 107 } },
        { "KeywordAndUndefined",
            [](TCollectionFilterState& S) {
                S.ViewByIndex = vbKeywords;
                S.ViewByChecks = { UndefinedRow, Value(QStringLiteral("9")) };
            },
            QStringLiteral(" WHERE  ( (COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK WHERE KEY_ID IN (9)))  OR "
                           "(NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK)))) "),
            { 102, 103, 104, 105, 106, 107 } },
        { "YearRangeTypedBackwards",
            [](TCollectionFilterState& S) {
                // The swapped bounds become BETWEEN '1980' AND '1990', which keeps 105 (1980), 106
                // (1985) and 103 (1990). The next case shows that a single bound is written as an
                // equality.
                S.YearFrom = QStringLiteral("1990");
                S.YearTo = QStringLiteral("1980");
            },
            QStringLiteral(" WHERE  ( COL.ISSUED_YEAR  BETWEEN '1980' AND '1990') "), { 103, 105, 106 } },
        { "YearOnlyTo", [](TCollectionFilterState& S) { S.YearTo = QStringLiteral("1841"); },
            QStringLiteral(" WHERE  ( COL.ISSUED_YEAR  = '1841') "), { 102 } },
        { "YearOfExpirySame",
            [](TCollectionFilterState& S) {
                // YearColumn 1 selects EXPIRY_YEAR. Equal bounds give '=' instead of BETWEEN, and
                // only 106 has the expiry year 1990.
                S.YearColumn = 1;
                S.YearFrom = QStringLiteral("1990");
                S.YearTo = QStringLiteral("1990");
            },
            QStringLiteral(" WHERE  ( COL.EXPIRY_YEAR  = '1990') "), { 106 } },
        { "DatesOnOneColumn",
            [](TCollectionFilterState& S) {
                // When both dates point at the same column they form one BETWEEN range, which
                // keeps 105 (May 1) and 106 (June 15).
                S.DateColumn1 = 0;
                S.DateColumn2 = 0;
                S.Date1 = QStringLiteral("2020-05-01");
                S.Date2 = QStringLiteral("2020-06-30");
            },
            QStringLiteral(" WHERE  ( COL.ISSUED_DATE  BETWEEN '2020-05-01' AND '2020-06-30') "), { 105, 106 } },
        { "DatesOnTwoColumns",
            [](TCollectionFilterState& S) {
                // On different columns each date becomes its own equality, joined by AND. No
                // record has both, so the expected set is empty.
                S.DateColumn1 = 0;
                S.DateColumn2 = 1;
                S.Date1 = QStringLiteral("2020-05-01");
                S.Date2 = QStringLiteral("2020-05-01");
            },
            QStringLiteral(" WHERE  ( COL.ISSUED_DATE  = '2020-05-01')  AND  ( COL.EXPIRY_DATE  = '2020-05-01') "),
            {} },
        { "QuickFilterTextBeginsWith",
            [](TCollectionFilterState& S) {
                // UNICODE_CI makes the prefix 'penny%' match both "Penny Black" and "penny red".
                S.QuickFilter[0] = TextRow(QStringLiteral("Name"), QStringLiteral("COL.NAME"), QStringLiteral("penny"));
            },
            QStringLiteral(" WHERE  (COL.NAME COLLATE UNICODE_CI LIKE 'penny%') "), { 101, 102 } },
        { "QuickFilterCatalogNumberContains",
            [](TCollectionFilterState& S) {
                // A contains pattern with UNICODE_CI: '%23B%' finds 'A123b45' on 105, but not '1a'
                // on 101.
                S.QuickFilter[1]
                    = TextRow(QStringLiteral("Michel No."), QStringLiteral("COL.MICHEL_NUMBER"), QStringLiteral("23B"));
            },
            QStringLiteral(" WHERE  (COL.MICHEL_NUMBER COLLATE UNICODE_CI LIKE '%23B%') "), { 105 } },
        { "QuickFilterCountryAndKeywordLists",
            [](TCollectionFilterState& S) {
                // The country row keeps its values in the order checked (40,12), and the keyword
                // row goes through its link table. Rows are joined by AND, so only 102 (country
                // 12, keyword 9) passes; 104 has keyword 9 but no country.
                S.QuickFilter[0] = CheckRow(QStringLiteral("Country"), QStringLiteral("COU_NAME"),
                    { QStringLiteral("40"), QStringLiteral("12") });
                S.QuickFilter[2] = CheckRow(QStringLiteral("Keyword"), QString(), { QStringLiteral("9") });
            },
            QStringLiteral(" WHERE  (COL.COU_ID IN (40,12))  AND  (COL.ID IN (SELECT    COL_ID FROM    "
                           "STM_COL_KEY_LINK K_LINK  WHERE    (KEY_ID IN (9))) )"),
            { 102 } },
        { "QuickFilterValueList",
            [](TCollectionFilterState& S) {
                // Each value is quoted on its own, with inner quotes doubled.
                S.QuickFilter[1] = CheckRow(QStringLiteral("Series"), QStringLiteral("COL.SERIES"),
                    { QStringLiteral("Classics"), QStringLiteral("O'Brien Ships") });
            },
            QStringLiteral(" WHERE  (COL.SERIES IN ('Classics','O''Brien Ships')) "), { 101, 105, 106 } },
        { "QuickFilterUnknownParameterAddsNothing",
            [](TCollectionFilterState& S) {
                S.QuickFilter[0] = TextRow(QStringLiteral("Name"), QStringLiteral("COL.NAME"), QStringLiteral("x"));
                // A row that is not a parameter adds no clause, even though it has text.
                S.QuickFilter[0].IsParameter = false;
            },
            QString(), AllRecords },
        { "StatusListOfThePanel",
            [](TCollectionFilterState& S) {
                // The panel's status list is a separate group from CheckedStatusIds, but it writes
                // the same clause shape; GroupsInTheirOrder shows where it falls in the text.
                S.StatusFilterIds = { Have, Trade };
            },
            QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (2,4))) "),
            { 101, 102, 104 } },
        { "SearchAllFields", [](TCollectionFilterState& S) { S.SearchText = QStringLiteral(" penny "); },
            QStringLiteral(" WHERE ") + SearchAllReference(QStringLiteral("'penny%'"), QStringLiteral("'%penny%'")),
            { 101, 102 } },
        { "SearchNameWithQuote",
            [](TCollectionFilterState& S) {
                // Field 1 searches the name; its clause has an extra space before COLLATE, unlike
                // the quick filter clause. The quote is doubled, and 'o''hara%' finds "O'Hara
                // Lighthouse".
                S.SearchText = QStringLiteral("o'hara");
                S.SearchField = 1;
            },
            QStringLiteral(" WHERE  (COL.NAME  COLLATE UNICODE_CI LIKE 'o''hara%') "), { 105 } },
        { "SearchAutoIndex",
            [](TCollectionFilterState& S) {
                // Field 14 pads the ID to seven digits with leading zeros, so '0000105' matches
                // only record 105.
                S.SearchText = QStringLiteral("0000105");
                S.SearchField = 14;
            },
            QStringLiteral(" WHERE  (RIGHT('0000000' || COL.ID, 7)  COLLATE UNICODE_CI LIKE '0000105%') "), { 105 } },
        // Wildcards typed by the user match themselves: "1000 perfXa" fits the unescaped pattern.
        { "SearchWildcardsMatchThemselves",
            [](TCollectionFilterState& S) {
                // The typed % and _ are escaped with a backslash and an ESCAPE clause. Only the
                // trailing % stays a wildcard, so 103 ("100% perf_a") matches.
                S.SearchText = QStringLiteral("100% perf_");
                S.SearchField = 12;
            },
            QStringLiteral(" WHERE  (COL.CUSTOM1  COLLATE UNICODE_CI LIKE '100\\% perf\\_%' ESCAPE '\\') "), { 103 } },
        { "SearchAllFieldsPercentOnly", [](TCollectionFilterState& S) { S.SearchText = QStringLiteral("%"); },
            QStringLiteral(" WHERE ")
                + SearchAllReference(QStringLiteral("'\\%%' ESCAPE '\\'"), QStringLiteral("'%\\%%' ESCAPE '\\'")),
            {} },
        { "QuickFilterTextWildcardsMatchThemselves",
            [](TCollectionFilterState& S) {
                // The leading space is trimmed, and quick filter text on CUSTOM1 is a begins-with
                // pattern with the typed % escaped.
                S.QuickFilter[0]
                    = TextRow(QStringLiteral("Custom 1"), QStringLiteral("COL.CUSTOM1"), QStringLiteral(" 100%"));
            },
            QStringLiteral(" WHERE  (COL.CUSTOM1 COLLATE UNICODE_CI LIKE '100\\%%' ESCAPE '\\') "), { 103 } },
        { "SearchPlaceholderIsNoSearch",
            [](TCollectionFilterState& S) { S.SearchText = QStringLiteral("Search Records"); }, QString(), AllRecords },
        { "FilterBuilderWhenEnabled",
            [](TCollectionFilterState& S) {
                // The builder text is appended only when enabled, with an extra pair of
                // parentheses. 1984 is compared as a number: 103 (1990), 106 (1985) and 107
                // (20250) pass.
                S.FilterBuilderEnabled = true;
                S.FilterBuilderText = QStringLiteral("(COL.ISSUED_YEAR > 1984)");
            },
            QStringLiteral(" WHERE ((COL.ISSUED_YEAR > 1984))"), { 103, 106, 107 } },
        // A text that is not enclosed (an older saved filter) cannot let its OR out.
        { "FilterBuilderOrStaysInside",
            [](TCollectionFilterState& S) {
                S.CheckedStatusIds = { Have };
                S.FilterBuilderEnabled = true;
                // The outer spaces are trimmed inside the parentheses. Together with Have (101,
                // 102), only 101 remains.
                S.FilterBuilderText = QStringLiteral(" COL.ID = 101 OR COL.ID = 103 ");
            },
            QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (2)))  AND "
                           "(COL.ID = 101 OR COL.ID = 103)"),
            { 101 } },
        { "FilterBuilderWhenDisabled",
            [](TCollectionFilterState& S) { S.FilterBuilderText = QStringLiteral("(COL.ISSUED_YEAR > 1984)"); },
            QString(), AllRecords },
        { "GroupsInTheirOrder",
            [](TCollectionFilterState& S) {
                // The expected order of the groups is checked statuses, view-by, year, the panel's
                // status list, search, then the builder text. Only 102 has Have and Wish, country
                // 12, year 1841 and a name starting "penny r".
                S.CheckedStatusIds = { Have };
                S.ViewByChecks = { Value(QStringLiteral("12")) };
                S.YearFrom = QStringLiteral("1841");
                S.StatusFilterIds = { Wish };
                S.SearchText = QStringLiteral("penny r");
                S.SearchField = 1;
                S.FilterBuilderEnabled = true;
                S.FilterBuilderText = QStringLiteral("COL.ID > 0");
            },
            QStringLiteral(" WHERE  (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (2)))  AND  "
                           "(COL.COU_ID IN (12))  AND  ( COL.ISSUED_YEAR  = '1841')  AND  (COL.ID IN "
                           "(SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (3)))  AND  (COL.NAME  COLLATE "
                           "UNICODE_CI LIKE 'penny r%')  AND (COL.ID > 0)"),
            { 102 } },
    };
    return cases;
}

// gtest calls this to print a parameter in failure output, so the case's name appears instead of
// raw bytes.
void PrintTo(const TWhereCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

// Each instance takes one TWhereCase from WhereCases().
class CollectionWhereTest : public ::testing::TestWithParam<TWhereCase>
{
};

// Each instance is named after its case. gtest requires these names to be unique and made only of
// letters, digits and underscores, which holds for every Name in the table.
std::string CaseName(const ::testing::TestParamInfo<TWhereCase>& AInfo)
{
    return AInfo.param.Name;
}

} // namespace

TEST_P(CollectionWhereTest, TextToTheLetter)
{
    // Every case starts from a default state, so each Set lambda lists only what it changes.
    TCollectionFilterState state;
    GetParam().Set(state);
    // Both sides become std::string, so a mismatch shows both texts in full.
    EXPECT_EQ(BuildMainFilter(state).toStdString(), GetParam().Where.toStdString());
}

INSTANTIATE_TEST_SUITE_P(States, CollectionWhereTest, ::testing::ValuesIn(WhereCases()), CaseName);

// The same states on a real collection: each WHERE keeps exactly the expected records,
// through the count statement and the page statement alike.
class CollectionWhereDatabaseTest : public SuiteDatabaseTest<CollectionWhereDatabaseTest>
{
protected:
    // Runs once for the suite. It creates the database file from the empty template and seeds the
    // seven records, their status links and their keyword links that every case in WhereCases
    // relies on.
    static void SetUpTestSuite()
    {
        TFbConnection connection;
        MakeSuiteFile(TTestDatabase::tdEmpty, QStringLiteral("Where.fdb"), connection);
        // AMore is an extra SET list applied by a second statement, for the columns that the
        // INSERT does not name.
        const auto insert = [&connection](int AId, const QString& AName, const QVariant& ACountry,
                                const QVariant& ASeries, const QVariant& AYear, const QString& AMore = QString()) {
            // The country is bound twice: once as COU_ID, and once as the key of the subquery that
            // fills COU_NAME from STM_COUNTRY. A NULL country leaves the name NULL.
            connection.Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, COU_ID, COU_NAME, SERIES, "
                                              "ISSUED_YEAR) VALUES (?, ?, ?, (SELECT NAME FROM STM_COUNTRY WHERE ID "
                                              "= ?), ?, ?)"),
                { AId, AName, ACountry, ACountry, ASeries, AYear });
            if (!AMore.isEmpty())
                connection.Execute(QStringLiteral("UPDATE STM_COLLECTION SET ") + AMore + QStringLiteral(" WHERE ID = ")
                    + QString::number(AId));
        };
        insert(101, QStringLiteral("Penny Black"), 12, QStringLiteral("Classics"), 1840,
            QStringLiteral("MICHEL_NUMBER = '1a'"));
        insert(102, QStringLiteral("penny red"), 12, QStringLiteral(""), 1841);
        insert(103, QStringLiteral("Edelweiss"), 40, QVariant(), 1990,
            QStringLiteral("COLOR = 'Red', CUSTOM1 = '100% perf_a'"));
        insert(104, QStringLiteral("all"), QVariant(), QStringLiteral("all"), QVariant(),
            QStringLiteral("CUSTOM1 = '1000 perfXa'"));
        insert(105, QStringLiteral("O'Hara Lighthouse"), 40, QStringLiteral("O'Brien Ships"), 1980,
            QStringLiteral("ISSUED_DATE = '2020-05-01', MICHEL_NUMBER = 'A123b45'"));
        insert(106, QStringLiteral("Zeppelin"), 40, QStringLiteral("O'Brien Ships"), 1985,
            QStringLiteral("ISSUED_DATE = '2020-06-15', EXPIRY_YEAR = 1990"));
        // A year wider than four characters must not break the page.
        insert(107, QStringLiteral("Far Future"), 12, QVariant(), 20250);
        // Record 102 is the one with two statuses (Have and Wish); 101, 104 and 105 have one each,
        // and 103, 106 and 107 have none.
        for (const auto& link :
            { std::pair<int, int> { 101, Have }, { 102, Have }, { 102, Wish }, { 104, Trade }, { 105, Wish } })
            connection.Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"),
                { link.first, link.second });
        // Keyword 7 is on 101 and 102, and keyword 9 is on 102 and 104; the other records have no
        // keyword.
        for (const auto& link : { std::pair<int, int> { 101, 7 }, { 102, 7 }, { 102, 9 }, { 104, 9 } })
            connection.Execute(QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"),
                { link.first, link.second });
        // Closes this setup connection; the tests query through FConnection.
        connection.Close();
    }

    // Collects one column into a set, so comparisons ignore row order and any duplicate IDs
    // collapse.
    QSet<int> Ids(const TFbResult& AResult, int AColumn = 0)
    {
        QSet<int> ids;
        for (const QVector<QVariant>& row : AResult.Rows)
            ids << row.at(AColumn).toInt();
        return ids;
    }
};

// Every case is checked three ways, since the state count can take a different form from the plain
// count over the WHERE.
TEST_F(CollectionWhereDatabaseTest, EveryStateKeepsItsRecords)
{
    for (const TWhereCase& whereCase : WhereCases()) {
        SCOPED_TRACE(whereCase.Name);
        TCollectionFilterState state;
        whereCase.Set(state);
        const QString where = BuildMainFilter(state);
        const QSet<int> expected(whereCase.Records.begin(), whereCase.Records.end());

        // An empty WHERE counts every record.
        EXPECT_EQ(FConnection.SelectValue(BuildCountSql(where)).toInt(), expected.size());
        // This count is built from the state itself, not from the WHERE text.
        EXPECT_EQ(FConnection.SelectValue(BuildStateCountSql(state)).toInt(), expected.size());
        // One page from 0 to 1000 holds all seven records, so the page statement must give exactly
        // the expected set.
        const TFbResult page = FConnection.Select(
            BuildPageSql(BuildPagingText(0, 1000), where, BuildPageOrderBy(QString(), QStringList(), QStringList())));
        EXPECT_EQ(Ids(page), expected);
    }
}

// The view-by clauses are written so that an index answers them; the records they keep
// must be those of the first form, with COALESCE around the column, for every kind of
// field: missing and empty values, "undefined" alone and with values, values that several
// records share, a value spelled like a row name, and IDs that match nothing.
TEST_F(CollectionWhereDatabaseTest, ViewByClausesKeepTheRecordsOfTheCoalesceForm)
{
    // An ID that matches no record; it must not change what the other values keep.
    const TViewByCheck none = Value(QStringLiteral("99999"));
    const struct
    {
        int ViewByIndex;
        QVector<TViewByCheck> Checks;
    } cases[] = {
        { vbCountry, { UndefinedRow } },
        { vbCountry, { Value(QStringLiteral("12")) } },
        { vbCountry, { UndefinedRow, Value(QStringLiteral("40")) } },
        { vbCountry, { Value(QStringLiteral("12")), Value(QStringLiteral("40")), none } },
        { vbCountry, { Value(QStringLiteral("x")) } },
        { vbSeries, { UndefinedRow } },
        { vbSeries, { Value(QStringLiteral("O'Brien Ships")) } },
        { vbSeries, { UndefinedRow, Value(QStringLiteral("all")) } },
        // (Not the row of empty texts: it keeps the empty texts it counts, where the first
        // form kept the records without a value too. ViewByListTexts shows its records.)
        { vbYearOfIssue, { UndefinedRow } },
        { vbYearOfIssue, { Value(QStringLiteral("1990")), Value(QStringLiteral("1841")) } },
        { vbYearOfIssue, { UndefinedRow, Value(QStringLiteral("20250")) } },
        { vbYearOfIssue, { Value(QString()) } },
        { vbColor, { UndefinedRow } },
        { vbColor, { Value(QStringLiteral("Red")), UndefinedRow } },
        { vbKeywords, { UndefinedRow, Value(QStringLiteral("9")) } },
    };
    for (const auto& c : cases) {
        // Both forms are built from the same checks, and only the records they keep are compared.
        const QString fast = BuildViewByClause(c.ViewByIndex, c.Checks);
        const QString first = BuildViewByClauseWithCoalesce(c.ViewByIndex, c.Checks);
        SCOPED_TRACE(fast.toStdString());
        // When the COALESCE form adds no clause, the fast form must add none either.
        if (first.trimmed().isEmpty()) {
            EXPECT_TRUE(fast.trimmed().isEmpty());
            continue;
        }
        // The fast form must avoid COALESCE around the column.
        EXPECT_FALSE(fast.contains(QStringLiteral("COALESCE")));
        // The clauses come without their own WHERE, so this head supplies it.
        const QString head = QStringLiteral("SELECT COL.ID FROM STM_COLLECTION COL WHERE ");
        const QSet<int> expected = Ids(FConnection.Select(head + first));
        EXPECT_EQ(Ids(FConnection.Select(head + fast)), expected);
        // Guards against a case that keeps no records, where two empty sets would agree trivially.
        // The "x" country is allowed to keep nothing.
        EXPECT_FALSE(expected.isEmpty() && c.Checks.first().Id != QLatin1String("x")) << "a case that shows nothing";
    }
}

// Statuses alone are counted through their links: a record with two of the statuses
// counts once, and any other filter, or "undefined", takes the count over the records.
TEST_F(CollectionWhereDatabaseTest, StatusCountsThroughTheLinksCountEachRecordOnce)
{
    TCollectionFilterState state;
    state.CheckedStatusIds = { Have, Wish };
    EXPECT_TRUE(BuildStateCountSql(state).contains(QStringLiteral("FROM STM_COL_STA_LINK LNK")));
    // Have and Wish together cover 101, 102 and 105. Record 102 carries both statuses but is
    // counted once, giving 3.
    EXPECT_EQ(FConnection.SelectValue(BuildStateCountSql(state)).toInt(), 3);
    state.CheckedStatusIds = { Have, StatusUndefinedId };
    EXPECT_EQ(BuildStateCountSql(state), BuildCountSql(BuildMainFilter(state)));
    // Have (101, 102) and no status (103, 106, 107) make 5.
    EXPECT_EQ(FConnection.SelectValue(BuildStateCountSql(state)).toInt(), 5);
    state.CheckedStatusIds = { Have, Wish };
    state.ViewByChecks = { Value(QStringLiteral("12")) };
    EXPECT_EQ(BuildStateCountSql(state), BuildCountSql(BuildMainFilter(state)));
    // Country 12 drops 105, which leaves 101 and 102.
    EXPECT_EQ(FConnection.SelectValue(BuildStateCountSql(state)).toInt(), 2);
}

TEST_F(CollectionWhereDatabaseTest, PageCarriesTheComputedColumns)
{
    // Two records ordered by ID: 102 has two statuses, and 107 has none and a five-digit year.
    const QString sql = BuildPageSql(BuildPagingText(0, 1000), QStringLiteral(" WHERE COL.ID IN (102, 107)"),
        BuildPageOrderBy(BuildOrderBy({ QStringLiteral("ID") }, {}), { QStringLiteral("ID") }, {}));
    const TFbResult page = FConnection.Select(sql);
    ASSERT_EQ(page.Rows.size(), 2);
    // Finds a column by name, so the checks do not depend on the order of the page's columns.
    const auto column = [&page](const char* AName) {
        for (int c = 0; c < page.Columns.size(); ++c)
            if (page.Columns.at(c).Name == QLatin1String(AName))
                return c;
        return -1;
    };
    const QVector<QVariant>& red = page.Rows.at(0);
    EXPECT_EQ(red.at(column("NAME_YEAR")).toString(), QStringLiteral("penny red  (1841)"));
    EXPECT_EQ(red.at(column("INDEX_AUTO_SHOW")).toString(), QStringLiteral("0000102"));
    // Record 102 has two statuses, so STATUS_ID holds two comma-separated entries.
    EXPECT_EQ(red.at(column("STATUS_ID")).toString().split(QLatin1Char(',')).size(), 2);
    EXPECT_TRUE(red.at(column("STATUS_NAME")).toString().contains(QStringLiteral("Wish")));
    EXPECT_EQ(red.at(column("NEW_SORT")).toInt(), 0);
    const QVector<QVariant>& future = page.Rows.at(1);
    EXPECT_EQ(future.at(column("NAME_YEAR")).toString(), QStringLiteral("Far Future  (20250)"));
    // A record with no status link gets NULL here, not an empty text.
    EXPECT_TRUE(future.at(column("STATUS_ID")).isNull());
}

// The page statement takes one of three forms by its order (an index walked, a sort, a
// computed column); each must give the records of the plain statement in its order, and
// every record's own statuses, whether it has none, one, or several.
TEST_F(CollectionWhereDatabaseTest, EveryPageFormCarriesTheRecordsAndTheirStatuses)
{
    // The orders cover an index walked forwards and backwards, a sort on a year with missing
    // values, two keys with a filter, and a computed column.
    const struct
    {
        QStringList Fields;
        QStringList Desc;
        QString Where;
    } orders[] = {
        { { "NAME" }, {}, QString() },
        { { "NAME" }, { "NAME" }, QStringLiteral(" WHERE (COL.NAME LIKE 'P%')") },
        { { "ISSUED_YEAR" }, { "ISSUED_YEAR" }, QString() },
        { { "COU_ID", "NAME" }, {}, QStringLiteral(" WHERE COL.ID <> 103") },
        { { "STATUS_NAME" }, {}, QString() },
    };
    // Returns -1 when the name is missing.
    const auto column = [](const TFbResult& AResult, const char* AName) {
        for (int c = 0; c < AResult.Columns.size(); ++c)
            if (AResult.Columns.at(c).Name == QLatin1String(AName))
                return c;
        return -1;
    };
    // Firebird's LIST does not promise an order, so both sides are sorted before they are
    // compared.
    const auto sortedList = [](const QVariant& AList) {
        QStringList items = AList.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        items.sort();
        return items.join(QLatin1Char(','));
    };
    // Reads a record's statuses straight from the link table, limited to rows with SYS = 1 as the
    // page's columns are.
    const auto statusesOf = [&](int AId, const char* AColumn) {
        QStringList items;
        for (const QVector<QVariant>& row :
            FConnection
                .Select(QStringLiteral("SELECT S.%1 FROM STM_COL_STA_LINK L JOIN STM_STATUS S ON S.ID = L.STA_ID "
                                       "WHERE L.COL_ID = %2 AND S.SYS = 1")
                            .arg(QLatin1String(AColumn))
                            .arg(AId))
                .Rows)
            items << row.at(0).toString();
        items.sort();
        return items.join(QLatin1Char(','));
    };
    bool sawSeveral = false;
    for (const auto& order : orders) {
        const QString pageOrderBy = BuildPageOrderBy(BuildOrderBy(order.Fields, order.Desc), order.Fields, order.Desc);
        SCOPED_TRACE(pageOrderBy.toStdString());
        // Pages start at 0, 3 and 6, and three pages of three cover all seven records.
        for (int from = 0; from < 8; from += 3) {
            const TFbResult page
                = FConnection.Select(BuildPageSql(BuildPagingText(from, from + 3), order.Where, pageOrderBy));
            // The reference statement applies FIRST and SKIP straight to the table, with the same
            // WHERE and ORDER BY. It computes its own STATUS_NAME so that the STATUS_NAME order
            // can run.
            const TFbResult plain = FConnection.Select(
                QStringLiteral("SELECT FIRST 3 SKIP %1 COL.ID, (SELECT LIST(S.NAME) FROM STM_COL_STA_LINK L JOIN "
                               "STM_STATUS S ON S.ID = L.STA_ID WHERE L.COL_ID = COL.ID AND S.SYS = 1) AS STATUS_NAME "
                               "FROM STM_COLLECTION COL")
                    .arg(from)
                + order.Where + QStringLiteral(" ") + pageOrderBy);
            // The two statements must agree on the number of rows before they are compared row by
            // row.
            ASSERT_EQ(page.Rows.size(), plain.Rows.size()) << "page from " << from;
            for (int r = 0; r < page.Rows.size(); ++r) {
                const int id = page.Rows.at(r).at(column(page, "ID")).toInt();
                EXPECT_EQ(id, plain.Rows.at(r).at(0).toInt()) << "row " << from + r;
                EXPECT_EQ(sortedList(page.Rows.at(r).at(column(page, "STATUS_ID"))).toStdString(),
                    statusesOf(id, "SYS_INDEX").toStdString());
                EXPECT_EQ(sortedList(page.Rows.at(r).at(column(page, "STATUS_NAME"))).toStdString(),
                    statusesOf(id, "NAME").toStdString());
                EXPECT_EQ(page.Rows.at(r).at(column(page, "INDEX_AUTO_SHOW")).toString(),
                    QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0')));
                // Notes whether any record paged here had several statuses.
                sawSeveral = sawSeveral || statusesOf(id, "NAME").contains(QLatin1Char(','));
            }
        }
    }
    // Ensures the comparison really met a record with several statuses, which here is 102.
    EXPECT_TRUE(sawSeveral) << "no record with several statuses was paged";
}

// Equal sort keys: without a last key FIRST and SKIP may hand a record to two pages.
TEST_F(CollectionWhereDatabaseTest, PagesOverEqualKeysMeetEveryRecordOnce)
{
    // COU_ID alone has ties: three records have 12, three have 40, and one has none.
    const QString orderBy = BuildOrderBy({ QStringLiteral("COU_ID") }, {});
    QList<int> seen;
    // Pages of two from 0, 2, 4 and 6 cover eight slots for seven records.
    for (int from = 0; from < 7; from += 2) {
        const TFbResult page = FConnection.Select(
            BuildPageSql(BuildPagingText(from, from + 2), QString(), BuildPageOrderBy(orderBy, { "COU_ID" }, {})));
        for (const QVector<QVariant>& row : page.Rows)
            seen << row.at(0).toInt();
    }
    std::sort(seen.begin(), seen.end());
    // After sorting, the list must equal the seven IDs exactly: no record is missing and none
    // appears twice.
    EXPECT_EQ(seen, AllRecords);
}

// A page read backwards holds the records of the same page read forwards, in reverse, for
// orders over equal keys (two records named "Penny ...", shared countries, missing years),
// either way and with a filter.
TEST_F(CollectionWhereDatabaseTest, PagesReadBackwardsAreThePagesReadForwards)
{
    // Within a transaction that is rolled back: the other tests keep the names.
    const auto transaction = FConnection.StartTransaction();
    // Three records now share the name "Penny", which creates ties for the name orders.
    FConnection.Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Penny' WHERE ID IN (101, 102, 105)"), {}, transaction.get());
    const struct
    {
        QStringList Fields;
        QStringList Desc;
        QString Where;
    } orders[] = {
        { {}, {}, QString() },
        { { "NAME" }, {}, QString() },
        { { "NAME" }, { "NAME" }, QString() },
        { { "COU_ID", "ISSUED_YEAR" }, { "ISSUED_YEAR" }, QString() },
        { { "NAME_YEAR" }, {}, QStringLiteral(" WHERE COL.ID <> 103") },
    };
    // The rows are read inside the same transaction, so the renamed records are seen.
    const auto ids = [&](const QString& ASql) {
        QList<int> result;
        for (const QVector<QVariant>& row : FConnection.Select(ASql, {}, transaction.get()).Rows)
            result << row.at(0).toInt();
        return result;
    };
    for (const auto& order : orders) {
        const QString pageOrderBy = BuildPageOrderBy(BuildOrderBy(order.Fields, order.Desc), order.Fields, order.Desc);
        // Each key of the order is flipped.
        const QString reversed = BuildReversedOrderBy(pageOrderBy);
        SCOPED_TRACE(pageOrderBy.toStdString());
        // Every order here ends with the record ID, so each one must be reversible.
        ASSERT_FALSE(reversed.isEmpty());
        // The count is read inside the transaction and with the order's filter, so the backward
        // windows mirror the forward ones exactly.
        const int count = FConnection.SelectValue(BuildCountSql(order.Where), {}, transaction.get()).toInt();
        for (int from = 0; from < count; from += 3) {
            const int end = std::min(from + 3, count);
            const QList<int> forwards = ids(BuildPageSql(BuildPagingText(from, from + 3), order.Where, pageOrderBy));
            // With 7 records, the forward page [0, 3) matches the window [4, 7) of the reversed
            // order. The last forward page [6, 9) matches the reversed window [0, 1), which holds
            // one record.
            QList<int> backwards = ids(BuildPageSql(BuildPagingText(count - end, count - from), order.Where, reversed));
            // The reversed rows come last-first, so they are turned around before the comparison.
            std::reverse(backwards.begin(), backwards.end());
            EXPECT_EQ(backwards, forwards) << "page from " << from;
        }
    }
    // Undoes the renaming so the other tests see the original names.
    transaction->Rollback();
}

// The record ID ends the page order unless the engine walks an index without it, which
// keeps equal keys in one order by itself; an order that ends with the ID reads backwards.
TEST(CollectionPageSql, PageOrderEndsWithTheRecordIdAndReadsBackwards)
{
    struct TCase
    {
        QStringList Fields;
        QStringList Desc;
        std::string PageOrderBy;
        std::string Reversed;
    };
    // With no fields, the order falls back to the ID. Every other reversible order ends with the
    // ID, flipped along with the other keys. An ascending index that lacks the ID gives an empty
    // reversed text.
    const TCase cases[] = {
        { {}, {}, " ORDER BY COL.ID", " ORDER BY COL.ID DESC " },
        // Name and sort name have indexes with the ID either way.
        { { "NAME" }, { "NAME" }, " ORDER BY COL.NAME DESC ,COL.ID DESC ", " ORDER BY COL.NAME,COL.ID" },
        { { "NAME" }, {}, " ORDER BY COL.NAME,COL.ID", " ORDER BY COL.NAME DESC ,COL.ID DESC " },
        { { "name_sort" }, { "NAME_SORT" }, " ORDER BY COL.NAME_SORT DESC ,COL.ID DESC ",
            " ORDER BY COL.NAME_SORT,COL.ID" },
        { { "ID" }, { "ID" }, " ORDER BY COL.ID DESC ", " ORDER BY COL.ID" },
        // An ascending index without the ID: walked as it is, and not reversible.
        { { "name_sort", "ISSUED_YEAR" }, {}, " ORDER BY COL.NAME_SORT,COL.ISSUED_YEAR", "" },
        { { "COU_NAME", "NAME" }, {}, " ORDER BY COL.COU_NAME,COL.NAME,COL.ID",
            " ORDER BY COL.COU_NAME DESC ,COL.NAME DESC ,COL.ID DESC " },
        { { "NAME", "COLOR" }, { "COLOR" }, " ORDER BY COL.NAME,COL.COLOR DESC ,COL.ID",
            " ORDER BY COL.NAME DESC ,COL.COLOR,COL.ID DESC " },
        { { "NAME_YEAR" }, {}, " ORDER BY NAME_YEAR,COL.ID", " ORDER BY NAME_YEAR DESC ,COL.ID DESC " },
    };
    for (const TCase& c : cases) {
        // BuildOrderBy gives the order as set; BuildPageOrderBy may append the ID to it.
        const QString pageOrderBy = BuildPageOrderBy(BuildOrderBy(c.Fields, c.Desc), c.Fields, c.Desc);
        EXPECT_EQ(pageOrderBy.toStdString(), c.PageOrderBy);
        // The expected page order is streamed with any failure, so the failing case can be
        // identified.
        EXPECT_EQ(BuildReversedOrderBy(pageOrderBy).toStdString(), c.Reversed) << c.PageOrderBy;
    }
}

TEST(CollectionOrderBy, TextsToTheLetter)
{
    struct TCase
    {
        QStringList Fields;
        QStringList Desc;
        std::string OrderBy;
    };
    // Names are trimmed and upper-cased. Table columns get "COL." while computed columns
    // (STATUS_NAME, INDEX_AUTO_SHOW, NAME_YEAR) stay bare. DESC is matched without regard to case.
    // Empty entries and anything that is not a known name are dropped.
    const TCase cases[] = {
        { {}, {}, "" },
        { { "COU_NAME", "ISSUED_YEAR", "NAME_YEAR" }, { "ISSUED_YEAR" },
            " ORDER BY COL.COU_NAME,COL.ISSUED_YEAR DESC ,NAME_YEAR" },
        { { " name_sort ", "STATUS_NAME", "INDEX_AUTO_SHOW" }, { "status_name" },
            " ORDER BY COL.NAME_SORT,STATUS_NAME DESC ,INDEX_AUTO_SHOW" },
        // A settings file edited by hand must not put anything but column names into the statement.
        { { "NAME; DROP TABLE STM_COLLECTION", "", "SERIES" }, {}, " ORDER BY COL.SERIES" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BuildOrderBy(c.Fields, c.Desc).toStdString(), c.OrderBy);
}

TEST(CollectionOrderBy, SortKeysFollowTheSortSettings)
{
    // The default settings leave each field as its own sort key.
    TSortSettings off;
    // With all three flags set, NAME, SERIES and MICHEL_NUMBER map to their sort columns, while
    // CATALOG_NUMBER keeps its own name.
    TSortSettings on { true, true, true };
    EXPECT_EQ(SortKeyOfField("NAME", off), "NAME");
    EXPECT_EQ(SortKeyOfField("NAME", on), "NAME_SORT");
    EXPECT_EQ(SortKeyOfField("SERIES", on), "SERIES_SORT");
    EXPECT_EQ(SortKeyOfField("MICHEL_NUMBER", on), "MICHEL_NUMBER_K");
    EXPECT_EQ(SortKeyOfField("SCOTT_NUMBER", off), "SCOTT_NUMBER");
    EXPECT_EQ(SortKeyOfField("CATALOG_NUMBER", on), "CATALOG_NUMBER");
}

// A search compares text without regard to case. Our files declare that on each column;
// adding COLLATE to such a column again only keeps the engine off its index. A file from
// another tool may hold a column of a case-sensitive collation: its search must ask for
// the case-insensitive comparison itself, or "penny" would miss "Penny Black".
TEST(CollectionSearchCollation, EachColumnIsComparedWithoutRegardToCase)
{
    // Works on a copy of a full database, so the schema changes below touch nothing else.
    TTestVelora velora;
    velora.OpenCopy();
    TFbConnection* connection = velora.DM().ADConnection1;
    // CUSTOM1 carries no index: it can be made again with a case-sensitive collation, as
    // another tool might have declared it. Such a file holds none of the program's own
    // objects, which read the column; they come with the next open.
    connection->Execute(QStringLiteral("DROP TRIGGER ") + VeloraSearchTextTrigger);
    // The trigger is dropped first because it reads CUSTOM1; with the trigger still there, the
    // column could not be dropped.
    connection->Execute(QStringLiteral("ALTER TABLE STM_COLLECTION DROP CUSTOM1"));
    connection->Execute(
        QStringLiteral("ALTER TABLE STM_COLLECTION ADD CUSTOM1 VARCHAR(50) CHARACTER SET UTF8 COLLATE UNICODE"));
    // Runs the connect step and recreates the program's objects, as an open would, so they exist
    // again before the inserts below.
    velora.DM().ADConnection1AfterConnect();
    EnsureVeloraSchemaObjects(connection);
    // IDs run from 901 to 905. The first three names start with "penny" in some case; "Twopenny"
    // and "Zebra" must not be found.
    int id = 900;
    for (const char* name : { "Penny Black", "penny red", "PENNYWISE", "Twopenny", "Zebra" })
        connection->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, CUSTOM1) VALUES (?, ?, ?)"),
            { ++id, QString::fromUtf8(name), QString::fromUtf8(name) });

    // Field numbers are 1-based positions in SearchableFields, and 0 stands for every field, as
    // used below. A missing expression gives -1, which the ASSERT_GT below catches.
    const auto searchIndex = [](const QString& AExpression) {
        const QVector<const TCollectionField*> fields = SearchableFields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i)->SearchExpression == AExpression)
                return i + 1;
        return -1;
    };
    // Gathers the IDs that a clause keeps, ignoring their order.
    const auto ids = [&](const QString& AWhere) {
        QSet<int> result;
        for (const QVector<QVariant>& row :
            connection->Select(QStringLiteral("SELECT COL.ID FROM STM_COLLECTION COL WHERE ") + AWhere).Rows)
            result << row.at(0).toInt();
        return result;
    };
    // Every search below, whatever the case typed, must keep these three records.
    const QSet<int> pennies { 901, 902, 903 };
    const struct
    {
        const char* Expression;
        bool Collated; // whether the clause must name the collation itself
    } cases[] = { { "COL.NAME", false }, { "COL.CUSTOM1", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expression);
        const int field = searchIndex(QString::fromLatin1(c.Expression));
        ASSERT_GT(field, 0);
        for (const char* typed : { "penny", "PENNY", "pEnNy" }) {
            // The three spellings must find the same records.
            const QString clause = BuildSearchClause(QString::fromLatin1(typed), QString(), field);
            // COLLATE appears only for the column declared with the case-sensitive collation.
            EXPECT_EQ(clause.contains(QStringLiteral("COLLATE")), c.Collated) << clause.toStdString();
            EXPECT_EQ(ids(clause), pennies) << typed;
        }
        TCollectionFilterState state;
        TQuickFilterRow row;
        row.IsParameter = true;
        row.TextVisible = true;
        row.Text = QStringLiteral("PeNnY");
        row.ParameterName = QStringLiteral("Name");
        row.ParameterFieldName = QString::fromLatin1(c.Expression);
        state.QuickFilter[0] = row;
        // The quick filter path must behave like the search box for both columns.
        const QString quick = BuildFieldListClause(state);
        EXPECT_EQ(quick.contains(QStringLiteral("COLLATE")), c.Collated) << quick.toStdString();
        EXPECT_EQ(ids(quick), pennies);
    }
    // Every field at once: the same records, whatever the case typed, also through the
    // search texts.
    EXPECT_EQ(ids(BuildSearchClause(QStringLiteral("PENNY"), QString(), 0)), pennies);
    TCollectionFilterState state;
    state.SearchText = QStringLiteral("PENNY");
    // With the search texts kept, the count is expected to read from the search text table, as the
    // contains check below confirms.
    state.SearchTextsKept = true;
    // This guards the next check: the count must come from the search texts, not from the columns.
    ASSERT_TRUE(BuildStateCountSql(state).contains(VeloraSearchTextTable));
    EXPECT_EQ(connection->SelectValue(BuildStateCountSql(state)).toInt(), pennies.size());
}
