/*
 * Tests status editing from the Collection window through the CollectionWindowTest fixture on the
 * sample collection. SetUp removes every status link, stamps each record's RECORD_LAST_EDIT with
 * one fixed date, opens the window, links the first two rows and makes the window reload. The
 * tests replace the picker and the write steps through the window's FOnStatusPicker,
 * FOnStatusWrite and FOnStatusListWrite hooks. They then read the link table directly with Links
 * and AllLinks and the page's STATUS_ID text with StatusIdOfRow. CollectionStatusList adds the
 * details tree's list actions and compares the stored POS order with the tree.
 */
#include "CollectionWindowFixture.h"
#include "StatusNameDialogAnswer.h"
#include "TestMessages.h"
#include "browse/StatusTree.h"
#include "collection/CollectionStatusAssign.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraMultiSelectStatus.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridExportTable.h"
#include "platform/ui/GridTableView.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

// Statuses set from the Collection window on a copy of the sample collection: Edit Status
// for several records, its failure, the status icons and the details tab's tree.

namespace {

class CollectionStatus : public CollectionWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        // These three strings are what the page's STATUS_ID text lists: row 0 linked to have and
        // wish later reads "1,2".
        FHave = SystemStatusId(*Connection(), "1");
        FWish = SystemStatusId(*Connection(), "2");
        FTrade = SystemStatusId(*Connection(), "3");
        // A known start: record 0 has have and wish, record 1 trade, the rest nothing.
        Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK"));
        // One fixed edit date for every record, so EditedRecords shows any write a status change
        // makes to a collection record.
        Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = DATE '2001-02-03'"));
        OpenWindow(QSize(1200, 800));
        // The tests use rows 0 to 3, so the page must be open with at least four rows.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Active() && Page()->RecordCount() >= 4; }, 30000));
        Link(IdOfRow(0), FHave);
        Link(IdOfRow(0), FWish);
        Link(IdOfRow(1), FTrade);
        // The links were inserted behind the window's back; activation makes it reload, and the
        // wait ends once row 0 shows them.
        FWindow->FormActivate(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Active() && StatusIdOfRow(0) == "1,2"; }, 30000));
    }
    QString StatusIdOfRow(int ARow) const
    {
        // The STATUS_ID text as the loaded page holds it, which can differ from the link table
        // until the page is refreshed.
        return Page()->RowValue(ARow, Page()->FieldByName(QStringLiteral("STATUS_ID"))->Index()).toString();
    }
    void Link(qint64 ARecord, qint64 AStatus)
    {
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { ARecord, AStatus });
    }
    // The statuses of a record as "h", "w", "t" letters in that order, a letter per link.
    QString Links(qint64 ARecord) const
    {
        QString result;
        // Counts in the fixed order have, wish, trade, so a record with trade and have reads "ht"
        // whatever order the links were made in, and a doubled link reads "hh".
        for (const auto& [status, letter] : { std::pair { FHave, 'h' }, { FWish, 'w' }, { FTrade, 't' } }) {
            const qint64 count = Connection()
                                     ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE "
                                                                  "COL_ID = ? AND STA_ID = ?"),
                                         { ARecord, status })
                                     .toLongLong();
            // QString(count, letter) repeats the letter once per link, giving "" for none.
            result += QString(int(count), QLatin1Char(letter));
        }
        return result;
    }
    qint64 EditedRecords() const
    {
        // IS DISTINCT FROM also counts a record whose edit date became NULL.
        return Connection()
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM STM_COLLECTION WHERE RECORD_LAST_EDIT IS DISTINCT FROM DATE '2001-02-03'"))
            .toLongLong();
    }
    // Database IDs of the three system statuses, set in SetUp.
    qint64 FHave = 0, FWish = 0, FTrade = 0;
};

