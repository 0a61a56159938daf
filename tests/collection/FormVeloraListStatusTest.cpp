/*
 * Tests the status editor dialog by driving it on a database and then reading the tables back.
 * SetUp looks up the seed groups and statuses by name, because groups and statuses are rows of one
 * table, STM_STATUS. Each test builds its own editor with Editor() and moves its focus with
 * FocusItem. It queues the name the next name dialog returns with AnswerNameDialog, and the answer
 * to the next question with TestMessages. It then compares what the editor holds (Held) with what
 * was stored after a save or a cancel (Stored), and counts the link rows with Links.
 */
#include "collection/FormVeloraListStatus.h"

#include "StatusNameDialogAnswer.h"
#include "TestMessages.h"
#include "ViewByListTestFixture.h"
#include "collection/FormVeloraListStatusAddGroup.h"
#include "collection/FormVeloraListStatusAddStatus.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The status editor on a real database: the seed tree (group "Status" with the system
// statuses Have, Wish, Trade; group "Custom Tags" with "For replace") and the records of
// the view-by fixture, linked to Have, Wish and Trade.

namespace {

class ListStatusEditor : public ViewByListTestFixture
{
protected:
    void SetUp() override
    {
        ViewByListTestFixture::SetUp();
        // Clears the recorded messages, so that Shown() and LastText() in a test see only the
        // messages that test raised.
        TestMessages::Reset();
        // Ids are found by name in the one table that holds both groups and statuses.
        StatusGroup = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("Status"));
        CustomTags = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("Custom Tags"));
        ForReplace = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("For replace"));
    }

    // A new editor on the fixture's data module each time; the caller's unique_ptr ends it when
    // its scope ends, which lets a test open several editors one after another.
    std::unique_ptr<TfrmVeloraListStatus> Editor() { return std::make_unique<TfrmVeloraListStatus>(&FVelora.DM()); }

    // Writes straight to the database, outside any editor, so the tests call it before Editor().
    // An invalid AGroup makes a group row (IS_GROUP 1, no GROUP_ID); a valid one makes a status of
    // that group, e.g. AddRow("A", albums, 1).
    int AddRow(const QString& AName, const QVariant& AGroup, int APos)
    {
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_STATUS (NAME, GROUP_ID, IS_GROUP, POS) VALUES (?, ?, ?, ?)"),
            { AName, AGroup, AGroup.isValid() ? 0 : 1, APos });
        // The new row is taken to be the one with the highest id.
        return Value(QStringLiteral("SELECT MAX(ID) FROM STM_STATUS")).toInt();
    }

    // "NAME:POS" of a level as stored, in position order.
    QStringList Stored(const QVariant& AGroup) const
    {
        // An invalid AGroup reads the level of groups. ORDER BY POS, ID keeps the order fixed even
        // if two rows share a position, and such a duplicate would show as two entries with the
        // same number.
        const TFbResult rows = Connection()->Select(AGroup.isValid()
                ? QStringLiteral("SELECT NAME, POS FROM STM_STATUS WHERE GROUP_ID = ? ORDER BY POS, ID")
                : QStringLiteral("SELECT NAME, POS FROM STM_STATUS WHERE IS_GROUP = 1 ORDER BY POS, ID"),
            AGroup.isValid() ? QVariantList { AGroup } : QVariantList {});
        QStringList result;
        for (const auto& row : rows.Rows)
            result << row.at(0).toString() + QLatin1Char(':') + row.at(1).toString();
        return result;
    }

    // The same as the editor holds it, in its display order.
    static QStringList Held(TfrmVeloraListStatus& AEditor, const QVariant& AGroup)
    {
        // Statuses of every group sit in tabStatusList, so they are filtered by GROUP_ID; groups
        // come from tabStatusGroup. The loop moves the dataset's cursor and leaves it at Eof.
        TDataSet* data = AGroup.isValid() ? AEditor.tabStatusList : AEditor.tabStatusGroup;
        QStringList result;
        for (data->First(); !data->Eof(); data->Next()) {
            if (AGroup.isValid() && data->FieldByName(QStringLiteral("GROUP_ID"))->AsInteger() != AGroup.toInt())
                continue;
            result << data->FieldByName(QStringLiteral("NAME"))->AsString() + QLatin1Char(':')
                    + data->FieldByName(QStringLiteral("POS"))->AsString();
        }
        return result;
    }

    // AWhere is pasted into the SQL as text; the default "1 = 1" counts every link.
    int Links(const QString& AWhere = QStringLiteral("1 = 1")) const
    {
        return Value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE ") + AWhere).toInt();
    }

    // Filled in SetUp; 0 until then.
    int StatusGroup = 0, CustomTags = 0, ForReplace = 0;
};

