/*
 * Tests the Collection window's sort lists and its filter builder against the sample database,
 * with seven extra records inserted in SetUp to tell orders apart. The fixture creates the window
 * after the inserts and counts every deAfterOpen of the page dataset in FOpens. A test can then
 * tell a reload, where the count rises, from a sort made on rows already loaded, where it stays.
 * FirstLoad must run before anything reads the page. Shown reads IDs as the window holds them, and
 * EngineOrder asks the engine for the same page with the same ORDER BY and filter, so the two
 * lists can be compared row for row.
 */
#include "TestDatabase.h"
#include "browse/CollectionQueryBuilder.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraListFilterBuilder.h"
#include "collection/FormVeloraMultiSelectFieldsSortGrid.h"
#include "data/DataModuleVelora.h"
#include "framework/TesFieldList.h"
#include "framework/TesFieldListPicker.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/FilterConditionEditor.h"
#include "platform/ui/GridTableView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// The sort order and the filter builder of the Collection window on the sample collection
// with records of our own that tell orders apart (case, trailing blanks, nulls, equal
// keys, catalogue numbers kept as text).

namespace {

// Fixture for the sort and filter tests; each test starts from SetUp's database state and a window
// that has not loaded its page yet.
class CollectionSort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends SetUp at once, so the database is never opened when the user
        // folders could not be prepared.
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        FVelora.OpenCopy(TTestDatabase::tdSample);
        // The records differ only where an order can go wrong: 901 to 904 share a name apart from
        // case and a trailing blank, 902 and 904 have no year, 905 no name. MICHEL_NUMBER '10'
        // comes before '9' as text but after it by the integer key MICHEL_NUMBER_K. 906 has a
        // negative year and 907 a year above 20000, which the filter test relies on.
        Connection()->ExecuteScript(QStringLiteral(
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, COU_NAME, MICHEL_NUMBER, MICHEL_NUMBER_K)"
            "  VALUES (901, 'apple', 1990, 'spain', '10', 10);"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, COU_NAME, MICHEL_NUMBER, MICHEL_NUMBER_K)"
            "  VALUES (902, 'APPLE', NULL, 'Spain', '9', 9);"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, COU_NAME) VALUES (903, 'apple ', 1990, NULL);"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR) VALUES (904, 'Apple', NULL);"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR) VALUES (905, NULL, 1990);"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR, MICHEL_NUMBER) VALUES (906, '\xC3\x84pfel', -5, '100');"
            "INSERT INTO STM_COLLECTION (ID, NAME, ISSUED_YEAR) VALUES (907, 'apfel', 20250);"));
        FWindow = std::make_unique<TfrmVeloraCollection>();
        // Only deAfterOpen counts, so each reload of the page adds exactly one to FOpens whatever
        // else the dataset fires.
        QObject::connect(FWindow->tabCollectionList, &TDataSet::EventFired, [this](TDataSetEvent AEvent) {
            if (AEvent == deAfterOpen)
                ++FOpens;
        });
    }

    // Destroys the window while FVelora, and with it the connection the window used, still exists.
    void TearDown() override { FWindow.reset(); }

    // Sets the page size both in the settings and in the window's spin box, then calls the
    // form-show timer slot directly, so the first load runs synchronously and the page is open
    // when this returns.
    void FirstLoad(int APageSize)
    {
        Settings->PageSize = APageSize;
        FWindow->dbeParItemsTo->setValue(APageSize);
        FWindow->tmrFormShowTimer();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
    }

    TFbConnection* Connection() const { return DMVelora->ADConnection1; }

    // IDs of the page as the window shows it.
    QList<int> Shown() const
    {
        QList<int> ids;
        TDataSet* page = FWindow->tabCollectionList;
        // The ID column is found once by name; rows are then read by index from 0 to RecordCount -
        // 1, in the order the page holds them.
        const int id = page->FieldByName(QStringLiteral("ID"))->Index();
        for (int row = 0; row < page->RecordCount(); ++row)
            ids << page->RowValue(row, id).toInt();
        return ids;
    }

    // IDs of the records AFrom to ATo as the engine orders them for the window's lists.
    QList<int> EngineOrder(int AFrom = 0, int ATo = 1000) const
    {
        // Builds the ORDER BY from the window's current lists with the same builders the window
        // uses. It then runs the page query for rows AFrom to ATo under the loader's main filter.
        // The default 0 to 1000 covers the whole result in the tests that load 1000 rows. The
        // first column of each returned row is taken as the ID.
        const QString orderBy = BuildOrderBy(FWindow->FSortFields, FWindow->FSortDescFields);
        QList<int> ids;
        for (const auto& row : Connection()
                                   ->Select(BuildPageSql(BuildPagingText(AFrom, ATo), FWindow->Loader()->MainFilter(),
                                       BuildPageOrderBy(orderBy, FWindow->FSortFields, FWindow->FSortDescFields)))
                                   .Rows)
            ids << row.at(0).toInt();
        return ids;
    }

    // Sorts as a header click on the Detail view would; AShift adds to a multi-column order
    // instead of replacing it. The ASSERT only leaves this helper, so a missing column fails the
    // test without sorting.
    void Click(const char* AField, bool AShift = false)
    {
        TGridTableView* view = FWindow->tvListDetails;
        const int column = view->ColumnIndex(QString::fromLatin1(AField));
        ASSERT_GE(column, 0) << AField;
        view->SortByColumn(column, AShift);
    }

    TTestVelora FVelora;
    std::unique_ptr<TfrmVeloraCollection> FWindow;
    // Page opens since SetUp, compared before and after an action to see whether it reloaded.
    int FOpens = 0;
};