TEST_F(CollectionStatus, EditStatusForManyRecordsChangesOnlyWhatThePickerWasToldAndWritesNoRecord)
{
    // Three selected rows open the picker for several records: FListType 1 with the remove panel.
    SelectRows({ 0, 1, 2 });
    const QString before3 = Links(IdOfRow(3));
    // A CHECKED stored in the status table is no choice of the user's.
    Connection()->Execute(QStringLiteral("UPDATE STM_STATUS SET CHECKED = 1"));
    bool allEmpty = true;
    // Stands in for the picker dialog; returning true accepts it. A null Checked value means
    // "leave as is", and the expectations below show one click on a status sets it and a second
    // removes it.
    FWindow->FOnStatusPicker = [&](TfrmVeloraMultiSelectStatus& APicker) {
        EXPECT_EQ(APicker.FListType, 1);
        EXPECT_TRUE(APicker.panRemove->isVisibleTo(&APicker));
        // The stored CHECKED values are no choice: every status starts "leave as is".
        for (qint64 id : APicker.StatusIds())
            allEmpty = allEmpty && APicker.Checked(id).isNull();
        APicker.ClickCheck(FHave); // set
        APicker.ClickCheck(FWish);
        APicker.ClickCheck(FWish); // remove
        return true;
    };
    FWindow->acnEditStatus->trigger();
    EXPECT_TRUE(allEmpty);
    // Trace: row 0 had have and wish, so setting have and removing wish leaves "h"; row 1 had
    // trade and gains have; row 2 gains have; unselected row 3 is untouched.
    EXPECT_EQ(Links(IdOfRow(0)), "h");
    EXPECT_EQ(Links(IdOfRow(1)), "ht");
    EXPECT_EQ(Links(IdOfRow(2)), "h");
    EXPECT_EQ(Links(IdOfRow(3)), before3);
    // Only links are written: no collection record changes and the page holds no pending updates.
    EXPECT_EQ(EditedRecords(), 0);
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_EQ(StatusIdOfRow(0), "1");
    // The existing trade stays first and the added have follows in the page's text.
    EXPECT_EQ(StatusIdOfRow(1), "3,1");
    EXPECT_EQ(StatusIdOfRow(2), "1");
    EXPECT_TRUE(TestMessages::Shown().isEmpty());

    // "Remove Existing Statuses" with nothing checked clears the selection's statuses.
    SelectRows({ 0, 1 });
    FWindow->FOnStatusPicker = [](TfrmVeloraMultiSelectStatus& APicker) {
        APicker.chkRemoveStatus->setChecked(true);
        return true;
    };
    FWindow->acnEditStatus->trigger();
    EXPECT_EQ(Links(IdOfRow(0)), "");
    EXPECT_EQ(Links(IdOfRow(1)), "");
    EXPECT_EQ(Links(IdOfRow(2)), "h");
    EXPECT_EQ(StatusIdOfRow(1), "");
}

TEST_F(CollectionStatus, AFailedEditStatusIsToldAndRollsBackEveryLink)
{
    SelectRows({ 0, 1, 2 });
    // Removing existing statuses and setting trade would change all three rows; the write hook
    // throws, so none of it may stay.
    FWindow->FOnStatusPicker = [&](TfrmVeloraMultiSelectStatus& APicker) {
        APicker.chkRemoveStatus->setChecked(true);
        APicker.ClickCheck(FTrade);
        return true;
    };
    FWindow->FOnStatusWrite = [] { throw EError(QStringLiteral("The disk is full.")); };
    FWindow->acnEditStatus->trigger();
    // The failure is told once, in a message that carries the exception's text.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains("The disk is full.")) << qPrintable(TestMessages::LastText());
    // Every link is back as SetUp left it, and the page's text is too.
    EXPECT_EQ(Links(IdOfRow(0)), "hw");
    EXPECT_EQ(Links(IdOfRow(1)), "t");
    EXPECT_EQ(Links(IdOfRow(2)), "");
    EXPECT_EQ(StatusIdOfRow(0), "1,2");
    EXPECT_EQ(StatusIdOfRow(2), "");
}

