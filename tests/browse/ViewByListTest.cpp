#include "browse/ViewByList.h"

#include "CountsTestCollection.h"
#include "ViewByListTestFixture.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/StatusTree.h"
#include "browse/VeloraMarkCheck.h"
#include "data/VeloraMarks.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ViewByList, FieldsInTheOrderOfTheCombo)
{
    const QStringList Expected = { "Country", "Series", "Year of Issue", "Keywords", "Group", "Album", "Format",
        "Emission", "Color", "Perforation", "Size", "Shape", "Material", "Printing Type", "Printing By", "Location",
        "Condition", "Postmark", "Postmark City", "Hinged", "Gum Condition", "Issued By", "Purchase From" };
    EXPECT_EQ(ViewByCaptions(), Expected);
    EXPECT_EQ(ViewByIndexOf(QStringLiteral("Year of Issue")), 2);
    EXPECT_EQ(ViewByIndexOf(QString()), -1);
    EXPECT_EQ(ViewByIndexOfColumn(QStringLiteral("shape")), 11);
    EXPECT_EQ(ViewByIndexOfColumn(QStringLiteral("LOCATION1")), 15);
    EXPECT_EQ(ViewByIndexOfColumn(QStringLiteral("NOTE")), -1);
}

// The statements, to the letter.
TEST(ViewByList, QueryTexts)
{
    const struct
    {
        int Index;
        const char* Sql;
    } Cases[] = {
        { 0,
            // Grouped by the integer ID, the country's name joined afterwards.
            "SELECT   0 AS CHECKED,   1 AS SORT,   CAST(GRP.COU_ID AS VARCHAR(10)) AS ID,   GRP.REC_COUNT AS "
            "REC_COUNT,   "
            "COU.NAME AS NAME FROM   (SELECT COL.COU_ID + 0 AS COU_ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL "
            "GROUP BY 1) GRP LEFT OUTER JOIN STM_COUNTRY COU ON (COU.ID = GRP.COU_ID) WHERE (GRP.COU_ID IS NOT "
            "NULL) " },
        { 1,
            "SELECT   0 AS CHECKED,   1 AS SORT,   SERIES AS ID,   COUNT(SERIES) AS REC_COUNT,   SERIES AS NAME FROM   "
            "STM_COLLECTION COL GROUP BY   SERIES HAVING   COUNT(SERIES) > 0 " },
        { 2,
            "SELECT   0 AS CHECKED,   1 AS SORT,   CAST(GRP.KEY_VALUE AS VARCHAR(50)) AS ID,   GRP.REC_COUNT AS "
            "REC_COUNT,   "
            "CAST(GRP.KEY_VALUE AS VARCHAR(50)) AS NAME FROM   (SELECT ISSUED_YEAR + 0 AS KEY_VALUE, "
            "COUNT(ISSUED_YEAR) AS "
            "REC_COUNT FROM STM_COLLECTION COL GROUP BY 1) GRP WHERE GRP.REC_COUNT > 0 " },
        { 3,
            "SELECT   0 AS CHECKED,   1 AS SORT,   CAST(NAMED.ID AS VARCHAR(10)) AS ID,   GRP.REC_COUNT AS REC_COUNT,  "
            " "
            "NAMED.NAME AS NAME FROM   (SELECT LNK.KEY_ID + 0 AS KEY_ID, COUNT(DISTINCT LNK.COL_ID) AS REC_COUNT FROM "
            "STM_COL_KEY_LINK LNK INNER JOIN STM_COLLECTION COL ON (COL.ID + 0 = LNK.COL_ID + 0) GROUP BY 1) GRP   "
            "INNER "
            "JOIN STM_KEYWORDS NAMED ON (NAMED.ID = GRP.KEY_ID) WHERE NAMED.NAME IS NOT NULL " },
        { 4,
            "SELECT   0 AS CHECKED,   1 AS SORT,   GROUP_NAME AS ID,   COUNT(GROUP_NAME) AS REC_COUNT,   GROUP_NAME AS "
            "NAME FROM   STM_COLLECTION COL GROUP BY   GROUP_NAME HAVING   COUNT(GROUP_NAME) > 0 " },
        { 22,
            "SELECT   0 AS CHECKED,   1 AS SORT,   PURCHASE_FROM AS ID,   COUNT(PURCHASE_FROM) AS REC_COUNT,   "
            "PURCHASE_FROM AS NAME FROM   STM_COLLECTION COL GROUP BY   PURCHASE_FROM HAVING   COUNT(PURCHASE_FROM) > "
            "0 " },
        { 23, "" },
        { -1, "" },
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ViewByListSql(Case.Index).toStdString(), Case.Sql) << Case.Index;

    EXPECT_EQ(ViewByListSql(1, QStringLiteral(" WHERE  (X) ")).toStdString(),
        "SELECT   0 AS CHECKED,   1 AS SORT,   SERIES AS ID,   COUNT(SERIES) AS REC_COUNT,   SERIES AS NAME FROM   "
        "STM_COLLECTION COL  WHERE  (X) GROUP BY   SERIES HAVING   COUNT(SERIES) > 0 ");
}