TEST_F(ListStatusEditor, AddAndInsertPlaceRowsAndShiftOnlyTheirOwnLevel)
{
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(Wish));
    auto answer = AnswerNameDialog(QStringLiteral("Used"));
    // Wish is at position 2, so "Used" takes 2 and Wish and Trade move to 3 and 4.
    editor->acnInsertStatusExecute();
    EXPECT_EQ(answer->Caption, QStringLiteral("Insert Status"));
    EXPECT_EQ(answer->MaxLength, 150);
    // The row before the insert place is left alone.
    EXPECT_EQ(editor->tabStatusList->ChangeCount(), 3);

    // With a group focused, Insert Group puts "Albums" at 2 before Custom Tags, and Add Group
    // appends "Spare" at 4. The statuses inside the groups keep their positions.
    ASSERT_TRUE(editor->FocusItem(CustomTags));
    AnswerNameDialog(QStringLiteral("Albums"));
    editor->acnInsertGroupExecute();
    AnswerNameDialog(QStringLiteral("Spare"));
    editor->acnAddGroupExecute();
    // Add Status goes to the end of the group that is current: the new "Spare".
    AnswerNameDialog(QStringLiteral("  In the drawer"));
    editor->acnAddStatusExecute();
    // A save that succeeds returns true and accepts the dialog, and StatusesChanged reports it.
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_TRUE(editor->StatusesChanged());

    EXPECT_EQ(Stored(StatusGroup), (QStringList { "Have:1", "Used:2", "Wish:3", "Trade:4" }));
    EXPECT_EQ(Stored(CustomTags), (QStringList { "For replace:1" }));
    EXPECT_EQ(Stored({}), (QStringList { "Status:1", "Albums:2", "Custom Tags:3", "Spare:4" }));
    // Names are stored as typed, leading blanks included.
    const int spare = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("Spare"));
    EXPECT_EQ(Stored(spare), (QStringList { "  In the drawer:1" }));
    // A status added here is not a system one (SYS 0), so the system guards do not apply to it.
    EXPECT_EQ(Value(QStringLiteral("SELECT SYS FROM STM_STATUS WHERE NAME = 'Used'")).toInt(), 0);
}

TEST_F(ListStatusEditor, MovesRenumberTheLevelAndEndMovesChangeNothing)
{
    // A third group with four statuses, A:1 to D:4, in addition to the seed tree.
    const int albums = AddRow(QStringLiteral("Albums"), QVariant(), 3);
    const int a = AddRow(QStringLiteral("A"), albums, 1);
    const int b = AddRow(QStringLiteral("B"), albums, 2);
    const int c = AddRow(QStringLiteral("C"), albums, 3);
    const int d = AddRow(QStringLiteral("D"), albums, 4);
    const struct
    {
        const char* Case;
        int Focus;
        TMoveKind Kind;
        QStringList Expected;
        QVariant Level; // the group whose statuses are compared; invalid: the groups
    } Cases[] = {
        { "first status to last", a, TMoveKind::mkLast, { "B:1", "C:2", "D:3", "A:4" }, albums },
        { "last status to first", d, TMoveKind::mkFirst, { "D:1", "A:2", "B:3", "C:4" }, albums },
        { "status down", b, TMoveKind::mkDown, { "A:1", "C:2", "B:3", "D:4" }, albums },
        { "status up", c, TMoveKind::mkUp, { "A:1", "C:2", "B:3", "D:4" }, albums },
        { "a system status within its group", Have, TMoveKind::mkLast, { "Wish:1", "Trade:2", "Have:3" }, StatusGroup },
        { "group to first", albums, TMoveKind::mkFirst, { "Albums:1", "Status:2", "Custom Tags:3" }, QVariant() },
        { "group up", CustomTags, TMoveKind::mkUp, { "Custom Tags:1", "Status:2", "Albums:3" }, QVariant() },
    };
    // A fresh editor for each case, so the cases do not build on each other. Every case starts
    // from A:1..D:4 and Status:1, Custom Tags:2, Albums:3, which is why "status up" on C gives the
    // same order as "status down" on B.
    for (const auto& Case : Cases) {
        auto editor = Editor();
        ASSERT_TRUE(editor->FocusItem(Case.Focus)) << Case.Case;
        editor->MoveStatusItem(Case.Kind);
        EXPECT_EQ(Held(*editor, Case.Level), Case.Expected) << Case.Case;
        // The moved item keeps the focus, so it can be moved on.
        EXPECT_EQ(editor->dbgStatus->currentItem()->data(0, Qt::UserRole).toInt(), Case.Focus) << Case.Case;
    }

    // At the end of its level nothing moves and nothing is marked as changed.
    const struct
    {
        int Focus;
        TMoveKind Kind;
    } Ends[] = { { a, TMoveKind::mkUp }, { d, TMoveKind::mkDown }, { StatusGroup, TMoveKind::mkFirst },
        { albums, TMoveKind::mkLast } };
    for (const auto& End : Ends) {
        auto editor = Editor();
        ASSERT_TRUE(editor->FocusItem(End.Focus));
        editor->MoveStatusItem(End.Kind);
        // UpdatesPending on both datasets shows that nothing was marked.
        EXPECT_FALSE(editor->tabStatusList->UpdatesPending());
        EXPECT_FALSE(editor->tabStatusGroup->UpdatesPending());
    }

    // A group moves with its statuses, and the move is what is saved.
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(albums));
    // Only the group level is renumbered; the statuses inside Albums keep their positions when
    // saved.
    editor->MoveStatusItem(TMoveKind::mkFirst);
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(Stored({}), (QStringList { "Albums:1", "Status:2", "Custom Tags:3" }));
    EXPECT_EQ(Stored(albums), (QStringList { "A:1", "B:2", "C:3", "D:4" }));
}