TEST_F(CollectionStatus, EditStatusForOneRecordShowsItsStatusesAndReplacesThem)
{
    // One selected row opens the single-record picker: FListType 0, no remove panel, and Checked
    // shows 1 or 0 for the record's current statuses.
    SelectRows({ 0 });
    FWindow->FOnStatusPicker = [&](TfrmVeloraMultiSelectStatus& APicker) {
        EXPECT_EQ(APicker.FListType, 0);
        EXPECT_FALSE(APicker.panRemove->isVisibleTo(&APicker));
        EXPECT_EQ(APicker.Checked(FHave), QVariant(1));
        EXPECT_EQ(APicker.Checked(FTrade), QVariant(0));
        APicker.ClickCheck(FHave); // off
        APicker.ClickCheck(FTrade); // on
        return true;
    };
    FWindow->acnEditStatus->trigger();
    // Have off and trade on replaces "hw" by "wt", again without writing the record.
    EXPECT_EQ(Links(IdOfRow(0)), "wt");
    EXPECT_EQ(StatusIdOfRow(0), "2,3");
    EXPECT_EQ(EditedRecords(), 0);
}

// After the picker changed a record's statuses, the exports and the printout name the
// statuses it has now, joined as the grid's status text joins them.
TEST_F(CollectionStatus, OutputsNameTheStatusesTheRecordHasNow)
{
    SelectRows({ 0 });
    FWindow->FOnStatusPicker = [&](TfrmVeloraMultiSelectStatus& APicker) {
        APicker.ClickCheck(FWish); // off
        APicker.ClickCheck(FTrade); // on
        return true;
    };
    // Row 0 goes from have and wish to have and trade before the outputs are read.
    FWindow->acnEditStatus->trigger();
    ASSERT_EQ(Links(IdOfRow(0)), "ht");
    FWindow->SetActiveView(cvDetailPicture);
    FWindow->TableView(cvDetailPicture)->SetColumnVisible(QStringLiteral("STATUS_NAME"), true);
    // false builds the export table and true the printout table; both must join the names as
    // "Have/ Trade".
    for (const bool printing : { false, true }) {
        const TGridExportTable table = FWindow->ActiveViewTable(printing);
        const int column = table.ColumnOf(QStringLiteral("STATUS_NAME"));
        ASSERT_GE(column, 0);
        EXPECT_EQ(table.Rows.at(0).at(column), QStringLiteral("Have/ Trade")) << printing;
    }
    // A status renamed since the window loaded is named as it is called now.
    Connection()->Execute(QStringLiteral("UPDATE STM_STATUS SET NAME = 'Spare' WHERE ID = ?"), { FTrade });
    SelectRows({ 1 });
    FWindow->FOnStatusPicker = [&](TfrmVeloraMultiSelectStatus& APicker) {
        APicker.ClickCheck(FHave); // on
        return true;
    };
    FWindow->acnEditStatus->trigger();
    const TGridExportTable table = FWindow->ActiveViewTable(false);
    EXPECT_EQ(table.Rows.at(1).at(table.ColumnOf(QStringLiteral("STATUS_NAME"))), QStringLiteral("Have/ Spare"));
}

