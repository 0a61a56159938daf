/*
 * Checks that the search over all fields, when read through the kept search texts, finds exactly
 * the records that the LIKE comparisons of SearchAllReference find. A suite file of nineteen
 * records (101 to 119) is built once. Each case is run alone and beside a year filter, and the
 * count, a page in three kinds of order, the loader's page and the sampling query are each held to
 * the reference. Two plain tests cover the choice of page plan and the list of searched fields.
 * The SearchTexts fixture opens a copy of the sample collection and checks that its stored texts
 * match their records after writes, a restore, and reopening a file whose texts are missing or may
 * be stale.
 */
#include "BusyBoxWatch.h"
#include "SearchAllReference.h"
#include "SuiteDatabase.h"
#include "TestDatabase.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionLoader.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraBackupRestore.h"
#include "data/VeloraDataVersion.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraMarks.h"
#include "data/VeloraRecordActions.h"
#include "data/VeloraSchemaObjects.h"
#include "framework/TesResourceString.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

// A search over all fields read from the search texts (the count, the page in each kind of
// order, the page the loader chooses) finds exactly the records that the comparison of the
// fourteen columns finds, for typed texts and stored values of every kind; the texts stay
// so after every kind of write.

namespace {

// The reference search (SearchAllReference) for what the user typed, a typed "%", "_" or
// "\" taken as itself: the records a search must find.
QString ReferenceSearch(const QString& ATyped)
{
    // Each "\", "%" and "_" gets a backslash in front, so the pattern matches it as itself: "a_c"
    // becomes "a\_c", giving 'a\_c%' for the start and '%a\_c%' for anywhere. The text is trimmed
    // first, so "  leading blank  " is searched as "leading blank".
    QString text;
    bool escaped = false;
    for (const QChar c : ATyped.trimmed()) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            text += QLatin1Char('\\');
            escaped = true;
        }
        text += c;
    }
    // The ESCAPE clause is added only when a character was escaped, so a plain text such as
    // "penny" gives the pattern without it.
    const QString escape = escaped ? QStringLiteral(" ESCAPE '\\'") : QString();
    // Quotes are doubled after escaping so the literal stays closed: "o'brien" becomes
    // 'o''brien%'. A backslash is left alone by this step.
    const QString quoted = QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    return SearchAllReference(QStringLiteral("'") + quoted + QStringLiteral("%'") + escape,
        QStringLiteral("'%") + quoted + QStringLiteral("%'") + escape);
}

// 4 + 196 = 200 characters, the value stored in record 114's NAME; LongerThanAnyValue adds one
// more character and must find nothing.
const QString LongName = QStringLiteral("Long") + QString(196, QLatin1Char('x'));

// One typed text and the IDs the reference must find for it over the suite's records. With the
// year filter, only the odd IDs of Records are expected.
struct TSearchCase
{
    const char* Name;
    QString Typed;
    QList<int> Records;
    bool OldWay = false; // a text holding a separator of the search texts
};

