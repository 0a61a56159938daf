/*
 * Exercises TDataSet as an in-memory table that logs changes. The tests cover its dsBrowse, dsEdit
 * and dsInsert states, each row's update status, ChangeCount, and how CommitUpdates,
 * CancelUpdates, RevertRecord and ForgetRow treat the log. They also check display-only fields,
 * value conversion, truncation by characters, error messages, navigation, bookmarks, Locate,
 * events, filters and sorted indexes. The fixture defines five fields, with NAME_YEAR
 * display-only. Add appends and posts one row, LoadThree commits three rows so they look freshly
 * loaded, and Ids lists the visible order.
 */
#include "platform/db/DataSet.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A small in-memory stamp list: the shapes every test needs, loaded in a known order.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.setObjectName(QStringLiteral("cdsStamps"));
        ds.AddFieldDef(QStringLiteral("ID"), ftInteger);
        ds.AddFieldDef(QStringLiteral("NAME"), ftString, 20);
        ds.AddFieldDef(QStringLiteral("ISSUED_YEAR"), ftInteger);
        ds.AddFieldDef(QStringLiteral("ISSUED_DATE"), ftDate);
        // Display-only values can be written in browse state and never count as a pending change.
        ds.AddFieldDef(QStringLiteral("NAME_YEAR"), ftString, 40)->SetDisplayOnly(true);
        ds.CreateDataSet();
    }

    // The null QVariant defaults leave year and date null. Each Add is one pending insert until
    // CommitUpdates.
    void Add(int AId, const QVariant& AName, const QVariant& AYear = QVariant(), const QVariant& ADate = QVariant())
    {
        ds.Append();
        ds.FieldByName("ID")->SetValue(AId);
        ds.FieldByName("NAME")->SetValue(AName);
        ds.FieldByName("ISSUED_YEAR")->SetValue(AYear);
        ds.FieldByName("ISSUED_DATE")->SetValue(ADate);
        ds.Post();
    }

    // Rows 1..3 as if loaded from the database: nothing pending.
    void LoadThree()
    {
        Add(1, "Penny Black", 1840);
        Add(2, "Two Pence Blue", 1840);
        Add(3, "Basel Dove", 1845);
        ds.CommitUpdates();
    }

    QList<int> Ids()
    {
        QList<int> result;
        // The bookmark puts the cursor back after the walk to Eof, so calling Ids never moves the
        // current record.
        const TBookmark keep = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            result << ds.FieldByName("ID")->AsInteger();
        ds.GotoBookmark(keep);
        return result;
    }

    TDataSet ds;
};

TEST_F(DataSetTest, EditingMovesThroughStatesAndLogsEachRowOnce)
{
    LoadThree();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(ds.State(), dsBrowse);

    // Two posts to the same row log it once, so ChangeCount stays 1. OldValue keeps the committed
    // name, not the value from the first post.
    ASSERT_TRUE(ds.Locate("ID", 2));
    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName("NAME")->SetAsString("Twopenny Blue");
    ds.Post();
    ds.Edit();
    ds.FieldByName("ISSUED_YEAR")->SetAsInteger(1841);
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    EXPECT_EQ(ds.FieldByName("NAME")->OldValue().toString(), "Two Pence Blue");
    EXPECT_EQ(ds.ChangeCount(), 1);

    // Counting changes: one modify, plus the insert of ID 4, plus the delete of ID 3, gives 3.
    // Deleting ID 4 removes its insert from the log rather than logging a delete, leaving 2.
    Add(4, "Black Honduras");
    EXPECT_EQ(ds.UpdateStatus(), usInserted);
    EXPECT_TRUE(ds.FieldByName("NAME")->OldValue().isNull());

    ASSERT_TRUE(ds.Locate("ID", 3));
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_FALSE(ds.Locate("ID", 3));
    EXPECT_EQ(ds.ChangeCount(), 3);

    // A row inserted and deleted again was never there: nothing to write.
    ASSERT_TRUE(ds.Locate("ID", 4));
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 2);

    // After CommitUpdates the posted values become the old values, so CancelUpdates has nothing
    // left to undo and only IDs 1 and 2 remain.
    ds.CommitUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    ASSERT_TRUE(ds.Locate("ID", 2));
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(ds.FieldByName("NAME")->OldValue().toString(), "Twopenny Blue");
    ds.CancelUpdates();
    EXPECT_EQ(Ids(), (QList<int> { 1, 2 }));
}