TEST_F(CollectionStatus, AClickOnAnIconTogglesItsStatusAndTheGapsDoNothing)
{
    TGridTableView* table = FWindow->tvListDetails;
    const int column = table->ColumnIndex(QStringLiteral("STATUS_NAME"));
    ASSERT_GE(column, 0);
    // A fixed width lays the icons out predictably; row 1 is scrolled into view so its cell
    // rectangle is valid.
    table->SetColumnWidth(QStringLiteral("STATUS_NAME"), 120);
    table->scrollTo(table->model()->index(1, table->ModelColumnOf(column)));
    const QRect cell = table->visualRect(table->model()->index(1, table->ModelColumnOf(column)));
    ASSERT_TRUE(cell.isValid());
    const TStatusIconGeometry geometry = StatusIconGeometry(cvDetail, cell, 32);
    // The wish icon is index 1; the gap point lies one pixel right of icon 0 at the same height.
    const QPoint wish = StatusIconRect(geometry, 1).center();
    const QPoint gap(StatusIconRect(geometry, 0).right() + 1, wish.y());
    const qint64 record = IdOfRow(1);

    // Off in the settings: a click on an icon changes nothing.
    Settings->MainDataStatusEdit = false;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, wish);
    EXPECT_EQ(Links(record), "t");

    Settings->MainDataStatusEdit = true;
    // A click between icons changes nothing even with editing on.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, gap);
    EXPECT_EQ(Links(record), "t");
    // Each click on the wish icon toggles its link and updates the page's text, "2,3" then "3".
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, wish);
    EXPECT_EQ(Links(record), "wt");
    EXPECT_EQ(StatusIdOfRow(1), "2,3");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, wish);
    EXPECT_EQ(Links(record), "t");
    EXPECT_EQ(StatusIdOfRow(1), "3");
    EXPECT_EQ(EditedRecords(), 0);
    EXPECT_FALSE(Page()->UpdatesPending());
}

TEST_F(CollectionStatus, ACheckInTheDetailsTreeGoesToEverySelectedRecord)
{
    // The details tab is made current so its tree is used; rows 2, 0 and 3 are selected.
    FWindow->PC1->setCurrentWidget(FWindow->PC1->findChild<QWidget*>(QStringLiteral("tsKeywordsStatus")));
    SelectRows({ 2, 0, 3 });
    FWindow->SetStatusDetails();
    QTreeWidgetItem* have = nullptr;
    // Only child items are statuses; have is found by the status ID held in UserRole.
    for (QTreeWidgetItem* item :
        FWindow->dbgStatus->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (item->parent() && item->data(0, Qt::UserRole).toLongLong() == FHave)
            have = item;
    ASSERT_TRUE(have);
    // The tree shows the current record's statuses.
    EXPECT_EQ(have->checkState(0), Qt::Unchecked);
    have->setCheckState(0, Qt::Checked);
    // The write is waited for, up to 30 seconds, before the other rows are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Links(IdOfRow(3)) == "h"; }, 30000));
    // Row 0 keeps one have link, not two; unselected row 1 keeps only trade.
    EXPECT_EQ(Links(IdOfRow(0)), "hw");
    EXPECT_EQ(Links(IdOfRow(2)), "h");
    EXPECT_EQ(Links(IdOfRow(1)), "t");
    EXPECT_EQ(StatusIdOfRow(3), "1");
    EXPECT_EQ(EditedRecords(), 0);
}

// ---- The status list actions of the details tree --------------------------------------

class CollectionStatusList : public CollectionStatus
{
protected:
    // A failed ASSERT in the base SetUp only leaves that function, so HasFatalFailure stops this
    // one too.
    void SetUp() override
    {
        CollectionStatus::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        FWindow->PC1->setCurrentWidget(FWindow->PC1->findChild<QWidget*>(QStringLiteral("tsKeywordsStatus")));
        FWindow->SetStatusGrid();
        // The sample's "Custom Tags" group with its "For replace" status, and the group holding
        // the system statuses.
        FCustomTags = Id(QStringLiteral("SELECT ID FROM STM_STATUS WHERE IS_GROUP = 1 AND NAME = 'Custom Tags'"));
        FForReplace = Id(QStringLiteral("SELECT ID FROM STM_STATUS WHERE IS_GROUP = 0 AND NAME = 'For replace'"));
        FStatusGroup = Id(QStringLiteral("SELECT GROUP_ID FROM STM_STATUS WHERE ID = %1").arg(FHave));
        ASSERT_GT(FCustomTags, 0);
        ASSERT_GT(FForReplace, 0);
    }

    qint64 Id(const QString& ASql) const { return Connection()->SelectValue(ASql).toLongLong(); }
    // An invalid AGroup makes a group row with IS_GROUP 1 and NULL GROUP_ID; the new row's ID is
    // read back as the highest ID.
    qint64 AddRow(const QString& AName, const QVariant& AGroup, int APos)
    {
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_STATUS (NAME, GROUP_ID, IS_GROUP, POS) VALUES (?, ?, ?, ?)"),
            { AName, AGroup, AGroup.isValid() ? 0 : 1, APos });
        return Id(QStringLiteral("SELECT MAX(ID) FROM STM_STATUS"));
    }
    // "NAME:POS" of a level as stored (the groups when AGroup is 0), in position order.
    QStringList Stored(qint64 AGroup) const
    {
        // AGroup 0 lists the groups; ties in POS fall back to ID order.
        const TFbResult rows = AGroup
            ? Connection()->Select(
                QStringLiteral("SELECT NAME, POS FROM STM_STATUS WHERE GROUP_ID = ? ORDER BY POS, ID"), { AGroup })
            : Connection()->Select(
                QStringLiteral("SELECT NAME, POS FROM STM_STATUS WHERE IS_GROUP = 1 ORDER BY POS, ID"));
        QStringList result;
        for (const auto& row : rows.Rows)
            result << row.at(0).toString() + QLatin1Char(':') + row.at(1).toString();
        return result;
    }
    // The names of the tree's level: its groups, or the statuses of the group AGroup.
    QStringList Shown(qint64 AGroup) const
    {
        QStringList result;
        QTreeWidget* tree = FWindow->dbgStatus;
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            if (!AGroup)
                result << group->text(0);
            else if (group->data(0, Qt::UserRole).toLongLong() == AGroup)
                for (int s = 0; s < group->childCount(); ++s)
                    result << group->child(s)->text(0);
        }
        return result;
    }
    // Searches every level and makes the first item with the ID current; fails the test if none
    // has it.
    void Focus(qint64 AId)
    {
        for (QTreeWidgetItem* item :
            FWindow->dbgStatus->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (item->data(0, Qt::UserRole).toLongLong() == AId) {
                FWindow->dbgStatus->setCurrentItem(item);
                return;
            }
        ADD_FAILURE() << "no tree row " << AId;
    }
    qint64 Focused() const
    {
        QTreeWidgetItem* item = FWindow->dbgStatus->currentItem();
        // -1 when the tree has no current item.
        return item ? item->data(0, Qt::UserRole).toLongLong() : -1;
    }
    qint64 AllLinks(qint64 AStatus) const
    {
        return Connection()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE STA_ID = ?"), { AStatus })
            .toLongLong();
    }

    qint64 FCustomTags = 0, FForReplace = 0, FStatusGroup = 0;
};