const QVector<TSearchCase>& SearchCases()
{
    // The same two characters are stored in record 115, so the two TypedSeparator cases can find
    // it.
    const QChar one(1);
    const QChar two(2);
    // Built once and shared by every call. The IDs follow from the suite's records: "pen" finds
    // 101 to 103 and 111 ("Pen") by NAME start, but not 104 ("Twopenny Blue"), because text fields
    // compare only from their start. "23" finds 112 (in "A-1234-B" and "x23y") but not 111, whose
    // "12" and "34" would hold "23" only if the two fields were joined. "00001" finds all
    // nineteen, since RIGHT('0000000' || 101, 7) is "0000101".
    static const QVector<TSearchCase> cases {
        { "LowerCaseFindsEveryCase", QStringLiteral("penny"), { 101, 102, 103 } },
        { "WholeName", QStringLiteral("PENNY BLACK"), { 101 } },
        { "AShortStartOnlyWithinOneField", QStringLiteral("pen"), { 101, 102, 103, 111 } },
        { "StartOfTheSecondField", QStringLiteral("ny"), { 111 } },
        { "Quote", QStringLiteral("o'brien"), { 105 } },
        { "PercentAfterDigits", QStringLiteral("100%"), { 105 } },
        { "PercentAlone", QStringLiteral("%"), {} },
        { "PercentInTheName", QStringLiteral("50%"), { 106 } },
        { "UnderscoreAlone", QStringLiteral("_"), {} },
        { "UnderscoreIsNoWildcard", QStringLiteral("a_c"), { 106 } },
        { "UnderscoreAtTheEnd", QStringLiteral("blue_"), { 105 } },
        { "Backslash", QStringLiteral("c:\\"), { 106 } },
        { "BackslashInACatalogueNumber", QStringLiteral("\\"), { 112 } },
        { "AccentedLetter", QString::fromUtf8("é"), { 107 } },
        { "PlainLetterMissesTheAccentedOne", QStringLiteral("e"), { 108 } },
        { "PlainWordMissesTheAccentedOne", QStringLiteral("eire"), { 108 } },
        { "DoubleS", QStringLiteral("strasse"), { 119 } },
        { "SharpS", QString::fromUtf8("straße"), { 109 } },
        { "CapitalSharpS", QString::fromUtf8("STRAẞE"), {} },
        { "FullWidthLetters", QString::fromUtf8("ｐenny"), { 110 } },
        { "DotlessI", QString::fromUtf8("ı"), { 110 } },
        { "PlainI", QStringLiteral("i"), { 110 } },
        { "DottedCapitalI", QString::fromUtf8("İ"), {} },
        { "TitleCaseDigraph", QString::fromUtf8("ǆ"), { 117 } },
        { "Greek", QString::fromUtf8("ΣΟΦ"), { 117 } },
        { "CatalogueNumberInside", QStringLiteral("1234"), { 112 } },
        { "CatalogueNumbersOfTwoFieldsDoNotJoin", QStringLiteral("23"), { 112 } },
        { "CatalogueNumberWhole", QStringLiteral("12"), { 111, 112 } },
        { "OneDigit", QStringLiteral("1"), { 105, 111, 112 } },
        { "RecordNumber", QStringLiteral("0000105"), { 105 } },
        { "StartOfEveryRecordNumber", QStringLiteral("00001"),
            { 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119 } },
        { "LongestValue", LongName, { 114 } },
        { "LongerThanAnyValue", LongName + QLatin1Char('x'), {} },
        { "ASeparatorInAValueStartsNoField", QStringLiteral("B"), { 105, 112 } },
        { "AfterTheSecondSeparator", QStringLiteral("y"), { 112, 114 } },
        { "BlanksAroundAreTrimmed", QStringLiteral("  leading blank  "), {} },
        { "TrailingBlankOfAValue", QStringLiteral("trailing blank"), { 116 } },
        { "NoSuchText", QStringLiteral("zzz"), {} },
        { "PlaceholdersOfATemplate", QStringLiteral("%2 %1"), {} },
        { "TypedSeparator", QStringLiteral("A") + one + QStringLiteral("B"), { 115 }, true },
        { "TypedSecondSeparator", QStringLiteral("x") + two + QStringLiteral("y"), { 115 }, true },
    };
    return cases;
}