// Rows: all, undefined, v1, v2 (the status tree has the same shape, with "all" last).
TEST(ViewByList, AllStaysExclusive)
{
    const QVector<TCheckRowKind> Kinds = { crkAll, crkUndefined, crkValue, crkValue };
    const struct
    {
        const char* Case;
        QVector<bool> Before; // after the user's click
        int Changed;
        QVector<bool> After;
        bool Reload;
    } Cases[] = {
        { "all checked over three values", { true, true, true, true }, 0, { true, false, false, false }, true },
        { "all checked over nothing", { true, false, false, false }, 0, { true, false, false, false }, false },
        { "all unchecked by the user", { false, false, false, false }, 0, { true, false, false, false }, false },
        { "a value checked", { true, false, true, false }, 2, { false, false, true, false }, true },
        { "undefined checked", { true, true, false, false }, 1, { false, true, false, false }, true },
        { "a second value checked", { false, false, true, true }, 3, { false, false, true, true }, true },
        { "the last value unchecked", { false, false, false, false }, 2, { true, false, false, false }, true },
        { "one of two values unchecked", { false, false, false, true }, 2, { false, false, false, true }, true },
        { "no changed row", { false, true, false, false }, -1, { false, true, false, false }, false },
    };
    for (const auto& Case : Cases) {
        const TCheckRules Rules = ApplyAllExclusive(Kinds, Case.Before, Case.Changed);
        EXPECT_EQ(Rules.Checks, Case.After) << Case.Case;
        EXPECT_EQ(Rules.Reload, Case.Reload) << Case.Case;
    }
    // The status tree: "all" is its last row.
    const TCheckRules Status
        = ApplyAllExclusive({ crkValue, crkValue, crkAll, crkUndefined }, { true, false, true, false }, 2);
    EXPECT_EQ(Status.Checks, (QVector<bool> { false, false, true, false }));
    EXPECT_TRUE(Status.Reload);
}

TEST(ViewByList, FilterCaptionAndColour)
{
    const QVector<TCheckedRow> HaveWish = { { crkValue, "Have" }, { crkValue, "Wish" } };
    const QVector<TCheckedRow> AllRow = { { crkAll, "all" } };
    const struct
    {
        const char* Case;
        QVector<TCheckedRow> Status;
        QVector<TCheckedRow> ViewBy;
        const char* Caption;
        const char* Hint;
    } Cases[] = {
        { "both lists", HaveWish, { { crkValue, "Austria" } }, "Status: Have, Wish; Country: Austria",
            "Country: Austria" },
        { "status only", HaveWish, AllRow, "Status: Have, Wish", "" },
        { "view-by only", AllRow, { { crkUndefined, "(undefined)" }, { crkValue, "Austria" } },
            "Country: undefined, Austria", "Country: undefined, Austria" },
        { "undefined status", { { crkUndefined, "undefined" } }, AllRow, "Status: undefined", "" },
        { "nothing but all", AllRow, AllRow, "", "" },
        { "nothing checked", {}, {}, "", "" },
    };
    for (const auto& Case : Cases) {
        const TFilterCaption Caption = BuildFilterCaption(Case.Status, QStringLiteral("Country"), Case.ViewBy);
        EXPECT_EQ(Caption.Caption.toStdString(), Case.Caption) << Case.Case;
        EXPECT_EQ(Caption.Hint.toStdString(), Case.Hint) << Case.Case;
        EXPECT_EQ(Caption.Visible, *Case.Caption != 0) << Case.Case;
    }

    const QColor Navy(0, 0, 128);
    EXPECT_EQ(FilterCaptionColor(false, FilterPanelCollapsedHeight, true), Navy);
    EXPECT_EQ(FilterCaptionColor(true, FilterPanelCollapsedHeight, true), QColor(Qt::red));
    EXPECT_EQ(FilterCaptionColor(false, 120, true), QColor(Qt::red));
    EXPECT_EQ(FilterCaptionColor(false, FilterPanelCollapsedHeight, false), QColor(Qt::red));

    EXPECT_EQ(StatusGroupOpenHeight(120), 224);
    EXPECT_EQ(StatusGroupOpenHeight(96), 215);
    EXPECT_EQ(TViewByList::DisplayText(QStringLiteral("Austria"), 3), QStringLiteral("Austria  (3)"));
    EXPECT_EQ(TViewByList::DisplayText(QStringLiteral("(all)"), 0), QStringLiteral("(all)"));
}