TEST_F(CollectionStatusList, EachActionWritesItsChangeAtOnceWithDensePositions)
{
    EXPECT_EQ(Shown(0), (QStringList { "Status", "Custom Tags" }));
    Focus(FForReplace);
    // Queues the text the next name dialog answers with; the returned object records the caption
    // it was shown with.
    auto answer = AnswerNameDialog(QStringLiteral("Spare"));
    // Insert places the new status before the focused one and renumbers: Spare 1, For replace 2;
    // the new status takes the focus.
    FWindow->acnInsertStatus->trigger();
    EXPECT_EQ(answer->Caption, QStringLiteral("Insert Status"));
    EXPECT_EQ(Stored(FCustomTags), (QStringList { "Spare:1", "For replace:2" }));
    EXPECT_EQ(Shown(FCustomTags), (QStringList { "Spare", "For replace" }));
    const qint64 spare = Id(QStringLiteral("SELECT ID FROM STM_STATUS WHERE NAME = 'Spare'"));
    EXPECT_EQ(Focused(), spare);

    AnswerNameDialog(QStringLiteral("  Drawer"));
    // Add appends at the end of the group; the leading blanks of the name are kept as stored.
    FWindow->acnAddStatus->trigger();
    EXPECT_EQ(Stored(FCustomTags), (QStringList { "Spare:1", "For replace:2", "  Drawer:3" }));

    // With a group focused, Insert Group puts Albums before Custom Tags and Add Group puts Boxes
    // last.
    Focus(FCustomTags);
    AnswerNameDialog(QStringLiteral("Albums"));
    FWindow->acnInsertGroup->trigger();
    AnswerNameDialog(QStringLiteral("Boxes"));
    FWindow->acnAddGroup->trigger();
    EXPECT_EQ(Stored(0), (QStringList { "Status:1", "Albums:2", "Custom Tags:3", "Boxes:4" }));
    EXPECT_EQ(Shown(0), (QStringList { "Status", "Albums", "Custom Tags", "Boxes" }));

    // A cancelled dialog writes nothing.
    Focus(spare);
    // A null answer cancels the first rename; the second renames Spare to Swap in place.
    AnswerNameDialog(QString());
    FWindow->acnStatusEdit->trigger();
    AnswerNameDialog(QStringLiteral("Swap"));
    FWindow->acnStatusEdit->trigger();
    EXPECT_EQ(Stored(FCustomTags), (QStringList { "Swap:1", "For replace:2", "  Drawer:3" }));

    // Deleting closes the gap and takes the status's links; the follower takes the focus.
    Link(IdOfRow(2), spare);
    const qint64 forReplace = FForReplace;
    FWindow->acnStatusDelete->trigger();
    // The delete asks its question once, and no other message follows.
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DeleteStatusQuestion());
    // The gap closes: For replace and Drawer move up to positions 1 and 2.
    EXPECT_EQ(Stored(FCustomTags), (QStringList { "For replace:1", "  Drawer:2" }));
    EXPECT_EQ(AllLinks(spare), 0);
    EXPECT_EQ(Focused(), forReplace);
    EXPECT_TRUE(TestMessages::Shown().size() == 1);
    EXPECT_FALSE(FWindow->tabStatusList->UpdatesPending());
    EXPECT_FALSE(FWindow->tabStatusGroup->UpdatesPending());
}