// Odd records are of 1900, even ones of 2000: a year filter beside the search.
class SearchOverAllFields : public SuiteDatabaseTest<SearchOverAllFields>
{
protected:
    // Runs once for the suite: makes the file from the empty test database and inserts the
    // records, which the tests then only read.
    static void SetUpTestSuite()
    {
        TFbConnection connection;
        MakeSuiteFile(TTestDatabase::tdEmpty, QStringLiteral("Search.fdb"), connection);
        const QChar one(1);
        const QChar two(2);
        const struct
        {
            int Id;
            QStringList Columns;
            QVariantList Values;
        } records[] = {
            { 101, { "NAME", "COU_NAME" }, { "Penny Black", "United Kingdom" } },
            { 102, { "NAME", "SERIES" }, { "penny red", "Victorian" } },
            { 103, { "NAME" }, { "PENNYWISE" } },
            { 104, { "NAME" }, { "Twopenny Blue" } },
            { 105, { "NAME", "SERIES", "COLOR" }, { "O'Brien Memorial", "100% Cotton", "Blue_Green" } },
            { 106, { "NAME", "FORMAT", "EMISSION" }, { "50% off", "a_c", "C:\\path" } },
            { 107, { "NAME", "COU_NAME", "SERIES" },
                { QString::fromUtf8("Émile"), QString::fromUtf8("Éire"), QString::fromUtf8("émigré") } },
            { 108, { "NAME", "SERIES" }, { "Emile", "EIRE" } },
            { 109, { "NAME" }, { QString::fromUtf8("Straße") } },
            { 110, { "NAME", "CUSTOM1" }, { QString::fromUtf8("Ｐenny"), QString::fromUtf8("ıstanbul") } },
            { 111, { "NAME", "COU_NAME", "MICHEL_NUMBER", "STANLEY_GIBBONS_NUMBER" },
                { "Pen", "ny Land", "12", "34" } },
            { 112, { "MICHEL_NUMBER", "SCOTT_NUMBER", "CATALOG_NUMBER" }, { "A-1234-B", "x23y", "ab\\cd" } },
            { 113, {}, {} },
            { 114, { "NAME", "CUSTOM2" }, { LongName, QString(50, QLatin1Char('y')) } },
            { 115, { "NAME", "INDEX_CUSTOM" },
                { QStringLiteral("A") + one + QStringLiteral("B"), QStringLiteral("x") + two + QStringLiteral("y") } },
            { 116, { "NAME", "CUSTOM2" }, { " leading blank", "trailing blank " } },
            { 117, { "NAME", "SERIES" }, { QString::fromUtf8("ǅungla"), QString::fromUtf8("σοφία") } },
            { 118, { "NAME", "COLOR", "FORMAT" }, { "", "", "abc" } },
            { 119, { "COLOR" }, { "STRASSE" } },
        };
        // Each record lists only the columns it sets; the rest stay NULL. For 101 the statement
        // becomes "INSERT INTO STM_COLLECTION (ID, ISSUED_YEAR, NAME, COU_NAME) VALUES (?, ?, ?,
        // ?)". Record 113 names no column and gets only ID and year.
        for (const auto& record : records) {
            QStringList marks;
            for (int i = 0; i < record.Columns.size(); ++i)
                marks << QStringLiteral("?");
            // The parameters are the ID, the year (1900 for an odd ID, 2000 for an even one), then
            // the values in the order of Columns.
            connection.Execute(
                QStringLiteral("INSERT INTO STM_COLLECTION (ID, ISSUED_YEAR%1) VALUES (?, ?%2)")
                    .arg(record.Columns.isEmpty() ? QString()
                                                  : QStringLiteral(", ") + record.Columns.join(QStringLiteral(", ")),
                        record.Columns.isEmpty() ? QString() : QStringLiteral(", ") + marks.join(QStringLiteral(", "))),
                QVariantList { record.Id, record.Id % 2 ? 1900 : 2000 } + record.Values);
        }
        connection.Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (105, 2)"));
        // This setup connection is closed once the rows are in; the tests read through
        // FConnection.
        connection.Close();
    }

    // The IDs of a page or a list, in their order.
    QList<int> Ids(const QString& ASql)
    {
        // Finds the column named ID, so the IDs can be read from page statements with many
        // columns. If several columns have that name, the last one is used; if none does, column 0
        // is.
        const TFbResult result = FConnection.Select(ASql);
        int column = 0;
        for (int c = 0; c < result.Columns.size(); ++c)
            if (result.Columns.at(c).Name == QLatin1String("ID"))
                column = c;
        QList<int> ids;
        for (const QVector<QVariant>& row : result.Rows)
            ids << row.at(column).toInt();
        return ids;
    }
};

