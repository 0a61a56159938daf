/*
 * Tests the Collection window's record events. A table-driven case checks the double-click
 * decision. A fixture then opens the real collection page with its update table, key, generator
 * and reconcile handler, and attaches TCollectionDataSetEvents to it. The test callbacks count the
 * view-by reloads, inserts and grid-edit endings that the events ask for. Each database test
 * drives the page through Append, Edit and Post, then reads back both the page's fields and what a
 * separate SELECT finds in STM_COLLECTION, so a save is proven by the table rather than the page's
 * cache. Failures are seen through TestMessages, which SetUp resets.
 */
#include "browse/CollectionDataSetEvents.h"

#include "TestMessages.h"
#include "ViewByListTestFixture.h"
#include "browse/ViewByList.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each row is one input to DblClickAction together with the action expected. With ctrl held, or
// off the records, nothing happens. Status edits in the grid only with status editing. Image and
// Name & Year open the record even where table editing is on. Any other column edits in the grid
// only with table editing.
TEST(CollectionDataSetEvents, DoubleClickDecisions)
{
    const struct
    {
        const char* Case;
        bool ShiftOrCtrl;
        const char* Column;
        bool OnRecord;
        bool StatusEdit;
        bool TableEdit;
        TDblClickAction Action;
    } Cases[] = {
        { "ctrl held", true, "Name", true, true, true, daNothing },
        { "status column with status editing", false, "Status", true, true, false, daGridEditing },
        { "status column without status editing", false, "Status", true, false, true, daOpenRecord },
        { "image opens even with table editing", false, "Image", true, true, true, daOpenRecord },
        { "name and year opens", false, "Name & Year", true, false, true, daOpenRecord },
        { "other column with table editing", false, "Color", true, false, true, daGridEditing },
        { "other column without table editing", false, "Color", true, true, false, daOpenRecord },
        { "outside the records", false, "", false, false, false, daNothing },
    };
    // The case label is streamed into the failure message, so a failing row names itself.
    for (const auto& Case : Cases)
        EXPECT_EQ(DblClickAction(
                      Case.ShiftOrCtrl, QString::fromUtf8(Case.Column), Case.OnRecord, Case.StatusEdit, Case.TableEdit),
            Case.Action)
            << Case.Case;
}

// The page of records as the Collection window loads it, with the window's events.
class CollectionDataSetEventsDatabase : public ViewByListTestFixture
{
protected:
    void SetUp() override
    {
        ViewByListTestFixture::SetUp();
        // Messages shown by an earlier test would otherwise count in Shown() and LastText().
        TestMessages::Reset();
        // With 'The' omitted when sorting, a name such as 'The lion' gets the sort text 'Lion', as
        // the insert test expects.
        FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("The") };
        // These are the start lists whose Tag the in-place save test reads to see which ones a
        // save reopened.
        FLists = std::make_unique<TDMVeloraList>(&FVelora.DM());
        FLists->SetDataSetApplicationStart();