// --- On a real database.

class ViewByListDatabase : public ViewByListTestFixture
{
protected:
    struct TRow
    {
        QString Id;
        int Sort;
        QString Name;
        qint64 Count;
        int Checked;
        bool operator==(const TRow& A) const
        {
            return Id == A.Id && Sort == A.Sort && Name.compare(A.Name, Qt::CaseInsensitive) == 0 && Count == A.Count
                && Checked == A.Checked;
        }
    };
    QVector<TRow> Rows() const
    {
        QVector<TRow> Result;
        TDataSet* List = FList.tabFilteredBy;
        for (int Row = 0; Row < List->RecordCount(); ++Row) {
            const auto Get = [List, Row](const char* AField) {
                return List->RowValue(Row, List->FieldByName(QString::fromLatin1(AField))->Index());
            };
            Result << TRow { Get("ID").toString(), Get("SORT").toInt(), Get("NAME").toString(),
                Get("REC_COUNT").toLongLong(), Get("CHECKED").toInt() };
        }
        return Result;
    }
    static QVector<TRow> WithAddedRows(const QVector<TRow>& AValues)
    {
        return QVector<TRow> { { "all", ViewBySortAll, "(all)", 0, 1 },
            { "undefined", ViewBySortUndefined, "(undefined)", 0, 0 } }
        + AValues;
    }

    TViewByList FList { &FVelora.DM() };
};

TEST_F(ViewByListDatabase, GroupsEachFieldWithItsCounts)
{
    const QString A = QString::number(Austria);
    const QString G = QString::number(Germany);
    const struct
    {
        const char* Case;
        int Index;
        QVector<TRow> Values; // in NAME order
    } Cases[] = {
        // The record without a country forms no row: it is reached through "(undefined)".
        { "Country", 0, { { A, 1, "Austria", 2, 0 }, { G, 1, "Germany", 2, 0 } } },
        // NULL forms no row, the empty text does; case variants are one value.
        { "Series", 1, { { "", 1, "", 1, 0 }, { "all", 1, "all", 1, 0 }, { "Birds", 1, "Birds", 2, 0 } } },
        { "Year of Issue", 2, { { "1990", 1, "1990", 2, 0 }, { "1991", 1, "1991", 2, 0 } } },
        { "Keywords", 3, { { QString::number(K1), 1, "Birds", 3, 0 }, { QString::number(K2), 1, "Ships", 2, 0 } } },
        { "Color", 8, { { "Blue", 1, "Blue", 1, 0 }, { "Red", 1, "Red", 3, 0 } } },
        { "Shape (no values)", 11, {} },
    };
    for (const auto& Case : Cases) {
        FList.SetViewByIndex(Case.Index);
        EXPECT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
        QVector<TRow> Actual = Rows();
        // The engine picks which spelling of a case-variant group it shows.
        for (TRow& Row : Actual)
            if (Row.Sort == ViewBySortValue && Row.Id.compare(Row.Name, Qt::CaseInsensitive) == 0)
                Row.Id = Row.Name
                    = Row.Name.toLower() == "birds" ? "Birds" : (Row.Name.toLower() == "red" ? "Red" : Row.Name);
        EXPECT_EQ(Actual, WithAddedRows(Case.Values)) << Case.Case;
        EXPECT_EQ(FList.tabFilteredBy->RecNo(), 1) << Case.Case;
    }
}