TEST_F(SearchOverAllFields, FindsTheRecordsOfTheFourteenComparisons)
{
    // Three orders, one of each kind: NAME ascending, which OrderWalksAnIndex accepts; COLOR
    // descending; and STATUS_NAME. The other two are rejected by OrderWalksAnIndex, so only the
    // first reaches the sample check.
    const struct
    {
        const char* Name;
        QStringList Fields;
        QStringList Desc;
    } orders[] = {
        { "walked", { "NAME" }, {} },
        { "sorted", { "COLOR" }, { "COLOR" } },
        { "computed", { "STATUS_NAME" }, {} },
    };
    for (const TSearchCase& searchCase : SearchCases()) {
        SCOPED_TRACE(searchCase.Name);
        // Each case runs alone and with YearFrom "1900". The reference then gets "AND
        // COL.ISSUED_YEAR = 1900", and the expected IDs keep only the odd ones: "pen" goes from
        // {101, 102, 103, 111} to {101, 103, 111}.
        for (const bool besideAYear : { false, true }) {
            SCOPED_TRACE(besideAYear ? "beside a year" : "alone");
            TCollectionFilterState state;
            state.SearchText = searchCase.Typed;
            state.SearchTextsKept = true;
            if (besideAYear)
                state.YearFrom = QStringLiteral("1900");
            const QString year = besideAYear ? QStringLiteral(" AND COL.ISSUED_YEAR = 1900") : QString();
            const QList<int> reference = Ids(QStringLiteral("SELECT COL.ID FROM STM_COLLECTION COL WHERE ")
                + ReferenceSearch(searchCase.Typed) + year + QStringLiteral(" ORDER BY COL.ID"));
            QList<int> expected;
            for (int id : searchCase.Records)
                if (!besideAYear || id % 2)
                    expected << id;
            // The reference is checked against the hand-written list first. A wrong list then
            // fails here, before any builder is blamed.
            ASSERT_EQ(reference, expected) << "the reference itself";

            const TSearchTextFilter search = BuildSearchTextFilter(state);
            // The filter builds no Match exactly for the cases marked OldWay, those whose typed
            // text holds one of the two characters.
            EXPECT_EQ(search.Match.isEmpty(), searchCase.OldWay);
            EXPECT_EQ(FConnection.SelectValue(BuildStateCountSql(state)).toInt(), reference.size());
            const QString where = BuildMainFilter(state);
            for (const auto& order : orders) {
                SCOPED_TRACE(order.Name);
                const QString pageOrderBy
                    = BuildPageOrderBy(BuildOrderBy(order.Fields, order.Desc), order.Fields, order.Desc);
                // The page as the WHERE's own clause reads it, in the page's order.
                const QList<int> page = Ids(BuildPageSql(BuildPagingText(0, 1000), where, pageOrderBy));
                // Compared as sets, because the page follows its own order while the reference is
                // ordered by ID.
                EXPECT_EQ(QSet<int>(page.begin(), page.end()), QSet<int>(reference.begin(), reference.end()));
                if (!search.Match.isEmpty()) {
                    // The page read through Match, with the rest of the WHERE in OtherWhere, must
                    // be the same as the WHERE's own page, record for record and in the same
                    // order.
                    EXPECT_EQ(Ids(BuildPageSql(BuildPagingText(0, 1000), search.OtherWhere, pageOrderBy, search.Match)),
                        page);
                    // A page further on holds the same records as that part of the whole.
                    EXPECT_EQ(Ids(BuildPageSql(BuildPagingText(1, 3), search.OtherWhere, pageOrderBy, search.Match)),
                        page.mid(1, 2));
                }
                // Whichever way the loader picks for this state, its page must be the WHERE's
                // page.
                EXPECT_EQ(
                    Ids(BuildLoadPageSql(&FConnection, state, where, BuildPagingText(0, 1000), pageOrderBy, 1000)),
                    page);
                // The sample that chooses the way for a walked order counts the search's
                // matches among the walk's first records: here every record.
                if (!search.Match.isEmpty() && OrderWalksAnIndex(pageOrderBy)) {
                    // The sample is built from Match alone, without the year. So its first column
                    // is all 19 suite records, and its second is the count of the case's full
                    // Records list, even in the year runs.
                    const TFbResult sample = FConnection.Select(BuildSearchSampleSql(search.Match, pageOrderBy));
                    ASSERT_EQ(sample.Rows.size(), 1);
                    EXPECT_EQ(sample.Rows.at(0).at(0).toInt(), 19);
                    EXPECT_EQ(sample.Rows.at(0).at(1).toInt(), searchCase.Records.size());
                }
            }
        }
    }
}