TEST_F(CollectionStatusList, SystemStatusesAreGuardedAsInTheEditor)
{
    // Each case focuses a system status or its group, queues a name answer and triggers the
    // action. The guard message must be the only message, and the name dialog must not be shown.
    const struct
    {
        const char* Case;
        qint64 Focus;
        QAction* Action;
        QString Message;
    } Cases[] = {
        { "delete a system status", FHave, FWindow->acnStatusDelete, TesResourceString::CannotDeleteSystemStatuses() },
        { "rename a system status", FWish, FWindow->acnStatusEdit, TesResourceString::CannotEditSystemStatuses() },
        { "delete their group", FStatusGroup, FWindow->acnStatusDelete,
            TesResourceString::CannotDeleteSystemStatuses() },
    };
    const QStringList groups = Stored(0);
    const QStringList statuses = Stored(FStatusGroup);
    for (const auto& Case : Cases) {
        TestMessages::Reset();
        Focus(Case.Focus);
        auto answer = AnswerNameDialog(QStringLiteral("Changed"));
        Case.Action->trigger();
        QApplication::processEvents(); // lets an unused answer go by
        ASSERT_EQ(TestMessages::Shown().size(), 1) << Case.Case;
        EXPECT_EQ(TestMessages::LastText(), Case.Message) << Case.Case;
        EXPECT_FALSE(answer->Shown) << Case.Case;
    }
    // Nothing was written: groups, system statuses and row 0's links are as before.
    EXPECT_EQ(Stored(0), groups);
    EXPECT_EQ(Stored(FStatusGroup), statuses);
    EXPECT_EQ(Links(IdOfRow(0)), "hw");
}