// Keyword links have no foreign key: the keyword rows leave out the records only while
// every link is known to have its record, and count the same either way. The list's check
// that finds a link without its record is not run again while the file stays open (only
// another program could remove the link, and it cannot while the file is open here); the
// next open checks again.
TEST_F(ViewByListDatabase, KeywordRowsLeaveOutTheRecordsOnlyWhileEveryLinkIsKnownWhole)
{
    const QVector<TRow> expected
        = WithAddedRows({ { QString::number(K1), 1, "Birds", 3, 0 }, { QString::number(K2), 1, "Ships", 2, 0 } });
    const auto readsRecords = [this] { return FList.tabFilteredBy->SQL().contains(QStringLiteral("STM_COLLECTION")); };
    const auto checkRunning = [this] { return TVeloraMarkCheck::Of(Connection())->Running(); };
    FList.SetViewByIndex(vbKeywords);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_FALSE(readsRecords()) << "a new collection";
    EXPECT_FALSE(checkRunning());
    EXPECT_EQ(Rows(), expected);

    Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { 999999, K1 } });
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_TRUE(readsRecords());
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(QTest::qWaitFor([&checkRunning] { return !checkRunning(); }, 30000));
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_TRUE(readsRecords());
    EXPECT_FALSE(checkRunning()) << "the link is still there";

    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = 999999"));
    const QString path = Connection()->Params().Database;
    FVelora.DM().ADConnection2->Close();
    Connection()->Close();
    ASSERT_TRUE(FVelora.DM().SetConnection(path));
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_TRUE(readsRecords());
    EXPECT_TRUE(QTest::qWaitFor([this] { return VeloraKeyLinksKnownWhole(Connection()); }, 30000));
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_FALSE(readsRecords());
    EXPECT_EQ(Rows(), expected);
}

// Country data that disagree, as older files hold them: a name without a country ID, and
// two spellings under one ID. Every row that can be ticked filters exactly the records it
// counts; the records without an ID are reached through "(undefined)".
TEST_F(ViewByListDatabase, EachCountryRowFiltersExactlyTheRecordsItCounts)
{
    Record(QVariant(), QStringLiteral("Atlantis"), QVariant(), QVariant(), QVariant());
    Record(Austria, QStringLiteral("Österreich"), QVariant(), QVariant(), QVariant());
    FList.SetViewByIndex(vbCountry);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    const QString A = QString::number(Austria);
    const QString G = QString::number(Germany);
    EXPECT_EQ(Rows(), WithAddedRows({ { A, 1, "Austria", 3, 0 }, { G, 1, "Germany", 2, 0 } }));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNTRY_COUNT FROM STM_STATISTICS")).toInt(), 2);

    const auto countOf = [this](const TViewByCheck& ACheck) {
        TCollectionFilterState State;
        State.ViewByChecks = { ACheck };
        return Value(BuildCountSql(BuildMainFilter(State))).toLongLong();
    };
    for (const TRow& Row : Rows()) {
        if (Row.Sort == ViewBySortValue) {
            EXPECT_EQ(countOf({ Row.Sort, Row.Id, Row.Count }), Row.Count) << Row.Name.toStdString();
        }
    }
    // R4 and the record that names Atlantis without an ID.
    EXPECT_EQ(countOf({ ViewBySortUndefined, QStringLiteral("undefined"), 0 }), 2);

    // Ticking a row ticks only that row, and its count is the page's count.
    FList.SetChecked(A, ViewBySortValue, true);
    EXPECT_TRUE(FList.SetViewByChecks());
    FList.tmrViewByList->stop();
    ASSERT_EQ(FList.CheckedRows().size(), 1);
    EXPECT_EQ(FList.CheckedRows().first().Name, QStringLiteral("Austria"));
    EXPECT_EQ(countOf({ ViewBySortValue, A, 3 }), 3);
}