// A file that does not keep the texts (read-only, or the search of one field) is searched
// by the WHERE's own clause alone.
TEST_F(SearchOverAllFields, OnlyAFileThatKeepsTheTextsIsSearchedThroughThem)
{
    // A state whose search goes through the texts: its count statement reads VELORA_SEARCH_TEXT.
    // Each change below must send the search back to the WHERE alone.
    TCollectionFilterState state;
    state.SearchText = QStringLiteral("penny");
    state.SearchTextsKept = true;
    EXPECT_FALSE(BuildSearchTextFilter(state).Match.isEmpty());
    EXPECT_TRUE(BuildStateCountSql(state).contains(QStringLiteral("VELORA_SEARCH_TEXT")));
    for (const auto& change : { +[](TCollectionFilterState& S) { S.SearchTextsKept = false; },
             +[](TCollectionFilterState& S) { S.SearchField = 1; },
             +[](TCollectionFilterState& S) { S.SearchText = S.SearchPlaceholder; },
             +[](TCollectionFilterState& S) { S.SearchText = QStringLiteral("   "); } }) {
        TCollectionFilterState other = state;
        change(other);
        EXPECT_TRUE(BuildSearchTextFilter(other).Match.isEmpty());
        // With no Match, the state's count is the plain count over the main filter.
        EXPECT_EQ(BuildStateCountSql(other), BuildCountSql(BuildMainFilter(other)));
    }
}

// The first records of the walk tell how far it must go: a page is read from the matches
// when a walk would pass more records than finding and fetching them all costs.
TEST(SearchPagePlan, TheMatchesAreReadFirstWhenAWalkWouldPassMoreRecords)
{
    // Each row gives the sampled count, the matches among them, the collection's total and the
    // records needed up to the end of the page, then the expected choice. At the same rate of one
    // in twenty in a million records, needing 1000 keeps the walk, while needing 400000 reads the
    // matches. A sample with no match, or an empty one, always reads the matches.
    const struct
    {
        const char* Name;
        qint64 Sampled;
        qint64 Matched;
        qint64 Total;
        qint64 Needed;
        bool FromMatches;
    } cases[] = {
        { "TheWalkMeetsNoMatch", 2000, 0, 1000000, 1000, true },
        { "EveryRecordMatches", 2000, 2000, 1000000, 1000, false },
        { "HalfOfThem", 2000, 1000, 100000, 1000, false },
        { "OneInAHundredOfAHundredThousand", 2000, 20, 100000, 1000, true },
        { "OneInTwoHundredOfAMillion", 2000, 10, 1000000, 1000, true },
        { "OneInTwentyOfAMillion", 2000, 100, 1000000, 1000, false },
        { "OneInTwentyForALaterPage", 2000, 100, 1000000, 400000, true },
        { "ASmallCollectionSampledWhole", 19, 3, 19, 1000, true },
        { "NothingSampled", 0, 0, 0, 1000, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchPageFromMatches(c.Sampled, c.Matched, c.Total, c.Needed), c.FromMatches) << c.Name;
    // Only an ascending order on NAME or on ID alone counts as a walked order. A descending COLOR
    // and the computed STATUS_NAME do not.
    EXPECT_TRUE(OrderWalksAnIndex(QStringLiteral(" ORDER BY COL.NAME,COL.ID")));
    EXPECT_TRUE(OrderWalksAnIndex(QStringLiteral(" ORDER BY COL.ID")));
    EXPECT_FALSE(OrderWalksAnIndex(QStringLiteral(" ORDER BY COL.COLOR DESC ,COL.ID")));
    EXPECT_FALSE(OrderWalksAnIndex(QStringLiteral(" ORDER BY STATUS_NAME,COL.ID")));
}

// The texts hold the fields the search box searches over all fields, each compared as the
// search over that field alone compares it.
TEST(SearchTextFields, AreTheFieldsOfTheSearchBox)
{
    // Both lists must have the same length and be in the same order, field by field. Each field's
    // expression must equal the SQL built for alias COL, and its SearchContains must equal
    // Anywhere, so a catalogue number is matched anywhere and the others from the start.
    const QVector<const TCollectionField*> fields = SearchableFields();
    ASSERT_EQ(fields.size(), VeloraSearchedFields().size());
    for (int i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields.at(i)->SearchExpression,
            VeloraSearchedFieldSql(VeloraSearchedFields().at(i), QStringLiteral("COL")));
        EXPECT_EQ(fields.at(i)->SearchContains, VeloraSearchedFields().at(i).Anywhere)
            << fields.at(i)->SearchCaption.toStdString();
    }
}