        // The object name appears in the error texts as 'DataSet: tabCollectionList'.
        FPage.setObjectName(QStringLiteral("tabCollectionList"));
        FPage.SetConnection(Connection());
        // Update table, key field and generator tell the page where its posted rows are written
        // and where new IDs come from; the insert test expects an appended ID above R5.
        FPage.UpdateTableName = QStringLiteral("STM_COLLECTION");
        FPage.KeyFields = QStringLiteral("ID");
        FPage.GeneratorName = QStringLiteral("STM_COLLECTION_ID_GEN");
        // Apply errors go to the data module's handler; the failed-apply test expects its
        // FReconcileErrors to be left empty.
        FPage.OnReconcileError
            = [this](TDataSet& ADataSet, const QString& AError, TUpdateStatus AKind, TReconcileAction& AAction) {
                  FVelora.DM().ReconcileErrorHandler(ADataSet, AError, AKind, AAction);
              };
        // The page adds columns the table lacks. NAME_YEAR is the name, two spaces and the year in
        // parentheses. INDEX_AUTO_SHOW is the ID padded to seven digits, so ID 42 gives '0000042'.
        // STATUS_ID and STATUS_NAME are lists of the system statuses linked to the record.
        // NEW_SORT is fixed at 0.
        FPage.SetSQL(QStringLiteral(
            "SELECT   COL.*,   COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(4)), '') "
            "|| ')' AS NAME_YEAR,   RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, STA.STA_ID AS STATUS_ID, "
            "STA.STA_NAME AS STATUS_NAME, CAST(0 AS INT) AS NEW_SORT FROM   STM_COLLECTION COL   LEFT OUTER JOIN "
            "(SELECT LNK.COL_ID, LIST(STA.SYS_INDEX) AS STA_ID, LIST(STA.NAME) AS STA_NAME FROM STM_COL_STA_LINK LNK "
            "INNER JOIN (SELECT ID, SYS_INDEX, NAME FROM STM_STATUS WHERE SYS = 1) STA ON (LNK.STA_ID = STA.ID) "
            "GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) ORDER BY COL.ID"));
        FPage.Open();

        // The events object is owned by FEventsOwner and used through FEventsPtr. The callbacks
        // stand in for the window, so each request the events make is counted.
        FEventsOwner = std::make_unique<TCollectionDataSetEvents>(&FPage, &FVelora.DM(), FLists.get());
        FEventsPtr = FEventsOwner.get();
        FEventsPtr->GetViewByIndex = [this] { return FViewBy; };
        FEventsPtr->ReloadViewBy = [this] { ++FReloads; };
        FEventsPtr->OnRecordInserted = [this] { ++FInserted; };
        FEventsPtr->EndGridEditing = [this] { ++FGridEditingEnded; };
        // Attach comes after every callback is set, so the first event already finds them.
        FEventsPtr->Attach();
    }

    // Reads the stored value straight from the table, apart from the page, so an assertion sees
    // what was actually written.
    QVariant Stored(int AId, const QString& AColumn) const
    {
        return Value(QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = %2").arg(AColumn).arg(AId));
    }
    // The next transaction number moves on with each transaction started; comparing it before and
    // after a save counts the transactions that save began.
    qint64 NextTransaction() const
    {
        return Value(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).toLongLong();
    }
    void GoTo(int AId) { ASSERT_TRUE(FPage.Locate(QStringLiteral("ID"), AId)); }
    TField* F(const char* AName) const { return FPage.FieldByName(QString::fromLatin1(AName)); }

    // An in-place edit of the grid: edit, one value, post; the after-post event saves.
    void GridEdit(int AId, const char* AColumn, const QVariant& AValue)
    {
        GoTo(AId);
        // The flag marks the edit as an in-place grid edit, whose after-post event saves at once;
        // the tests expect it cleared again afterwards.
        FEventsPtr->FMainGridEdit = true;
        FPage.Edit();
        F(AColumn)->SetValue(AValue);
        FPage.Post();
    }

    std::unique_ptr<TDMVeloraList> FLists;
    TDataSet FPage;
    std::unique_ptr<TCollectionDataSetEvents> FEventsOwner;
    TCollectionDataSetEvents* FEventsPtr = nullptr;
    // Handed to the events as the current view-by index; each in-place case sets it to see whether
    // a reload follows.
    int FViewBy = 0;
    int FReloads = 0;
    int FInserted = 0;
    int FGridEditingEnded = 0;
};