TEST_F(ViewByListDatabase, StatusClauseNarrowsTheCountsAndCountryCountIsOnlyWrittenUnfiltered)
{
    TDataSet* Statistics = FVelora.DM().tabStatistics;
    FList.SetViewByIndex(0);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNTRY_COUNT FROM STM_STATISTICS")).toInt(), 2);
    EXPECT_EQ(Statistics->FieldByName(QStringLiteral("COUNTRY_COUNT"))->AsInteger(), 2);
    EXPECT_FALSE(Statistics->UpdatesPending());

    // Only the records with "Wish": one Austrian record.
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, BuildStatusClause({ Wish })));
    EXPECT_EQ(Rows(), WithAddedRows({ { QString::number(Austria), 1, "Austria", 1, 0 } }));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNTRY_COUNT FROM STM_STATISTICS")).toInt(), 2)
        << "a status-filtered list must not overwrite the country count";

    // Records without any status: only R4, which has no country.
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, BuildStatusClause({ StatusUndefinedId })));
    EXPECT_EQ(Rows(), WithAddedRows({}));
}

TEST_F(ViewByListDatabase, AFailedCountryCountDoesNotStopTheList)
{
    FList.SetViewByIndex(0);
    // Another transaction holds the statistics row: the update cannot take its lock.
    auto Blocker = Connection()->StartTransaction();
    Connection()->Execute(QStringLiteral("UPDATE STM_STATISTICS SET COUNTRY_COUNT = 99"), {}, Blocker.get());
    EXPECT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    EXPECT_EQ(Rows().size(), 4);
    EXPECT_FALSE(FVelora.DM().tabStatistics->UpdatesPending());
    Blocker->Rollback();
}

TEST_F(ViewByListDatabase, ChecksAreKeptAcrossARebuild)
{
    FList.SetViewByIndex(1);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    // The series that reads "all" is a value like any other.
    FList.SetChecked(QStringLiteral("all"), ViewBySortValue, true);
    FList.SetChecked(QStringLiteral("undefined"), ViewBySortUndefined, true);
    EXPECT_TRUE(FList.SetViewByChecks());
    FList.tmrViewByList->stop();
    EXPECT_TRUE(FList.SelectionActive());

    ASSERT_TRUE(FList.SetDataSetFilteredBy(true, QString()));
    QVector<TRow> Expected
        = WithAddedRows({ { "", 1, "", 1, 0 }, { "all", 1, "all", 1, 1 }, { "Birds", 1, "Birds", 2, 0 } });
    Expected[0].Checked = 0;
    Expected[1].Checked = 1;
    QVector<TRow> Actual = Rows();
    Actual[4].Id = Actual[4].Name = "Birds";
    EXPECT_EQ(Actual, Expected);
    EXPECT_EQ(FList.tabFilteredBy->FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("undefined"))
        << "the current row stays";

    // Unchecking undefined leaves the value.
    FList.SetChecked(QStringLiteral("undefined"), ViewBySortUndefined, false);
    EXPECT_TRUE(FList.SetViewByChecks());

    // The checked series disappears: the list falls back to "all".
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'Boats' WHERE SERIES = 'all'"));
    EXPECT_FALSE(FList.SetDataSetFilteredBy(true, QString()));
    EXPECT_FALSE(FList.SelectionActive());
    EXPECT_TRUE(FList.tabFilteredBy->RecNo() >= 1);
}

TEST_F(ViewByListDatabase, ABurstOfChecksAsksForOneReload)
{
    FList.SetViewByIndex(2);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    QSignalSpy Reloads(&FList, &TViewByList::ReloadRequested);
    FList.SetChecked(QStringLiteral("1990"), ViewBySortValue, true);
    FList.SetChecked(QStringLiteral("1991"), ViewBySortValue, true);
    EXPECT_TRUE(Reloads.wait(30000));
    QTest::qWait(100);
    EXPECT_EQ(Reloads.count(), 1);
    EXPECT_TRUE(FList.SelectionActive());
}