// The search texts of a real collection, opened as the program opens it, against the
// fourteen comparisons over its records, after every kind of write.
class SearchTexts : public ::testing::Test
{
protected:
    // Each test works on its own copy of the sample collection; FPath keeps its location so Reopen
    // can open it again.
    void SetUp() override { FPath = FVelora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("Texts.fdb")); }
    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    // Reads the first column of each row, which each statement in this fixture puts the ID in.
    QList<int> Ids(const QString& ASql) const
    {
        QList<int> ids;
        for (const QVector<QVariant>& row : Connection()->Select(ASql).Rows)
            ids << row.at(0).toInt();
        return ids;
    }
    // Every record has its texts and every text its record, each as made anew from the
    // record (character by character, trailing blanks too), and each of ATexts (with the
    // start of each record's name) finds through them what the comparisons find.
    void ExpectInStep(QStringList ATexts) const
    {
        // Compares each stored row with the row rebuilt from its record, on both sides of a FULL
        // JOIN, so a missing row on either side also shows up. COLLATE UTF8 keeps the comparison
        // from ignoring case. The CHAR_LENGTH checks catch texts that differ only in trailing
        // blanks, which the equality alone would let pass.
        EXPECT_EQ(Ids(QStringLiteral("SELECT COALESCE(S.COL_ID, R.COL_ID) FROM VELORA_SEARCH_TEXT S FULL JOIN (")
                      + VeloraSearchTextsOfRecordsSql()
                      + QStringLiteral(") R ON (R.COL_ID = S.COL_ID) WHERE S.COL_ID IS NULL OR R.COL_ID IS NULL OR "
                                       "S.STARTS_TEXT COLLATE UTF8 <> R.STARTS_TEXT COLLATE UTF8 OR S.WITHIN_TEXT "
                                       "COLLATE UTF8 <> R.WITHIN_TEXT COLLATE UTF8 OR CHAR_LENGTH(S.STARTS_TEXT) <> "
                                       "CHAR_LENGTH(R.STARTS_TEXT) OR CHAR_LENGTH(S.WITHIN_TEXT) <> "
                                       "CHAR_LENGTH(R.WITHIN_TEXT)")),
            QList<int>())
            << "texts unlike their records'";
        EXPECT_EQ(Ids(QStringLiteral("SELECT C.ID FROM STM_COLLECTION C WHERE NOT EXISTS (SELECT 1 FROM "
                                     "VELORA_SEARCH_TEXT S WHERE S.COL_ID = C.ID)")),
            QList<int>())
            << "records without texts";
        EXPECT_EQ(Ids(QStringLiteral("SELECT S.COL_ID FROM VELORA_SEARCH_TEXT S WHERE NOT EXISTS (SELECT 1 FROM "
                                     "STM_COLLECTION C WHERE C.ID = S.COL_ID)")),
            QList<int>())
            << "texts without a record";
        // Adds the first three characters of every distinct NAME, so every record's name start is
        // searched. A NULL name reads as an empty string and is skipped below.
        for (const QVector<QVariant>& row :
            Connection()->Select(QStringLiteral("SELECT DISTINCT LEFT(NAME, 3) FROM STM_COLLECTION")).Rows)
            ATexts << row.at(0).toString();
        for (const QString& text : ATexts) {
            // A blank text is skipped: a blank search does not go through the texts, as
            // OnlyAFileThatKeepsTheTextsIsSearchedThroughThem shows.
            if (text.trimmed().isEmpty())
                continue;
            // The condition gets the text already trimmed; the reference trims it itself.
            EXPECT_EQ(
                Ids(QStringLiteral("SELECT S.COL_ID FROM VELORA_SEARCH_TEXT S WHERE ")
                    + VeloraSearchTextCondition(QStringLiteral("S"), text.trimmed()) + QStringLiteral(" ORDER BY 1")),
                Ids(QStringLiteral("SELECT COL.ID FROM STM_COLLECTION COL WHERE ") + ReferenceSearch(text)
                    + QStringLiteral(" ORDER BY 1")))
                << text.toStdString();
        }
    }
    // The file as a version of the program before the search texts left it.
    void MakeOlder() const
    {
        // Removes both objects, so the file has no texts and no trigger to keep them.
        Connection()->Execute(QStringLiteral("DROP TRIGGER ") + VeloraSearchTextTrigger);
        Connection()->Execute(QStringLiteral("DROP TABLE ") + VeloraSearchTextTable);
    }
    // Closes the file and opens it as the program does; returns whether the box that
    // tells of the texts being written showed meanwhile.
    bool Reopen()
    {
        // Both of the module's connections are closed so the file is opened fresh. The watch
        // starts before SetConnection, so it sees a box shown at any point during the open.
        FVelora.DM().ADConnection2->Close();
        Connection()->Close();
        TBusyBoxWatch watch(TesResourceString::PreparingSearchTexts());
        EXPECT_TRUE(FVelora.DM().SetConnection(FPath));
        EXPECT_TRUE(FVelora.DM().SearchTextsKept());
        return watch.Shown();
    }

    TTestVelora FVelora;
    QString FPath;
};