// Post compares the buffer with the old values, so writing back the same name logs nothing.
TEST_F(DataSetTest, EditThatChangesNothingLeavesTheRowUnmodified)
{
    LoadThree();
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Penny Black");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_FALSE(ds.UpdatesPending());
}

TEST_F(DataSetTest, CancelRevertsThePendingEditOnly)
{
    LoadThree();
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Changed");
    ds.Post();
    ds.Next();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Not kept");
    // Cancel throws away only the unposted edit to row 2. The posted change to row 1 stays
    // pending.
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Two Pence Blue");
    EXPECT_EQ(ds.ChangeCount(), 1);

    // Cancelling an insert removes the new row and stays nearby.
    ds.Append();
    // The appended row counts in RecordCount before it is posted. Cancel removes it without
    // touching the change log.
    ds.FieldByName("ID")->SetAsInteger(9);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetTest, CancelUpdatesRevertsEveryKindOfChange)
{
    LoadThree();
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Changed");
    ds.Post();
    Add(4, "New");
    ASSERT_TRUE(ds.Locate("ID", 3));
    ds.Delete();
    ASSERT_TRUE(ds.Locate("ID", 2));
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Unposted");

    // CancelUpdates also closes the open edit and undoes the modify, the insert and the delete,
    // restoring rows 1 to 3 as committed.
    ds.CancelUpdates();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(Ids(), (QList<int> { 1, 2, 3 }));
    ASSERT_TRUE(ds.Locate("ID", 1));
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Penny Black");
    ASSERT_TRUE(ds.Locate("ID", 2));
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Two Pence Blue");
}

TEST_F(DataSetTest, RevertRecordTouchesTheCurrentRowOnly)
{
    LoadThree();
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("First changed");
    ds.Post();
    ds.Next();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Second changed");
    ds.Post();

    // Only row 2 goes back, which drops ChangeCount from 2 to 1. Row 1 keeps its change.
    ds.RevertRecord();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Two Pence Blue");
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "First changed");

    // Reverting an inserted row removes it.
    Add(4, "New");
    // Reverting an insert removes the row, and the log keeps just the row 1 edit.
    ds.RevertRecord();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

// A row taken off leaves no pending change behind; rows with changes, and the row being
// edited, stay; the current record stays current wherever the row taken off was.
TEST_F(DataSetTest, ForgetRowTakesOffOnlyRowsWithoutChanges)
{
    // ForgetRow takes a zero-based row. Row 3 is the unwritten insert of ID 4, so it is refused.
    // Removing row 0 (ID 1) keeps ID 2 current and leaves only that insert logged.
    LoadThree();
    Add(4, "Added");
    EXPECT_FALSE(ds.ForgetRow(3)); // inserted, not yet written
    ds.SetRecNo(2);
    EXPECT_TRUE(ds.ForgetRow(0));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(Ids(), QList<int>({ 2, 3, 4 }));
    EXPECT_EQ(ds.ChangeCount(), 1);

    // A row in edit is refused, and so is one with a posted change. From Last (ID 4), dropping row
    // 1 removes ID 3 while ID 4 stays current. Only two rows remain, so row 2 is out of range and
    // throws.
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Being edited");
    EXPECT_FALSE(ds.ForgetRow(0));
    ds.Post();
    EXPECT_FALSE(ds.ForgetRow(0)); // modified
    ds.Last();
    EXPECT_TRUE(ds.ForgetRow(1));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(Ids(), QList<int>({ 2, 4 }));
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_THROW(ds.ForgetRow(2), EDataSetError);
}