TEST_F(ListStatusEditor, DeletingAStatusClosesTheGapAndRemovesItsLinksOnSave)
{
    // A, B and C follow "For replace:1" in Custom Tags; A gets two links of its own.
    const int a = AddRow(QStringLiteral("A"), CustomTags, 2);
    AddRow(QStringLiteral("B"), CustomTags, 3);
    AddRow(QStringLiteral("C"), CustomTags, 4);
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), { { R1, a }, { R2, a } });
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(a));
    // The question's answer is left to TestMessages' default here; the ids to delete are gathered
    // as text in FDeleteIDs until the save.
    editor->acnDeleteExecute();
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::DeleteStatusQuestion());
    EXPECT_EQ(editor->FDeleteIDs, QString::number(a));
    // The gap is closed in the editor at once: B and C move from 3 and 4 to 2 and 3.
    EXPECT_EQ(Held(*editor, CustomTags), (QStringList { "For replace:1", "B:2", "C:3" }));
    // The status that followed takes the focus.
    EXPECT_EQ(editor->dbgStatus->currentItem()->text(0), QStringLiteral("B"));
    // Counted after the delete but before the save, so the difference of two shows that only the
    // save removes the links.
    const int before = Links();
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(Stored(CustomTags), (QStringList { "For replace:1", "B:2", "C:3" }));
    EXPECT_EQ(Links(), before - 2);
    // Links of the fixture's own records to Have are left alone.
    EXPECT_EQ(Links(QStringLiteral("STA_ID = %1").arg(Have)), 2);
}