TEST_F(SearchTexts, EveryWriteOfARecordKeepsItsTexts)
{
    // The copy must already have its texts, and be in step, before any write.
    ASSERT_TRUE(FVelora.DM().SearchTextsKept());
    ExpectInStep({ QStringLiteral("1"), QStringLiteral("A") });
    TFbConnection* connection = Connection();
    // The smallest ID. The program's copy and delete below act on it and the next IDs, and assert
    // that two records were copied and two deleted.
    const qint64 id = connection->SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_COLLECTION")).toLongLong();
    const struct
    {
        const char* Name;
        std::function<void()> Write;
        QStringList Texts;
    } writes[] = {
        { "an insert",
            [&] {
                // After each write, the listed texts must find what the reference finds, including
                // finding nothing. After the rename, "quokka" must no longer reach 90001.
                connection->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, MICHEL_NUMBER) VALUES "
                                                   "(90001, 'Quokka Stamp', 'Q-77')"));
            },
            { "quokka", "q-7", "0090001" } },
        { "a searched field",
            [&] { connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Wombat' WHERE ID = 90001")); },
            { "quokka", "wombat" } },
        { "only the width of a letter",
            [&] {
                // Only a full-width letter changes. The search tells widths apart ("ｐenny" finds
                // only record 110), so the texts must follow this write.
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = ? WHERE ID = 90001"),
                    { QString::fromUtf8("Ｗombat") });
            },
            { "wombat", QString::fromUtf8("ｗombat") } },
        { "only a blank at the end",
            [&] {
                // Only a trailing blank changes, which ExpectInStep catches through CHAR_LENGTH.
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = NAME || ' ' WHERE ID = 90001"));
            },
            { QString::fromUtf8("ｗombat") } },
        { "a field no search reads",
            [&] { connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET QUANTITY = 5 WHERE ID = 90001")); },
            { QString::fromUtf8("ｗombat") } },
        { "another ID",
            [&] { connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET ID = 90002 WHERE ID = 90001")); },
            { "0090001", "0090002" } },
        { "a catalogue number",
            [&] {
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SCOTT_NUMBER = 'ZX9' WHERE ID = 90002"));
            },
            { "x9", "q-7" } },
        { "many records at once",
            [&] {
                // Changes every record at once and sets COLOR to NULL in each.
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'Bulk ' || ID, COLOR = NULL"));
            },
            { "bulk", "bulk 1" } },
        { "a write rolled back",
            [&] {
                // The update runs inside a transaction that is rolled back, so no record and no
                // text may keep "Ghost".
                std::unique_ptr<TFbTransaction> transaction = connection->StartTransaction();
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Ghost'"), {}, transaction.get());
                transaction->Rollback();
            },
            { "ghost" } },
        { "a delete", [&] { connection->Execute(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = 90002")); },
            { "wombat", "0090002" } },
        { "copies by the program",
            [&] {
                QList<qint64> copies;
                QStringList errors;
                // Copies and deletes made through the program's own routines, not through plain
                // SQL.
                ASSERT_TRUE(CloneCollectionRecords(*connection, { id, id + 1 }, copies, errors).Ok);
                ASSERT_EQ(copies.size(), 2);
            },
            {} },
        { "deletes by the program",
            [&] {
                int deleted = 0;
                QStringList errors;
                ASSERT_TRUE(DeleteCollectionRecords(*connection, { id, id + 2 }, deleted, errors).Ok);
                ASSERT_EQ(deleted, 2);
            },
            {} },
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.Name);
        write.Write();
        ExpectInStep(write.Texts);
    }

    // A backup restored over the collection brings the texts of its records.
    const QString backup = QDir::homePath() + QStringLiteral("/Texts.fbk");
    BackupDatabase(FVelora.DM(), backup);
    // This rename happens after the backup, so after the restore "after" must find only what the
    // restored records hold.
    connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'After the backup'"));
    RestoreDatabase(FVelora.DM(), nullptr, backup);
    EXPECT_TRUE(FVelora.DM().SearchTextsKept());
    ExpectInStep({ "bulk", "after" });
}

// A file from before the search texts gets them at its next open, the records written
// meanwhile included, and nothing counted moves: the kept counts and the marks of the file
// still hold.
TEST_F(SearchTexts, AnOlderFileGetsThemAtItsNextOpenAndKeepsWhatWasCounted)
{
    // Records are written while the file has no texts and no trigger, so the open must build texts
    // for them too.
    MakeOlder();
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME) VALUES (90001, 'Written by an older "
                                         "version')"));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = 'Teal' WHERE ID < 10"));
    // The file's counts and two marks are read before the reopen, to show afterwards that building
    // the texts changed none of them.
    const TVeloraFileState state = ReadVeloraFileState(Connection());
    ASSERT_TRUE(state.Known());
    ASSERT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::KeyLinks));
    ASSERT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::CountryNames));

    // The first open must build the texts and show the box; the second, at 512, finds them in
    // place and must not.
    EXPECT_TRUE(Reopen()) << "the box telling what the wait is for";
    ExpectInStep({ "written", "teal" });
    EXPECT_EQ(ReadVeloraFileState(Connection()), state);
    EXPECT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::KeyLinks));
    EXPECT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::CountryNames));
    EXPECT_FALSE(Reopen()) << "a file that has them opens without writing them again";
}