TEST_F(DataSetTest, DisplayOnlyFieldsNeverBecomePendingChanges)
{
    LoadThree();
    ds.First();
    TField* nameYear = ds.FieldByName("NAME_YEAR");
    // A display-only field carries no provider flags.
    EXPECT_EQ(nameYear->ProviderFlags(), 0u);

    // Written in browse state, without Edit.
    nameYear->SetAsString("Penny Black  (1840)");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(nameYear->AsString(), "Penny Black  (1840)");

    // Written inside an edit that changes nothing else.
    ds.Edit();
    // When the edit changes nothing else, the post leaves the row unmodified. The display-only
    // value is taken into the old values, which is why OldValue reads "Other".
    nameYear->SetAsString("Other");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(nameYear->OldValue().toString(), "Other");

    // Together with a real change, the computed value goes back with the row.
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Red Penny");
    nameYear->SetAsString("Red Penny  (1840)");
    ds.Post();
    ds.CancelUpdates();
    EXPECT_EQ(nameYear->AsString(), "Other");
}

TEST_F(DataSetTest, AssignedValuesAreConvertedAndCutOnlyWhenAsked)
{
    LoadThree();
    ds.First();
    ds.Edit();
    TField* name = ds.FieldByName("NAME");
    // Without SetTruncateToSize a 25-character text is kept whole despite the size of 20. With it,
    // the text is cut to 20.
    name->SetAsString(QString(25, QLatin1Char('x')));
    EXPECT_EQ(name->AsString().size(), 25);
    name->SetTruncateToSize(true);
    name->SetAsString(QString(25, QLatin1Char('x')));
    EXPECT_EQ(name->AsString(), QString(20, QLatin1Char('x')));

    // Text given to an integer field is converted to Int, empty text becomes null, and non-numeric
    // text throws. A date-time given to a date field keeps only the date.
    ds.FieldByName("ISSUED_YEAR")->SetAsString("1850");
    EXPECT_EQ(ds.FieldByName("ISSUED_YEAR")->AsVariant().typeId(), QMetaType::Int);
    ds.FieldByName("ISSUED_YEAR")->SetAsString("");
    EXPECT_TRUE(ds.FieldByName("ISSUED_YEAR")->IsNull());
    EXPECT_THROW(ds.FieldByName("ISSUED_YEAR")->SetAsString("eighteen"), EDataSetError);
    ds.FieldByName("ISSUED_DATE")->SetValue(QDateTime(QDate(1840, 5, 6), QTime(12, 0)));
    EXPECT_EQ(ds.FieldByName("ISSUED_DATE")->AsVariant(), QVariant(QDate(1840, 5, 6)));
    ds.Post();
}

// A column's size counts characters, as the database counts them: a character outside
// the basic plane (two UTF-16 units) is one, and a cut never splits it in half.
TEST_F(DataSetTest, TextIsCutByCharactersNeverInsideOne)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct TCase
    {
        const char* What;
        QString Text;
        QString Kept;
    };
    // The cut counts characters, not UTF-16 units. For example, 19 letters plus two emoji is 21
    // characters, so one emoji goes. A cut at 20 units would split the second emoji.
    const TCase cases[] = {
        { "plain letters", QString(25, QLatin1Char('x')), QString(20, QLatin1Char('x')) },
        { "twenty emoji fit", emoji.repeated(20), emoji.repeated(20) },
        { "twenty-one emoji", emoji.repeated(21), emoji.repeated(20) },
        { "a letter and twenty emoji", QLatin1Char('a') + emoji.repeated(20), QLatin1Char('a') + emoji.repeated(19) },
        { "nineteen letters and two emoji", QString(19, QLatin1Char('y')) + emoji + emoji,
            QString(19, QLatin1Char('y')) + emoji },
    };
    LoadThree();
    ds.First();
    ds.Edit();
    TField* name = ds.FieldByName("NAME");
    name->SetTruncateToSize(true);
    for (const TCase& c : cases) {
        name->SetAsString(c.Text);
        EXPECT_EQ(name->AsString(), c.Kept) << c.What;
        // A trailing high surrogate would mean a character was split in half.
        EXPECT_FALSE(name->AsString().back().isHighSurrogate()) << c.What;
    }
    ds.Cancel();
}