TEST_F(CollectionStatusList, AGroupDeleteTakesItsStatusesAndLinksOrNothingWhenTheWriteFails)
{
    // Two groups at positions 3 and 4, Albums holding A and B, each status linked to one record;
    // SetStatusGrid shows them in the tree.
    const qint64 albums = AddRow(QStringLiteral("Albums"), QVariant(), 3);
    const qint64 spare = AddRow(QStringLiteral("Spare"), QVariant(), 4);
    const qint64 a = AddRow(QStringLiteral("A"), albums, 1);
    const qint64 b = AddRow(QStringLiteral("B"), albums, 2);
    Link(IdOfRow(0), a);
    Link(IdOfRow(1), b);
    FWindow->SetStatusGrid();

    // "No" to the question changes nothing.
    Focus(albums);
    // The question is answered No, so the group and its statuses stay.
    TestMessages::Queue(mrNo);
    FWindow->acnStatusDelete->trigger();
    EXPECT_EQ(Stored(albums), (QStringList { "A:1", "B:2" }));

    // A write that fails leaves both tables, the links and the tree as they were.
    Focus(albums);
    // The list write throws, so the delete must be undone entirely.
    FWindow->FOnStatusListWrite = [] { throw EError(QStringLiteral("The disk is full.")); };
    TestMessages::Reset();
    FWindow->acnStatusDelete->trigger();
    // Two messages: the delete question, then the error with the exception's text.
    ASSERT_EQ(TestMessages::Shown().size(), 2);
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().contains("The disk is full.")) << qPrintable(TestMessages::LastText());
    EXPECT_EQ(Stored(0), (QStringList { "Status:1", "Custom Tags:2", "Albums:3", "Spare:4" }));
    EXPECT_EQ(Stored(albums), (QStringList { "A:1", "B:2" }));
    EXPECT_EQ(AllLinks(a) + AllLinks(b), 2);
    EXPECT_EQ(Shown(0), (QStringList { "Status", "Custom Tags", "Albums", "Spare" }));
    EXPECT_EQ(Shown(albums), (QStringList { "A", "B" }));
    EXPECT_FALSE(FWindow->tabStatusList->UpdatesPending());

    // With the hook cleared the delete succeeds: Albums, its statuses and their links go, and
    // Spare moves up from 4 to 3.
    FWindow->FOnStatusListWrite = nullptr;
    Focus(albums);
    FWindow->acnStatusDelete->trigger();
    EXPECT_EQ(Stored(0), (QStringList { "Status:1", "Custom Tags:2", "Spare:3" }));
    EXPECT_TRUE(Stored(albums).isEmpty());
    EXPECT_EQ(AllLinks(a) + AllLinks(b), 0);
    EXPECT_EQ(Shown(0), (QStringList { "Status", "Custom Tags", "Spare" }));
    EXPECT_EQ(Id(QStringLiteral("SELECT POS FROM STM_STATUS WHERE ID = %1").arg(spare)), 3);
}

TEST_F(CollectionStatusList, DeletingTheCheckedStatusOfTheNavigationReloadsTheWholeCollection)
{
    // The full count the page must return to once the filter on the deleted status is gone.
    const int all = Page()->RecordCount();
    // A new status in Custom Tags linked to row 0 only, so checking it in the navigation tree
    // leaves one record on the page.
    const qint64 spare = AddRow(QStringLiteral("Spare"), FCustomTags, 2);
    Link(IdOfRow(0), spare);
    // The main window's path after the status editor: both trees learn the new status.
    FWindow->StatusListChanged();
    FWindow->FStatusTree->SetChecked(int(spare), true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Active() && Page()->RecordCount() == 1; }, 30000));

    // Deleting the checked status removes its links and its check, and the page reloads to the
    // whole collection.
    Focus(spare);
    FWindow->acnStatusDelete->trigger();
    EXPECT_EQ(AllLinks(spare), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Page()->Active() && Page()->RecordCount() == all; }, 30000));
    EXPECT_FALSE(FWindow->FStatusTree->IsChecked(int(spare)));
}

} // namespace