// Texts that may have missed writes (their trigger lost or switched off, or of another
// version of the program) are all written anew at the next open.
TEST_F(SearchTexts, TextsThatMayHaveMissedWritesAreWrittenAnew)
{
    // Each case breaks how the texts follow writes in a different way. The cases run in turn on
    // the same file, so the trigger dropped in the first case must be back after its reopen for
    // the second case to switch it off.
    const struct
    {
        const char* Name;
        QString Change;
    } cases[] = {
        { "the trigger dropped", QStringLiteral("DROP TRIGGER ") + VeloraSearchTextTrigger },
        { "the trigger switched off",
            QStringLiteral("ALTER TRIGGER ") + VeloraSearchTextTrigger + QStringLiteral(" INACTIVE") },
        { "objects of another version", QStringLiteral("DROP SEQUENCE ") + VeloraObjectsVersionGenerator },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Connection()->Execute(c.Change);
        // Writes the texts do not follow, and texts that are wrong.
        Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Renamed ' || ID WHERE ID < 20"));
        // Names are changed that the texts may not follow, and some texts are made wrong on
        // purpose. The reopen must write every text anew, so that "x" and "renamed" find only what
        // the reference finds.
        Connection()->Execute(QStringLiteral("UPDATE VELORA_SEARCH_TEXT SET STARTS_TEXT = 'X' WHERE COL_ID > 40"));
        EXPECT_TRUE(Reopen());
        ExpectInStep({ "renamed", "x" });
    }
}

} // namespace