TEST_F(DataSetTest, MisuseRaisesClearErrors)
{
    LoadThree();
    ds.First();
    // Writing a normal field without Edit throws. An unknown field name throws with both the
    // dataset's object name and the field name in the message.
    EXPECT_THROW(ds.FieldByName("NAME")->SetAsString("no edit"), EDataSetError);
    EXPECT_THROW(ds.FieldByName("NO_SUCH_FIELD"), EDataSetError);
    try {
        ds.FieldByName("NO_SUCH_FIELD");
    } catch (const EDataSetError& e) {
        EXPECT_TRUE(e.Message().contains("cdsStamps"));
        EXPECT_TRUE(e.Message().contains("NO_SUCH_FIELD"));
    }
    ds.FieldByName("NAME")->SetRequired(true);
    // A required field that is left null makes Post throw, and the row stays in dsInsert.
    ds.Append();
    EXPECT_THROW(ds.Post(), EDataSetError);
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();

    // A dataset with no fields and no CreateDataSet can neither open nor append.
    TDataSet closed;
    EXPECT_THROW(closed.Open(), EDataSetError);
    EXPECT_THROW(closed.Append(), EDataSetError);
}

TEST_F(DataSetTest, NavigationBookmarksAndLocate)
{
    LoadThree();
    ds.First();
    // RecNo is one-based. Next past the last row sets Eof but keeps ID 3 as the current record.
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);

    // With loCaseInsensitive and loPartialKey, "two pence" matches. Without options the case
    // differs, so the match fails and the cursor stays put.
    ASSERT_TRUE(ds.Locate("NAME", "two pence", loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
    const TBookmark two = ds.GetBookmark();
    EXPECT_FALSE(ds.Locate("NAME", "two pence blue"));
    EXPECT_EQ(ds.RecNo(), 2); // a failed Locate stays
    // Several fields are named with semicolons, and their values are given in the same order.
    ASSERT_TRUE(ds.Locate("ISSUED_YEAR;NAME", { 1845, "Basel Dove" }));
    EXPECT_TRUE(ds.GotoBookmark(two));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);

    // Deleting the bookmarked row makes the bookmark invalid, so GotoBookmark returns false.
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(two));
    EXPECT_FALSE(ds.GotoBookmark(two));

    // Moving away from an edit posts it.
    ds.First();
    // Next posts the open edit before moving.
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Posted by Next");
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Posted by Next");
}

TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRowAndPostsAPendingEditFirst)
{
    LoadThree();
    ASSERT_TRUE(ds.Locate("ID", 2));
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("Edited");
    // Insert first posts the pending edit to ID 2. It then opens a new row at that position,
    // pushing ID 2 down to give the order 1, 9, 2, 3.
    ds.Insert();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.RecNo(), 2);
    ds.FieldByName("ID")->SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(Ids(), (QList<int> { 1, 9, 2, 3 }));
    ASSERT_TRUE(ds.Locate("ID", 2));
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Edited");
    EXPECT_EQ(ds.UpdateStatus(), usModified);
}

TEST_F(DataSetTest, EventsFireAndCanBeDetachedAndReattached)
{
    QStringList log;
    // OnNewRecord can fill defaults. AfterScroll fires for the new row before BeforePost and
    // AfterPost.
    ds.OnNewRecord = [&](TDataSet& d) {
        log << "new";
        d.FieldByName("ISSUED_YEAR")->SetAsInteger(2000);
    };
    ds.BeforePost = [&](TDataSet&) { log << "beforePost"; };
    ds.AfterPost = [&](TDataSet&) { log << "afterPost"; };
    ds.AfterScroll = [&](TDataSet&) { log << "scroll"; };
    ds.BeforeDelete = [&](TDataSet&) { log << "beforeDelete"; };

    ds.Append();
    EXPECT_EQ(ds.FieldByName("ISSUED_YEAR")->AsInteger(), 2000);
    ds.FieldByName("ID")->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(log, (QStringList { "new", "scroll", "beforePost", "afterPost" }));

    log.clear();
    // std::exchange detaches the handler and keeps it so it can be attached again later.
    const TDataSet::TNotifyEvent saved = std::exchange(ds.AfterPost, nullptr);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("x");
    ds.Post();
    EXPECT_EQ(log, (QStringList { "beforePost" }));

    log.clear();
    ds.AfterPost = saved;
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("y");
    ds.Post();
    EXPECT_EQ(log, (QStringList { "beforePost", "afterPost" }));

    // A handler that raises stops the post; the edit stays open.
    ds.BeforePost = [](TDataSet&) { throw EDataSetError("refused"); };
    // A BeforePost handler that throws aborts the post and leaves the edit open, and Cancel
    // restores "y".
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("z");
    EXPECT_THROW(ds.Post(), EDataSetError);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "y");
}