// Empty parts are skipped, so "" gives an empty list, matching the window's lists when no key is
// set.
QStringList List(const char* AText)
{
    return QString::fromLatin1(AText).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A header click changes the three lists by one rule; both table views follow, and the
// sort settings decide the key a column sorts by.
TEST_F(CollectionSort, HeaderClicksChangeTheListsByOneRule)
{
    // All records fit on one page, so no case in this test needs a reload.
    FirstLoad(1000);
    // One header click: the settings and the three lists before it, the column clicked with or
    // without Shift, and the three lists expected after it.
    struct TCase
    {
        const char* What;
        bool SortName;
        bool CatalogAsInteger;
        const char* Fields;
        const char* Asc;
        const char* Desc;
        const char* Column;
        bool Shift;
        const char* NewFields;
        const char* NewAsc;
        const char* NewDesc;
    };
    // Traces: NAME ascending clicked again turns descending; a key in Fields but in neither Asc
    // nor Desc becomes ascending. A Shift click on a listed key turns it without moving it in
    // Fields, but it is appended at the end of its new Asc or Desc list. SortName maps NAME to
    // NAME_SORT, SortCatalogNoAsInteger maps MICHEL_NUMBER to MICHEL_NUMBER_K, and IMAGE and
    // STATUS_NAME leave every list unchanged.
    const TCase cases[] = {
        { "new column", false, false, "NAME", "NAME", "", "ISSUED_YEAR", false, "ISSUED_YEAR", "ISSUED_YEAR", "" },
        { "same column turns", false, false, "NAME", "NAME", "", "NAME", false, "NAME", "", "NAME" },
        { "and turns back", false, false, "NAME", "", "NAME", "NAME", false, "NAME", "NAME", "" },
        { "a key in neither list", false, false, "NAME", "", "", "NAME", false, "NAME", "NAME", "" },
        { "shift adds last", false, false, "NAME", "NAME", "", "COU_NAME", true, "NAME;COU_NAME", "NAME;COU_NAME", "" },
        { "shift turns in place", false, false, "NAME;COU_NAME", "NAME;COU_NAME", "", "NAME", true, "NAME;COU_NAME",
            "COU_NAME", "NAME" },
        { "shift turns back", false, false, "NAME;COU_NAME", "COU_NAME", "NAME", "NAME", true, "NAME;COU_NAME",
            "COU_NAME;NAME", "" },
        { "shift on a listed key in neither", false, false, "NAME;COU_NAME", "COU_NAME", "", "NAME", true,
            "NAME;COU_NAME", "COU_NAME;NAME", "" },
        { "sort texts of names", true, false, "NAME", "NAME", "", "NAME", false, "NAME_SORT", "NAME_SORT", "" },
        { "integer keys of catalogue numbers", false, true, "NAME", "NAME", "", "MICHEL_NUMBER", true,
            "NAME;MICHEL_NUMBER_K", "NAME;MICHEL_NUMBER_K", "" },
        { "catalogue numbers as text", false, false, "NAME", "NAME", "", "MICHEL_NUMBER", false, "MICHEL_NUMBER",
            "MICHEL_NUMBER", "" },
        { "the picture never sorts", false, false, "NAME", "NAME", "", "IMAGE", false, "NAME", "NAME", "" },
        { "the statuses never sort", false, false, "NAME", "NAME", "", "STATUS_NAME", true, "NAME", "NAME", "" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Settings->SortName = c.SortName;
        Settings->SortCatalogNoAsInteger = c.CatalogAsInteger;
        // Both table views get the same starting lists, so after the click each can be checked
        // against the same expected lists.
        for (TGridTableView* view : { FWindow->tvListDetails, FWindow->tvListDetailsPicture })
            view->SetSortLists(List(c.Fields), List(c.Asc), List(c.Desc));
        // The window's own lists are set as well, since the click rule starts from them.
        FWindow->FSortFields = List(c.Fields);
        FWindow->FSortAscFields = List(c.Asc);
        FWindow->FSortDescFields = List(c.Desc);
        const int column = FWindow->tvListDetails->ColumnIndex(QString::fromLatin1(c.Column));
        // ColumnIndex is negative when the Detail view has no such column.
        if (column < 0) {
            // The picture column is only in the other table view.
            FWindow->tvListDetailsPicture->SortByColumn(
                FWindow->tvListDetailsPicture->ColumnIndex(QString::fromLatin1(c.Column)), c.Shift);
        } else {
            FWindow->tvListDetails->SortByColumn(column, c.Shift);
        }
        EXPECT_EQ(FWindow->FSortFields, List(c.NewFields));
        EXPECT_EQ(FWindow->FSortAscFields, List(c.NewAsc));
        EXPECT_EQ(FWindow->FSortDescFields, List(c.NewDesc));
        // Only the field list and the descending list are compared on the views.
        for (TGridTableView* view : { FWindow->tvListDetails, FWindow->tvListDetailsPicture }) {
            EXPECT_EQ(view->SortFields(), List(c.NewFields));
            EXPECT_EQ(view->SortDescFields(), List(c.NewDesc));
        }
    }
}

// With every matching record on the page a new order is made locally, and it is the
// engine's order to the record: ties, letter case, trailing blanks and nulls included.
TEST_F(CollectionSort, ALocalSortOrdersAsTheEngine)
{
    FirstLoad(1000);
    // Precondition for a local sort: the page holds every matching record that the loader counted.
    ASSERT_EQ(FWindow->tabCollectionList->RecordCount(), FWindow->Loader()->FRecCount);
    // Compared after the loop; an unchanged count shows that no case reloaded the page.
    const int opens = FOpens;
    struct TCase
    {
        const char* Fields;
        const char* Desc;
    };
    // Includes keys no header click produces (NAME_YEAR, INDEX_AUTO_SHOW) and an empty list, which
    // must leave the page in the engine's unordered result order.
    const TCase cases[] = {
        { "ISSUED_YEAR", "" },
        { "ISSUED_YEAR", "ISSUED_YEAR" },
        { "NAME", "NAME" },
        { "NAME", "" },
        { "COU_NAME;ISSUED_YEAR", "ISSUED_YEAR" },
        { "ISSUED_YEAR;NAME", "ISSUED_YEAR;NAME" },
        { "NAME_YEAR", "" },
        { "NAME_YEAR", "NAME_YEAR" },
        { "MICHEL_NUMBER", "" },
        { "MICHEL_NUMBER_K;NAME", "" },
        { "INDEX_AUTO_SHOW", "INDEX_AUTO_SHOW" },
        { "", "" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fields) + " / " + c.Desc);
        FWindow->FSortFields = List(c.Fields);
        FWindow->FSortDescFields = List(c.Desc);
        // Asc is Fields minus Desc in Fields order; for example "COU_NAME;ISSUED_YEAR" with
        // ISSUED_YEAR descending gives COU_NAME ascending.
        FWindow->FSortAscFields.clear();
        for (const QString& key : FWindow->FSortFields)
            if (!FWindow->FSortDescFields.contains(key))
                FWindow->FSortAscFields << key;
        // Called directly rather than through a click, so any list combination can be tried.
        FWindow->ApplySortOrder();
        // The whole ID sequence is compared, so ties, case, trailing blanks and nulls must land
        // exactly where the engine puts them.
        EXPECT_EQ(Shown(), EngineOrder());
        // The loader keeps the same ORDER BY, so a later reload shows the order the local sort
        // made.
        EXPECT_EQ(FWindow->Loader()->MainOrderBy(), BuildOrderBy(FWindow->FSortFields, FWindow->FSortDescFields));
    }
    EXPECT_EQ(FOpens, opens);
}

// A page that lacks records, or starts later, is loaded again in the new order.
TEST_F(CollectionSort, APartialPageIsLoadedAgainInTheNewOrder)
{
    // With 20 rows per page the page lacks records, so the click has to reload rather than sort
    // locally.
    FirstLoad(20);
    int opens = FOpens;
    Click("ISSUED_YEAR");
    EXPECT_EQ(FOpens, opens + 1);
    // The reloaded page must be the first 20 records of the engine's order, not the old 20 rows
    // re-sorted.
    EXPECT_EQ(Shown(), EngineOrder(0, 20));

    // Every record from the twentieth on: the page holds the end of the result only.
    Settings->PageSize = 1000;
    // Loads records 20 onward with page size 1000, so the page holds only the tail of the result.
    FWindow->dbeParItemsFrom->setValue(20);
    FWindow->dbeParItemsTo->setValue(1000);
    FWindow->SetDataSetMain(true, -1);
    ASSERT_EQ(FWindow->Loader()->PageWindow().From, 20);
    opens = FOpens;
    // ISSUED_YEAR is already the ascending key, so this click turns it descending and reloads once
    // more.
    Click("ISSUED_YEAR");
    EXPECT_EQ(FOpens, opens + 1);
    EXPECT_EQ(FWindow->FSortDescFields, QStringList { QStringLiteral("ISSUED_YEAR") });
    EXPECT_EQ(Shown(), EngineOrder(20, 1000));
}

// The sort dialog lists the sorted columns first in their order, the others after them
// in column order; what is chosen on OK becomes the order.
TEST_F(CollectionSort, TheSortDialogShowsAndSetsTheOrder)
{
    // With SortName on, the dialog shows the NAME row while the lists hold NAME_SORT.
    Settings->SortName = true;
    FirstLoad(1000);
    FWindow->FSortFields = List("ISSUED_YEAR;NAME_SORT");
    FWindow->FSortAscFields = List("NAME_SORT");
    FWindow->FSortDescFields = List("ISSUED_YEAR");

    // Reads each dialog row as "field:x or -:sort order" and puts the cursor back on the first row
    // when done.
    auto rows = [](TfrmVeloraMultiSelectFieldsSortGrid& ADialog) {
        QStringList shown;
        TDataSet* list = ADialog.cdsFieldList;
        for (list->First(); !list->Eof(); list->Next())
            shown << QStringLiteral("%1:%2:%3")
                         .arg(list->FieldByName(QStringLiteral("ParameterFieldName"))->AsString(),
                             list->FieldByName(QStringLiteral("Selected"))->AsBoolean() ? QStringLiteral("x")
                                                                                        : QStringLiteral("-"),
                             list->FieldByName(QStringLiteral("SortOrder"))->AsString());
        list->First();
        return shown;
    };
    QStringList seen;
    // Runs in place of the modal dialog: it fills the list, records what would be shown, edits
    // through the picker and returns OK.
    FWindow->FOnSortDialog = [&](TfrmVeloraMultiSelectFieldsSortGrid& ADialog) {
        ADialog.FillSortFieldList();
        seen = rows(ADialog);
        // Name goes first and turns descending; Country joins last.
        EXPECT_TRUE(ADialog.cdsFieldList->Locate(QStringLiteral("ParameterFieldName"), QStringLiteral("NAME")));
        ADialog.Picker->MoveField(fmFirst);
        ADialog.Picker->ToggleCurrentSortOrder();
        EXPECT_TRUE(ADialog.cdsFieldList->Locate(QStringLiteral("ParameterFieldName"), QStringLiteral("COU_NAME")));
        ADialog.Picker->ToggleCurrentSelected();
        return TfrmVeloraMultiSelectFieldsSortGrid::mrOK;
    };
    const int opens = FOpens;
    FWindow->acnAdvancedSort->trigger();
    ASSERT_GE(seen.size(), 4);
    // The sorted keys come first in list order; SortOrder reads 2 for the descending ISSUED_YEAR
    // and 1 for the ascending NAME.
    EXPECT_EQ(seen.mid(0, 2), QStringList({ "ISSUED_YEAR:x:2", "NAME:x:1" }));
    // The others in the Detail view's column order, without the picture and the statuses.
    const QStringList order = FWindow->tvListDetails->VisualFieldOrder();
    // From the third row on, each unsorted field must stand later in the Detail view's visual
    // order than the row before it.
    for (int i = 3; i < seen.size(); ++i)
        EXPECT_LT(order.indexOf(seen[i - 1].section(QLatin1Char(':'), 0, 0)),
            order.indexOf(seen[i].section(QLatin1Char(':'), 0, 0)))
            << seen[i].toStdString();
    // Rows for status text, ID and the integer catalogue key are never offered.
    for (const QString& row : seen) {
        EXPECT_FALSE(row.startsWith(QLatin1String("STATUS_NAME:")));
        EXPECT_FALSE(row.startsWith(QLatin1String("ID:")));
        EXPECT_FALSE(row.startsWith(QLatin1String("MICHEL_NUMBER_K:")));
    }
    // Trace: NAME moved first and turned gives NAME_SORT descending, ISSUED_YEAR stays descending,
    // and the newly selected COU_NAME is appended ascending.
    EXPECT_EQ(FWindow->FSortFields, List("NAME_SORT;ISSUED_YEAR;COU_NAME"));
    EXPECT_EQ(FWindow->FSortDescFields, List("NAME_SORT;ISSUED_YEAR"));
    EXPECT_EQ(FWindow->FSortAscFields, List("COU_NAME"));
    EXPECT_EQ(FWindow->tvListDetailsPicture->SortFields(), FWindow->FSortFields);
    EXPECT_EQ(Shown(), EngineOrder());
    // All records are on the page, so the dialog's order is applied locally without a reload.
    EXPECT_EQ(FOpens, opens);

    // Cancel changes nothing; nothing chosen leaves no order at all.
    FWindow->FOnSortDialog
        = [](TfrmVeloraMultiSelectFieldsSortGrid&) { return TfrmVeloraMultiSelectFieldsSortGrid::mrCancel; };
    FWindow->acnAdvancedSort->trigger();
    EXPECT_EQ(FWindow->FSortFields, List("NAME_SORT;ISSUED_YEAR;COU_NAME"));
    // Deselects every selected row; the toggle acts on the cursor row, which the loop moves.
    FWindow->FOnSortDialog = [](TfrmVeloraMultiSelectFieldsSortGrid& ADialog) {
        ADialog.FillSortFieldList();
        TDataSet* list = ADialog.cdsFieldList;
        for (list->First(); !list->Eof(); list->Next())
            if (list->FieldByName(QStringLiteral("Selected"))->AsBoolean())
                ADialog.Picker->ToggleCurrentSelected();
        return TfrmVeloraMultiSelectFieldsSortGrid::mrOK;
    };
    FWindow->acnAdvancedSort->trigger();
    EXPECT_TRUE(FWindow->FSortFields.isEmpty());
    EXPECT_TRUE(FWindow->FSortAscFields.isEmpty());
    EXPECT_TRUE(FWindow->FSortDescFields.isEmpty());
    EXPECT_TRUE(FWindow->Loader()->MainOrderBy().isEmpty());
    EXPECT_EQ(Shown(), EngineOrder());
}

// The builder's condition: the strip shows it, the page follows it, the dialog comes
// back with it, and the check box and the close image take it out again.
TEST_F(CollectionSort, TheFilterBuilderStripFollowsItsCondition)
{
    FirstLoad(1000);
    // The unfiltered count, against which every later removal of the filter is checked.
    const qint64 total = FWindow->Loader()->FRecCount;
    // MatchAny joins the two conditions with OR, which the strip's text shows as "or".
    const TFilterConditions conditions = [] {
        TFilterConditions group;
        group.MatchAny = true;
        group.Conditions = { { QStringLiteral("COL.NAME"), TFilterOperator::BeginsWith, QStringLiteral("app"), {} },
            { QStringLiteral("COL.ISSUED_YEAR"), TFilterOperator::Greater, 20000, {} } };
        return group;
    }();
    // reopened receives the conditions the dialog starts with, runs counts dialog runs, and build
    // decides whether the dialog sets the conditions or returns what it was given.
    TFilterConditions reopened;
    int runs = 0;
    bool build = true;
    FWindow->FOnFilterBuilder = [&](TfrmVeloraListFilterBuilder& ADialog) {
        ++runs;
        reopened = ADialog.FilterControl->Conditions();
        if (build)
            ADialog.FilterControl->SetConditions(conditions);
        return TfrmVeloraListFilterBuilder::mrOK;
    };
    // The strip stays hidden until the builder has a condition.
    EXPECT_TRUE(FWindow->panFilterBuilder->isHidden());
    // Without a condition the check box reloads nothing.
    int opens = FOpens;
    FWindow->chkFilterBuilderEnabled->setChecked(true);
    FWindow->chkFilterBuilderEnabled->setChecked(false);
    EXPECT_EQ(FOpens, opens);
    // OK with a new condition reloads once, shows the strip and checks its box.
    FWindow->acnFilterBuilder->trigger();
    EXPECT_EQ(FOpens, opens + 1);
    EXPECT_FALSE(FWindow->panFilterBuilder->isHidden());
    EXPECT_TRUE(FWindow->chkFilterBuilderEnabled->isChecked());
    EXPECT_EQ(FWindow->labFilterBuilderText->text(),
        QStringLiteral("Name begins with 'app' or Year of Issue is greater than 20000"));
    // 'apple', 'APPLE', 'apple ', 'Apple' and the year 20250, counted after the page shows.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->Loader()->Counting(); }, 30000));
    EXPECT_EQ(FWindow->Loader()->FRecCount, 5);
    const QList<int> shown = Shown();
    EXPECT_EQ(QSet<int>(shown.begin(), shown.end()), QSet<int>({ 901, 902, 903, 904, 907 }));

    // Again with the same condition: it comes back, and nothing reloads.
    opens = FOpens;
    // The dialog gets back the conditions in effect, and returning them unchanged does not reload.
    FWindow->btnFilterBuilderCustomize->click();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(reopened == conditions);
    EXPECT_EQ(FOpens, opens);

    // Unchecking lifts the filter without closing the strip; checking again restores it and its
    // count.
    FWindow->chkFilterBuilderEnabled->setChecked(false);
    EXPECT_EQ(FWindow->Loader()->FRecCount, total);
    FWindow->chkFilterBuilderEnabled->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->Loader()->Counting(); }, 30000));
    EXPECT_EQ(FWindow->Loader()->FRecCount, 5);

    opens = FOpens;
    // The close image reloads once and clears the strip: hidden, box off, text empty.
    FWindow->imgbtnFilterBuilderClose->click();
    EXPECT_EQ(FOpens, opens + 1);
    EXPECT_TRUE(FWindow->panFilterBuilder->isHidden());
    EXPECT_FALSE(FWindow->chkFilterBuilderEnabled->isChecked());
    EXPECT_TRUE(FWindow->labFilterBuilderText->text().isEmpty());
    EXPECT_EQ(FWindow->Loader()->FRecCount, total);
    // The dialog starts empty now.
    build = false;
    FWindow->acnFilterBuilder->trigger();
    EXPECT_TRUE(reopened.IsEmpty());

    // Closing a strip whose box is off reloads nothing.
    build = true;
    // The box is turned off before closing, so the filter is not in effect and closing only clears
    // FmsFilterBuilder.
    FWindow->acnFilterBuilder->trigger();
    FWindow->chkFilterBuilderEnabled->setChecked(false);
    opens = FOpens;
    FWindow->imgbtnFilterBuilderClose->click();
    EXPECT_EQ(FOpens, opens);
    EXPECT_TRUE(FWindow->FmsFilterBuilder.isEmpty());
}

} // namespace