TEST_F(ListStatusEditor, DeletingAGroupTakesItsStatusesAndLinksOrNothingOnCancel)
{
    const int albums = AddRow(QStringLiteral("Albums"), QVariant(), 3);
    const int spare = AddRow(QStringLiteral("Spare"), QVariant(), 4);
    const int a = AddRow(QStringLiteral("A"), albums, 1);
    const int b = AddRow(QStringLiteral("B"), albums, 2);
    const int c = AddRow(QStringLiteral("C"), albums, 3);
    // The link to ForReplace sits outside the group and serves as the control.
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"),
        { { R1, a }, { R2, b }, { R3, c }, { R4, ForReplace } });
    const int links = Links();
    const QStringList groups = Stored({});

    // A "No" to the question changes nothing.
    {
        auto editor = Editor();
        ASSERT_TRUE(editor->FocusItem(albums));
        // mrNo answers the delete question.
        TestMessages::Queue(mrNo);
        editor->acnDeleteExecute();
        EXPECT_TRUE(editor->FDeleteIDs.isEmpty());
        EXPECT_FALSE(editor->tabStatusGroup->UpdatesPending());
    }
    // Cancel after the delete leaves both tables as they were.
    {
        auto editor = Editor();
        ASSERT_TRUE(editor->FocusItem(albums));
        editor->acnDeleteExecute();
        EXPECT_EQ(TestMessages::LastText(), TesResourceString::DeleteGroupQuestion());
        // A group's delete lists its statuses' ids, in order and separated by commas. The group's
        // own id is not in the list.
        EXPECT_EQ(editor->FDeleteIDs, QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c));
        // Spare has already moved up from 4 to 3 in the editor.
        EXPECT_EQ(Held(*editor, {}), (QStringList { "Status:1", "Custom Tags:2", "Spare:3" }));
        editor->btnCancelClick();
        EXPECT_EQ(editor->result(), QDialog::Rejected);
    }
    // After Cancel, the groups, the links and the three statuses are the same as before.
    EXPECT_EQ(Stored({}), groups);
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(Stored(albums).size(), 3);

    // Saved: the statuses, their links and the group go; the next group moves up.
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(albums));
    editor->acnDeleteExecute();
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(Stored({}), (QStringList { "Status:1", "Custom Tags:2", "Spare:3" }));
    EXPECT_TRUE(Stored(albums).isEmpty());
    EXPECT_EQ(Links(), links - 3);
    EXPECT_EQ(Links(QStringLiteral("STA_ID = %1").arg(ForReplace)), 1);
    // Spare's stored position is read directly: it went from 4 to 3.
    EXPECT_EQ(Value(QStringLiteral("SELECT POS FROM STM_STATUS WHERE ID = %1").arg(spare)).toInt(), 3);
}

TEST_F(ListStatusEditor, SystemStatusesAreGuardedButTheirGroupCanBeRenamed)
{
    const struct
    {
        const char* Case;
        int Focus;
        bool Delete;
        QString Message;
    } Cases[] = {
        { "delete a system status", Have, true, TesResourceString::CannotDeleteSystemStatuses() },
        { "rename a system status", Wish, false, TesResourceString::CannotEditSystemStatuses() },
        { "delete the group holding them", StatusGroup, true, TesResourceString::CannotDeleteSystemStatuses() },
    };
    for (const auto& Case : Cases) {
        TestMessages::Reset();
        auto editor = Editor();
        ASSERT_TRUE(editor->FocusItem(Case.Focus)) << Case.Case;
        // The answer is queued even for the delete cases, so "not Shown" proves the guard stops
        // before any dialog opens.
        auto answer = AnswerNameDialog(QStringLiteral("Changed"));
        Case.Delete ? editor->acnDeleteExecute() : editor->acnEditExecute();
        QApplication::processEvents(); // lets an unused answer go by
        ASSERT_EQ(TestMessages::Shown().size(), 1) << Case.Case;
        EXPECT_EQ(TestMessages::LastText(), Case.Message) << Case.Case;
        EXPECT_FALSE(answer->Shown) << Case.Case;
        EXPECT_FALSE(editor->tabStatusList->UpdatesPending()) << Case.Case;
        EXPECT_FALSE(editor->tabStatusGroup->UpdatesPending()) << Case.Case;
        EXPECT_TRUE(editor->FDeleteIDs.isEmpty()) << Case.Case;
    }

    // The system group and a status that is not a system one can both be renamed; each dialog
    // caption shows which kind it is.
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(StatusGroup));
    auto answer = AnswerNameDialog(QStringLiteral("My Status"));
    editor->acnEditExecute();
    EXPECT_EQ(answer->Caption, QStringLiteral("Edit Group"));
    ASSERT_TRUE(editor->FocusItem(ForReplace));
    answer = AnswerNameDialog(QStringLiteral("Swap"));
    editor->acnEditExecute();
    EXPECT_EQ(answer->Caption, QStringLiteral("Edit Status"));
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(Stored({}), (QStringList { "My Status:1", "Custom Tags:2" }));
    EXPECT_EQ(Stored(CustomTags), (QStringList { "Swap:1" }));
}