TEST_F(DataSetTest, OpenAndCloseEventsAndAClosedTableKeepsItsRows)
{
    LoadThree();
    QStringList log;
    // AfterOpen sees three rows, so closing keeps the data. Without dropping the index in
    // BeforeClose, the order would stay by name: 3, 1, 2.
    ds.AfterClose = [&](TDataSet&) { log << "afterClose"; };
    ds.AfterOpen = [&](TDataSet& d) { log << QStringLiteral("afterOpen %1").arg(d.RecordCount()); };
    ds.AddIndex("Index1", "NAME");
    ds.SetIndexName("Index1");
    // Dropping the sort index while closing brings the insertion order back.
    ds.BeforeClose = [&](TDataSet& d) {
        log << "beforeClose";
        d.DeleteIndex("Index1");
    };
    ds.Close();
    EXPECT_FALSE(ds.Active());
    ds.Open();
    EXPECT_EQ(log, (QStringList { "beforeClose", "afterClose", "afterOpen 3" }));
    EXPECT_EQ(Ids(), (QList<int> { 1, 2, 3 }));
}

TEST_F(DataSetTest, FilterHidesRowsAndFollowsPosts)
{
    LoadThree();
    // Hidden rows are skipped by navigation and by Locate. A row posted so that it no longer
    // matches drops out of view, and turning the filter off shows all rows again.
    ds.SetFilter([](TDataSet& d) { return d.FieldByName("ISSUED_YEAR")->AsInteger() == 1840; });
    ds.SetFiltered(true);
    EXPECT_EQ(Ids(), (QList<int> { 1, 2 }));
    EXPECT_FALSE(ds.Locate("ID", 3));

    // A posted row that no longer matches leaves the view.
    ds.First();
    ds.Edit();
    ds.FieldByName("ISSUED_YEAR")->SetAsInteger(1850);
    ds.Post();
    EXPECT_EQ(Ids(), (QList<int> { 2 }));

    ds.SetFiltered(false);
    EXPECT_EQ(Ids(), (QList<int> { 1, 2, 3 }));
}

// Fields and DescFields are semicolon-separated lists. A field named in DescFields sorts
// descending.
struct TIndexCase
{
    const char* Title;
    const char* Fields;
    const char* DescFields;
    QList<int> Expected;
};

// gtest prints the case title when it shows a parameter.
void PrintTo(const TIndexCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Title;
}

class DataSetIndexTest : public DataSetTest, public ::testing::WithParamInterface<TIndexCase>
{
};

// Load order: ids 1..8. Names mix case and accents; "Bee" and "bee" are equal
// without case and must keep their load order; a null name and year come first.
TEST_P(DataSetIndexTest, OrdersRowsByValueWithStableTies)
{
    // Here is how the NAME case works out. The null name (6) comes first. Ähre sorts by its base
    // letter as "ahre", which puts it ahead of ant and apple, so 3, 8, 5. Bee (2) and bee (4) tie
    // and keep their load order, followed by cherry (1) and Zebra (7).
    Add(1, "cherry", 10, QDate(2001, 1, 1));
    Add(2, "Bee", 9, QDate(1999, 12, 31));
    Add(3, "Ähre", 100, QDate(2001, 1, 2));
    Add(4, "bee", QVariant(), QDate(1998, 1, 1));
    Add(5, "apple", 9, QVariant());
    Add(6, QVariant(), 11, QDate(2000, 6, 1));
    Add(7, "Zebra", -5, QDate(2010, 1, 1));
    Add(8, "ant", 10, QDate(1990, 1, 1));
    ds.AddIndex("SortFields", GetParam().Fields, GetParam().DescFields);
    ds.SetIndexName("SortFields");
    EXPECT_EQ(Ids(), GetParam().Expected) << GetParam().Title;
}