TEST_F(ViewByListDatabase, NoConnectionLeavesTheListAlone)
{
    FList.SetViewByIndex(0);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    Connection()->Close();
    EXPECT_TRUE(FList.SetDataSetFilteredBy(true, QString()));
    EXPECT_EQ(Rows().size(), 4);
}

// Counts that come after the page, on an attachment of their own: the same rows as at
// once, the checks the user has when they arrive, and only the newest request counts.
TEST_F(ViewByListDatabase, CountsFetchedLaterMatchTheListBuiltAtOnce)
{
    const auto arrive = [this](QSignalSpy& AArrived) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return AArrived.count() > 0; }, 30000));
        return AArrived.isEmpty() ? true : AArrived.takeFirst().at(0).toBool();
    };
    QSignalSpy Arrived(&FList, &TViewByList::CountsArrived);
    QSignalSpy Failed(&FList, &TViewByList::CountsFailed);

    // (The first country list stores the number of countries: a change of data.)
    FList.SetViewByIndex(0);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    const QVector<TRow> Countries = Rows();
    FList.SetViewByIndex(2);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    const QVector<TRow> Years = Rows();
    FList.SetViewByIndex(0);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));

    // Kept counts are shown at once.
    FList.SetViewByIndex(2);
    EXPECT_TRUE(FList.SetDataSetFilteredByLater(false, QString()));
    EXPECT_FALSE(FList.CountsPending());
    EXPECT_EQ(Rows(), Years);

    // New counts (data changed): another field shows "(all)" alone until they come.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = COLOR"));
    FList.SetViewByIndex(0);
    EXPECT_TRUE(FList.SetDataSetFilteredByLater(false, QString()));
    EXPECT_TRUE(FList.CountsPending());
    EXPECT_EQ(Rows(), WithAddedRows({}));
    EXPECT_FALSE(FList.SelectionActive());
    EXPECT_TRUE(arrive(Arrived));
    EXPECT_EQ(Rows(), Countries);

    // A check made while the counts run is kept when they arrive.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = COLOR"));
    EXPECT_TRUE(FList.SetDataSetFilteredByLater(true, QString()));
    FList.SetChecked(QString::number(Germany), ViewBySortValue, true);
    FList.SetViewByChecks();
    FList.tmrViewByList->stop();
    EXPECT_TRUE(arrive(Arrived));
    ASSERT_EQ(FList.CheckedRows().size(), 1);
    EXPECT_EQ(FList.CheckedRows().first().Name, QStringLiteral("Germany"));

    // Under "Wish" no German record is left: the check is lost, and the arrival says so.
    EXPECT_TRUE(FList.SetDataSetFilteredByLater(true, BuildStatusClause({ Wish })));
    EXPECT_FALSE(arrive(Arrived));
    EXPECT_FALSE(FList.SelectionActive());
    EXPECT_EQ(Rows(), WithAddedRows({ { QString::number(Austria), 1, "Austria", 1, 0 } }));

    // Two requests in a row: only the newer one arrives.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = COLOR"));
    FList.SetViewByIndex(2);
    FList.SetDataSetFilteredByLater(false, QString());
    FList.SetViewByIndex(0);
    FList.SetDataSetFilteredByLater(false, QString());
    EXPECT_TRUE(arrive(Arrived));
    QTest::qWait(200);
    EXPECT_TRUE(Arrived.isEmpty());
    EXPECT_EQ(Rows(), Countries);
    EXPECT_TRUE(Failed.isEmpty());
}