TEST_F(CollectionDataSetEventsDatabase, InsertDefaultsAndBeforePost)
{
    // Append runs the insert defaults: a generated ID above R5, its padded display, today at
    // midnight as RECORD_ADDED, NEW_SORT 0, a braced upper-case GUID, and one OnRecordInserted
    // call.
    FPage.Append();
    const qint64 Id = F("ID")->AsLargeInt();
    EXPECT_GT(Id, R5);
    EXPECT_EQ(F("INDEX_AUTO_SHOW")->AsString(), QStringLiteral("%1").arg(Id, 7, 10, QLatin1Char('0')));
    EXPECT_EQ(F("RECORD_ADDED")->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(F("NEW_SORT")->AsInteger(), 0);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(F("UNIQUE_GUID")->AsString()).hasMatch());
    EXPECT_EQ(FInserted, 1);
    F("NAME")->SetAsString(QStringLiteral("the lion"));
    F("SERIES")->SetAsString(QStringLiteral("wildlife"));
    FPage.Post();
    // The events keep the state the last post came from: dsInsert here, dsEdit after the edit
    // below.
    EXPECT_EQ(FEventsPtr->FDataSetState, dsInsert);
    // The post capitalises the first letter and derives the sort texts: 'the lion' becomes 'The
    // lion', which sorts as 'Lion' without the omitted word, and 'wildlife' sorts as 'Wildlife'.
    EXPECT_EQ(F("NAME")->AsString(), QStringLiteral("The lion"));
    EXPECT_EQ(F("NAME_SORT")->AsString(), QStringLiteral("Lion"));
    EXPECT_EQ(F("SERIES_SORT")->AsString(), QStringLiteral("Wildlife"));
    // An insert leaves RECORD_LAST_EDIT null; only the edit below sets it.
    EXPECT_TRUE(F("RECORD_LAST_EDIT")->IsNull());

    // An edit that leaves the name alone leaves its sort text alone too.
    GoTo(R1);
    FPage.Edit();
    F("NAME_SORT")->SetAsString(QStringLiteral("kept"));
    F("COLOR")->SetAsString(QStringLiteral("Green"));
    FPage.Post();
    EXPECT_EQ(FEventsPtr->FDataSetState, dsEdit);
    EXPECT_EQ(F("RECORD_LAST_EDIT")->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(F("NAME_SORT")->AsString(), QStringLiteral("kept"));
}

TEST_F(CollectionDataSetEventsDatabase, InPlaceSavesAndTheirFollowUps)
{
    // Each row edits one column of R1 in the grid and states the follow-ups: a view-by reload for
    // the index given, the start list reopened, and whether RECORD_LAST_NIMBO_DATA_EDIT is
    // stamped.
    const struct
    {
        const char* Column;
        QVariant Value;
        int ViewBy;
        bool Reload;
        TDataSet* ReopenedList; // null: none of the start lists
        bool CatalogueData;
    } Cases[] = {
        { "NOTE", QStringLiteral("a note"), -1, false, nullptr, false },
        { "SHAPE", QStringLiteral("Round"), 11, true, nullptr, false },
        { "ISSUED_YEAR", 1999, 2, true, nullptr, true },
        { "SERIES", QStringLiteral("Ships"), vbKeywords, false, FLists->tabSeries, true },
        { "COLOR", QStringLiteral("Green"), 0, false, FLists->tabColor, false },
        { "COU_ID", Germany, 0, true, FLists->tabCountryInColl, true },
    };
    for (const auto& Case : Cases) {
        FViewBy = Case.ViewBy;
        FReloads = 0;
        // Tags are zeroed first, so a nonzero Tag afterwards belongs to this case's save.
        for (TDataSet* List : { FLists->tabCountry, FLists->tabCountryInColl, FLists->tabSeries, FLists->tabColor })
            List->Tag = 0;
        // A second of slack keeps a stamp written in the same moment from falling before Before.
        const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
        GridEdit(R1, Case.Column, Case.Value);

        EXPECT_EQ(Stored(R1, QString::fromLatin1(Case.Column)), Case.Value) << Case.Column;
        // No pending updates shows the post was applied to the database, not only cached in the
        // page.
        EXPECT_FALSE(FPage.UpdatesPending()) << Case.Column;
        EXPECT_EQ(FReloads, Case.Reload ? 1 : 0) << Case.Column;
        EXPECT_FALSE(FEventsPtr->FMainGridEdit);
        if (Case.ReopenedList) {
            EXPECT_NE(Case.ReopenedList->Tag, 0) << Case.Column;
        }
        EXPECT_EQ(Stored(R1, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")).toDateTime() >= Before, Case.CatalogueData)
            << Case.Column;
        // The stamp is cleared so the next case sees only its own write.
        Connection()->Execute(
            QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_NIMBO_DATA_EDIT = NULL WHERE ID = %1").arg(R1));
    }
    // Tags were reset before the last case, so the country edit reopened tabCountry as well as
    // tabCountryInColl.
    EXPECT_NE(FLists->tabCountry->Tag, 0);
    // Choosing a country also writes its name into COU_NAME.
    EXPECT_EQ(Stored(R1, QStringLiteral("COU_NAME")).toString(), QStringLiteral("Germany"));
    // The page's NAME_YEAR follows the year edit: 'Stamp', two spaces, '(1999)'.
    EXPECT_EQ(F("NAME_YEAR")->AsString(), QStringLiteral("Stamp  (1999)"));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionDataSetEventsDatabase, InPlaceSaveWritesTheDerivedValues)
{
    GoTo(R2);
    // FDetailsEdit makes the post save in the same way and is cleared afterwards.
    FEventsPtr->FDetailsEdit = true;
    FPage.Edit();
    F("NAME")->SetAsString(QStringLiteral("the blue lady"));
    F("MICHEL_NUMBER")->SetAsString(QStringLiteral("AB"));
    F("SCOTT_NUMBER")->SetAsString(QStringLiteral("AB"));
    F("STANLEY_GIBBONS_NUMBER")->SetAsString(QStringLiteral("A123b45"));
    // A country the list does not know: the record must not point to it.
    F("COU_ID")->SetAsInteger(Germany + 100000);
    FPage.Post();

    // The stored results: 'the blue lady' is capitalised and sorts as 'Blue lady'. MICHEL 'AB'
    // stores -1, SCOTT 'AB' stores null, and 'A123b45' stores 123. The unknown country leaves both
    // COU_ID and COU_NAME null.
    const struct
    {
        const char* Column;
        QVariant Value;
    } Expected[] = {
        { "NAME", QStringLiteral("The blue lady") },
        { "NAME_SORT", QStringLiteral("Blue lady") },
        { "MICHEL_NUMBER_K", -1 },
        { "SCOTT_NUMBER_K", QVariant() },
        { "STANLEY_GIBBONS_NUMBER_K", 123 },
        { "COU_ID", QVariant() },
        { "COU_NAME", QVariant() },
    };
    for (const auto& Item : Expected) {
        const QVariant StoredValue = Stored(R2, QString::fromLatin1(Item.Column));
        // Nullness is compared first, as both a null and an empty string turn into '' through
        // toString.
        EXPECT_EQ(StoredValue.isNull(), Item.Value.isNull()) << Item.Column;
        if (!Item.Value.isNull()) {
            EXPECT_EQ(StoredValue.toString(), Item.Value.toString()) << Item.Column;
        }
    }
    // NAME_YEAR takes the new name together with R2's stored year.
    EXPECT_EQ(F("NAME_YEAR")->AsString(), QStringLiteral("The blue lady  (1990)"));
    EXPECT_FALSE(FEventsPtr->FDetailsEdit);
}

TEST_F(CollectionDataSetEventsDatabase, NothingChangedRunsNoStatementAndRevertsOnlyThatRecord)
{
    // Another row holds a change not saved yet, and a third shows a status icon.
    GoTo(R2);
    FPage.Edit();
    F("COLOR")->SetAsString(QStringLiteral("Pending"));
    FPage.Post();
    GoTo(R3);
    F("STATUS_ID")->SetAsString(QStringLiteral("1,2"));

    GoTo(R1);
    FEventsPtr->FMainGridEdit = true;
    FPage.Edit();
    F("STATUS_ID")->SetAsString(QStringLiteral("3"));
    // Before is read after the edit, so the difference covers only SaveGridEdits plus the
    // counter's own read.
    const qint64 Before = NextTransaction();
    const TGridEditResult Result = FEventsPtr->SaveGridEdits();
    EXPECT_EQ(NextTransaction() - Before, 1) << "only the counter's own read ran";

    // STATUS_ID is a derived column, so changing only it saves nothing. The edit is cancelled,
    // grid editing is ended once, and the flag is cleared.
    EXPECT_EQ(Result.Outcome, geNothingChanged);
    EXPECT_EQ(FPage.State(), dsBrowse);
    EXPECT_EQ(FGridEditingEnded, 1);
    EXPECT_FALSE(FEventsPtr->FMainGridEdit);
    // R2's cached change survives as the one change, and R3's value is kept; only R1's edit was
    // undone.
    EXPECT_EQ(FPage.ChangeCount(), 1);
    GoTo(R2);
    EXPECT_EQ(F("COLOR")->AsString(), QStringLiteral("Pending"));
    GoTo(R3);
    EXPECT_EQ(F("STATUS_ID")->AsString(), QStringLiteral("1,2"));
}

TEST_F(CollectionDataSetEventsDatabase, AFailedApplyRollsBackWithTheMessage)
{
    // A view-by index is set, so that FReloads staying 0 shows that the failed save asked for no
    // reload.
    FViewBy = 8;
    // R2's change comes first in the same save; R1 is gone, so its update touches no row.
    GoTo(R2);
    FPage.Edit();
    F("COLOR")->SetAsString(QStringLiteral("Green"));
    FPage.Post();
    // R1's link rows and then R1 itself are deleted directly on the connection, while the page
    // still holds R1.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID = %1").arg(R1));
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = %1").arg(R1));
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = %1").arg(R1));
    GridEdit(R1, "COLOR", QStringLiteral("Blue"));

    // The whole save reports one error message, naming the form, the page and the update kind.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    const QString Text = TestMessages::LastText();
    EXPECT_TRUE(Text.startsWith(QStringLiteral("Error at Applying Data.\nForm: frmVeloraCollection\nDataSet: "
                                               "tabCollectionList, UpdateKind: rsModified, \nError Message: ")))
        << Text.toStdString();
    EXPECT_EQ(Text.count(QStringLiteral("DataSet: ")), 1) << "one line for the one failed row";
    // 'red' is R2's colour in the sample; reading it back means R2's applied change went back with
    // the failure.
    EXPECT_EQ(Stored(R2, QStringLiteral("COLOR")).toString(), QStringLiteral("red")) << "rolled back";
    EXPECT_FALSE(FPage.UpdatesPending());
    EXPECT_EQ(FReloads, 0);
    EXPECT_TRUE(FVelora.DM().FReconcileErrors.isEmpty());
    EXPECT_FALSE(FEventsPtr->FMainGridEdit);
}

TEST_F(CollectionDataSetEventsDatabase, AFailedPostShowsItsMessageAndWritesNothing)
{
    GoTo(R1);
    FEventsPtr->FDetailsEdit = true;
    // A required NAME makes clearing it a post that fails before anything reaches the table.
    F("NAME")->SetRequired(true);
    FPage.Edit();
    F("NAME")->Clear();
    // SaveGridEdits posts by itself. The failure comes back as gePostFailed with the field's
    // message, and the page returns to browse with the stored 'Stamp'.
    const TGridEditResult Result = FEventsPtr->SaveGridEdits();
    EXPECT_EQ(Result.Outcome, gePostFailed);
    EXPECT_EQ(TestMessages::LastText(),
        QStringLiteral("Error at Posting Data.\nForm: frmVeloraCollection, DataSet: tabCollectionList\nError Message: "
                       "tabCollectionList: Field 'NAME' must have a value."));
    EXPECT_EQ(FPage.State(), dsBrowse);
    EXPECT_EQ(F("NAME")->AsString(), QStringLiteral("Stamp"));
    EXPECT_EQ(Stored(R1, QStringLiteral("NAME")).toString(), QStringLiteral("Stamp"));
    EXPECT_FALSE(FEventsPtr->FDetailsEdit);
}

} // namespace