// For ISSUED_YEAR descending, then NAME: the null year (4) comes first even when descending. Then
// come 100 (3) and 11 (6). Year 10 gives ant (8) then cherry (1), year 9 gives apple (5) then Bee
// (2), and -5 (7) comes last.
INSTANTIATE_TEST_SUITE_P(Cases, DataSetIndexTest,
    ::testing::Values(TIndexCase { "text without case, accents by their base letter, null first", "NAME", "",
                          { 6, 3, 8, 5, 2, 4, 1, 7 } },
        TIndexCase { "text descending keeps null first and ties stable", "NAME", "NAME", { 6, 7, 1, 2, 4, 5, 8, 3 } },
        TIndexCase { "numbers by value", "ISSUED_YEAR", "", { 4, 7, 2, 5, 1, 8, 6, 3 } },
        TIndexCase { "dates by value", "ISSUED_DATE", "", { 5, 8, 4, 2, 6, 1, 3, 7 } },
        TIndexCase {
            "two fields, the first descending", "ISSUED_YEAR;NAME", "ISSUED_YEAR", { 4, 3, 6, 8, 1, 5, 2, 7 } },
        TIndexCase { "empty field list keeps the load order", "", "", { 1, 2, 3, 4, 5, 6, 7, 8 } }),
    [](const ::testing::TestParamInfo<TIndexCase>& AInfo) {
        // Runs of characters other than letters and digits become one underscore, so each title is
        // a valid test name.
        QString name = QString::fromUtf8(AInfo.param.Title);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(DataSetTest, SwitchingTheIndexKeepsTheCurrentRowAndPostRepositions)
{
    Add(1, "c");
    Add(2, "a");
    Add(3, "b");
    ds.AddIndex("ByName", "NAME");
    ASSERT_TRUE(ds.Locate("ID", 3));
    // Switching the index keeps ID 3 current, and under the name order a, b, c it sits at RecNo 2.
    ds.SetIndexName("ByName");
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(ds.RecNo(), 2);

    // A post moves the row to its sorted place and keeps it current: "z" goes last, at RecNo 3.
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString("z");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(Ids(), (QList<int> { 2, 1, 3 }));

    ds.SetIndexName(QString());
    EXPECT_EQ(Ids(), (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);

    // An index on an unknown field is accepted by AddIndex. It fails only when made active, and
    // then leaves no index selected.
    ds.AddIndex("Bad", "NO_SUCH_FIELD");
    EXPECT_THROW(ds.SetIndexName("Bad"), EDataSetError);
    EXPECT_EQ(ds.IndexName(), QString());
}

TEST_F(DataSetTest, RowsPostedUnderAnIndexLandWhereAFullSortPutsThem)
{
    // Years from (i * 37) % 11 fall between 0 and 10. ID 30 has year 10, and setting it to -1
    // moves it to RecNo 1. Rebuilding the index afterwards must give the same order that the
    // per-post placement produced.
    ds.AddIndex("ByYear", "ISSUED_YEAR;NAME", "NAME");
    ds.SetIndexName("ByYear");
    for (int i = 1; i <= 60; ++i)
        Add(i, QStringLiteral("n%1").arg(i % 7), (i * 37) % 11);
    ASSERT_TRUE(ds.Locate("ID", 30));
    ds.Edit();
    ds.FieldByName("ISSUED_YEAR")->SetAsInteger(-1);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 1);
    const QList<int> incremental = Ids();

    ds.SetIndexName(QString());
    ds.SetIndexName("ByYear");
    EXPECT_EQ(Ids(), incremental);
}

TEST_F(DataSetTest, RowStateNamesAndReconcileLine)
{
    // UpdateKindName gives each status's "rs" name. ReconcileLine joins the dataset name, that
    // name and the message, with a line break before "Error Message".
    EXPECT_EQ(UpdateKindName(usInserted), "rsInserted");
    EXPECT_EQ(UpdateKindName(usDeleted), "rsDeleted");
    EXPECT_EQ(UpdateKindName(usModified), "rsModified");
    EXPECT_EQ(ReconcileLine("tabCollectionList", usModified, "lock conflict"),
        "DataSet: tabCollectionList, UpdateKind: rsModified, \nError Message: lock conflict");
}

} // namespace