TEST_F(ListStatusEditor, AFailedSaveWritesNothingAndIsNotReportedAsDone)
{
    // Gone is the status that will be renamed and then removed behind the editor.
    const int gone = AddRow(QStringLiteral("Gone"), CustomTags, 2);
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(ForReplace));
    // Added after the editor opened, straight to the database, so the link is there whatever the
    // editor read.
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), { { R1, ForReplace } });
    // The session queues a delete with links, a new group and a rename, so a partial save would
    // show in any of them.
    editor->acnDeleteExecute();
    AnswerNameDialog(QStringLiteral("Albums"));
    editor->acnAddGroupExecute();
    ASSERT_TRUE(editor->FocusItem(gone));
    AnswerNameDialog(QStringLiteral("Renamed"));
    editor->acnEditExecute();
    // Someone else removes the renamed status meanwhile: its update finds no row.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_STATUS WHERE ID = ?"), { gone });
    const QStringList groups = Stored({});
    const int links = Links();

    TestMessages::Reset();
    // The update that finds no row makes the save fail. It returns false, leaves the dialog
    // rejected and does not report a change, and the one error message it shows names
    // tabStatusList.
    EXPECT_FALSE(editor->btnSaveExitClick());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(editor->StatusesChanged());
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("tabStatusList")))
        << TestMessages::LastText().toStdString();
    // None of the queued changes reached the database: there is no Albums, and For replace and its
    // link are still there.
    EXPECT_EQ(Stored({}), groups);
    EXPECT_EQ(Stored(CustomTags), (QStringList { "For replace:1" }));
    EXPECT_EQ(Links(), links);
}

TEST_F(ListStatusEditor, AStatusAddedAndDeletedInOneSessionSavesCleanly)
{
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(CustomTags));
    AnswerNameDialog(QStringLiteral("Temporary"));
    editor->acnAddStatusExecute();
    // The current record after Add Status is the new one, and it already has a positive id.
    const int added = editor->tabStatusList->FieldByName(QStringLiteral("ID"))->AsInteger();
    ASSERT_GT(added, 0);
    editor->acnDeleteExecute();
    // The delete queues the id of a row that was never saved; the save still succeeds and leaves
    // the group as it was.
    EXPECT_EQ(editor->FDeleteIDs, QString::number(added));
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(Stored(CustomTags), (QStringList { "For replace:1" }));
}

TEST_F(ListStatusEditor, NameDialogsRefuseBlankNamesAndKeepNamesWithinTheColumn)
{
    TfrmVeloraListStatusAddGroup group;
    // The limit caps the text box: 200 characters typed become 150.
    group.SetNameLimit(150);
    group.dbeName->setText(QStringLiteral("   "));
    // A name of blanks only is refused; a name cut to the limit is accepted.
    group.accept();
    EXPECT_NE(group.result(), QDialog::Accepted);
    group.dbeName->setText(QString(200, QLatin1Char('x')));
    EXPECT_EQ(group.dbeName->text().size(), 150);
    group.accept();
    EXPECT_EQ(group.result(), QDialog::Accepted);

    // Without any group a status cannot be confirmed.
    TDataSet noGroups;
    noGroups.AddFieldDef(QStringLiteral("ID"), ftInteger);
    noGroups.AddFieldDef(QStringLiteral("NAME"), ftString, 150);
    noGroups.CreateDataSet();
    TfrmVeloraListStatusAddStatus status(&noGroups);
    status.dbeName->setText(QStringLiteral("Spare"));
    status.accept();
    EXPECT_NE(status.result(), QDialog::Accepted);

    // Choosing a group makes it the caller's current group.
    auto editor = Editor();
    ASSERT_TRUE(editor->FocusItem(Have));
    // The chooser works on the editor's own group dataset. It starts at the group of the focused
    // status, and choosing another group moves that dataset's current record.
    TfrmVeloraListStatusAddStatus chooser(editor->tabStatusGroup);
    EXPECT_EQ(chooser.lcbGroup->currentText(), QStringLiteral("Status"));
    chooser.lcbGroup->setCurrentIndex(chooser.lcbGroup->findText(QStringLiteral("Custom Tags")));
    EXPECT_EQ(editor->tabStatusGroup->FieldByName(QStringLiteral("ID"))->AsInteger(), CustomTags);

    // A name longer than the column is cut in the box, so the save does not fail on it.
    AnswerNameDialog(QString(200, QLatin1Char('y')));
    editor->acnAddGroupExecute();
    ASSERT_TRUE(editor->btnSaveExitClick());
    EXPECT_EQ(
        Value(QStringLiteral("SELECT CHAR_LENGTH(NAME) FROM STM_STATUS WHERE NAME STARTING WITH 'yyy'")).toInt(), 150);
}

} // namespace