TEST_F(ViewByListDatabase, CountsThatFailLaterLeaveTheListAndSayWhy)
{
    FList.SetViewByIndex(0);
    ASSERT_TRUE(FList.SetDataSetFilteredBy(false, QString()));
    const QVector<TRow> Before = Rows();
    QSignalSpy Failed(&FList, &TViewByList::CountsFailed);
    // A status clause the engine cannot run.
    EXPECT_TRUE(FList.SetDataSetFilteredByLater(true, QStringLiteral("NO_SUCH_COLUMN = 1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Failed.count() > 0; }, 30000));
    EXPECT_TRUE(Failed.first().at(0).toString().contains(QStringLiteral("NO_SUCH_COLUMN")));
    EXPECT_EQ(Rows(), Before);
}

// The text columns of the list, each holding empty texts, a lone blank and missing values
// beside one value in two spellings (TCountsTestCollection::FillTexts).
class ViewByListTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy();
        FData.Fill(*Connection());
        FData.FillTexts(*Connection(), Columns());
    }

    static QVector<const TCollectionField*> TextFields()
    {
        QVector<const TCollectionField*> fields;
        for (const TCollectionField* field : GroupableFields())
            if (field->GroupKind == gkValue)
                fields << field;
        return fields;
    }
    static QStringList Columns()
    {
        QStringList columns;
        for (const TCollectionField* field : TextFields())
            columns << field->Column;
        return columns;
    }
    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    // The records a tick of ACheck alone shows under the statuses AStatuses, as the page
    // counts them.
    qint64 Shown(int AIndex, const QList<int>& AStatuses, const TViewByCheck& ACheck) const
    {
        TCollectionFilterState state;
        state.CheckedStatusIds = AStatuses;
        state.ViewByIndex = AIndex;
        state.ViewByChecks = { ACheck };
        return Connection()->SelectValue(BuildStateCountSql(state)).toLongLong();
    }

    TTestVelora FVelora;
    TCountsTestCollection FData;
};

// Each row of the list counts exactly the records its tick shows: the empty texts (a lone
// blank among them, as the engine compares texts) are a row of their own, and the records
// without a value are reached through "(undefined)", which also shows the empty texts.
TEST_F(ViewByListTexts, EveryRowCountsTheRecordsItsTickShows)
{
    const struct
    {
        const char* Name;
        QList<int> Statuses;
        qint64 Empty; // the row of empty texts; 0: no such row
        qint64 Red; // 'Red' and 'red'
        qint64 Undefined; // what ticking "(undefined)" shows
    } choices[] = {
        { "all statuses", {}, 5, 3, 10 },
        { "Have", { FData.Have }, 2, 0, 4 },
        { "Wish and Trade", { FData.Wish, FData.Trade }, 1, 3, 2 },
        { "undefined status", { StatusUndefinedId }, 2, 0, 4 },
        { "Wish and undefined status", { FData.Wish, StatusUndefinedId }, 3, 1, 6 },
    };
    TViewByList list(&FVelora.DM());
    TDataSet* rows = list.tabFilteredBy;
    for (const TCollectionField* field : TextFields())
        for (const auto& choice : choices) {
            SCOPED_TRACE(field->Caption.toStdString() + ", " + choice.Name);
            list.SetViewByIndex(field->ViewByIndex);
            ASSERT_TRUE(list.SetDataSetFilteredBy(false, BuildStatusClause(choice.Statuses)));
            const int sortField = rows->FieldByName(QStringLiteral("SORT"))->Index();
            const int idField = rows->FieldByName(QStringLiteral("ID"))->Index();
            const int countField = rows->FieldByName(QStringLiteral("REC_COUNT"))->Index();
            qint64 empty = 0;
            qint64 red = 0;
            int values = 0;
            for (int row = 0; row < rows->RecordCount(); ++row) {
                const TViewByCheck check { rows->RowValue(row, sortField).toInt(),
                    rows->RowValue(row, idField).toString(), 0 };
                if (check.IsAll())
                    continue;
                if (check.IsUndefined()) {
                    EXPECT_EQ(Shown(field->ViewByIndex, choice.Statuses, check), choice.Undefined);
                    continue;
                }
                ++values;
                const qint64 count = rows->RowValue(row, countField).toLongLong();
                EXPECT_EQ(Shown(field->ViewByIndex, choice.Statuses, check), count)
                    << "the row '" << check.Id.toStdString() << "'";
                if (check.Id.trimmed().isEmpty())
                    empty = count;
                else if (check.Id.compare(QStringLiteral("red"), Qt::CaseInsensitive) == 0)
                    red = count;
            }
            EXPECT_EQ(empty, choice.Empty);
            EXPECT_EQ(red, choice.Red);
            EXPECT_EQ(values, (choice.Empty > 0 ? 1 : 0) + (choice.Red > 0 ? 1 : 0));
        }
}

} // namespace
