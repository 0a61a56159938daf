/*
 * Checks how MoveFieldPosition reorders the rows of a field list built by CreateFieldList. Each
 * case fills a fresh TDataSet with captions A to D at given Position values, makes one row
 * current, moves it, then reads every row back through Shown. The checks hold that a real move
 * renumbers Position densely from 1, and that a move with nothing to do leaves even gapped
 * positions alone. They also hold that the current row, the browse state and a pending edit
 * survive the move. A spy on EndResetRows counts one view reset per real move.
 */
#include "framework/TesFieldList.h"

#include "platform/db/DataSet.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A field list of the given captions at the given positions, current on ACurrent.
void Fill(TDataSet& AList, const QStringList& ANames, const QList<int>& APositions, const QString& ACurrent)
{
    // CreateFieldList supplies every field used here, including Selected, which the second test
    // edits; ParameterFieldName holds the caption upper-cased.
    CreateFieldList(AList);
    for (int i = 0; i < ANames.size(); ++i) {
        AList.Append();
        AList.FieldByName(QStringLiteral("ParameterName"))->SetAsString(ANames[i]);
        AList.FieldByName(QStringLiteral("ParameterFieldName"))->SetAsString(ANames[i].toUpper());
        AList.FieldByName(QStringLiteral("Position"))->SetAsInteger(APositions[i]);
        AList.Post();
    }
    // ASSERT_TRUE in a void helper returns from Fill only; the calling test then goes on with
    // whatever row is current.
    ASSERT_TRUE(AList.Locate(QStringLiteral("ParameterName"), ACurrent));
}

// "Name:Position" of every row in the order the list shows them.
QStringList Shown(TDataSet& AList)
{
    QStringList rows;
    // The bookmark brings the cursor back to the row that was current before the walk, so the test
    // can still check which row is current after reading all rows.
    const TBookmark keep = AList.GetBookmark();
    for (AList.First(); !AList.Eof(); AList.Next())
        rows << QStringLiteral("%1:%2").arg(AList.FieldByName(QStringLiteral("ParameterName"))->AsString(),
            AList.FieldByName(QStringLiteral("Position"))->AsString());
    AList.GotoBookmark(keep);
    return rows;
}

TEST(MoveFieldPosition, MovesOneRowAndKeepsTheCurrentOne)
{
    const QStringList abcd = { "A", "B", "C", "D" };
    const QList<int> dense = { 1, 2, 3, 4 };
    // Unselected rows of the pickers start 666 places down.
    const QList<int> gaps = { 1, 2, 667, 668 };
    struct TCase
    {
        const char* What;
        QList<int> Positions;
        const char* Current;
        int Mode;
        int From;
        int To;
        QStringList Expected;
    };
    // From and To of fmDrag are Position values, not row numbers. In "drag up", From 4 names D and
    // To 1 puts it first while A to C shift down one. A From or To that matches no position, here
    // 9 or 0, leaves the list as it was. With gaps, From 668 picks D and the result comes out
    // renumbered 1 to 4.
    const TCase cases[] = {
        { "up", dense, "C", fmUp, 0, 0, { "A:1", "C:2", "B:3", "D:4" } },
        { "down", dense, "B", fmDown, 0, 0, { "A:1", "C:2", "B:3", "D:4" } },
        { "first", dense, "C", fmFirst, 0, 0, { "C:1", "A:2", "B:3", "D:4" } },
        { "last", dense, "B", fmLast, 0, 0, { "A:1", "C:2", "D:3", "B:4" } },
        { "first row up", dense, "A", fmUp, 0, 0, { "A:1", "B:2", "C:3", "D:4" } },
        { "first row to first", dense, "A", fmFirst, 0, 0, { "A:1", "B:2", "C:3", "D:4" } },
        { "last row down", dense, "D", fmDown, 0, 0, { "A:1", "B:2", "C:3", "D:4" } },
        { "drag up", dense, "B", fmDrag, 4, 1, { "D:1", "A:2", "B:3", "C:4" } },
        { "drag down", dense, "B", fmDrag, 1, 3, { "B:1", "C:2", "A:3", "D:4" } },
        { "drag onto itself", dense, "B", fmDrag, 2, 2, { "A:1", "B:2", "C:3", "D:4" } },
        { "drag from nowhere", dense, "B", fmDrag, 9, 1, { "A:1", "B:2", "C:3", "D:4" } },
        { "drag to nowhere", dense, "B", fmDrag, 1, 0, { "A:1", "B:2", "C:3", "D:4" } },
        { "unknown mode", dense, "C", 5, 3, 1, { "A:1", "B:2", "C:3", "D:4" } },
        { "up across a gap", gaps, "C", fmUp, 0, 0, { "A:1", "C:2", "B:3", "D:4" } },
        { "last across a gap", gaps, "A", fmLast, 0, 0, { "B:1", "C:2", "D:3", "A:4" } },
        { "drag by positions with gaps", gaps, "A", fmDrag, 668, 2, { "A:1", "D:2", "B:3", "C:4" } },
        { "no move keeps the gaps", gaps, "D", fmDown, 0, 0, { "A:1", "B:2", "C:667", "D:668" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TDataSet list;
        Fill(list, abcd, c.Positions, QString::fromLatin1(c.Current));
        MoveFieldPosition(list, c.Mode, c.From, c.To);
        EXPECT_EQ(Shown(list), c.Expected);
        EXPECT_EQ(list.FieldByName(QStringLiteral("ParameterName"))->AsString(), QString::fromLatin1(c.Current));
        // dsBrowse shows that the move leaves no insert or edit open.
        EXPECT_EQ(list.State(), dsBrowse);
    }
}

// The buttons of a picker press one after the other on the same row; the views see one
// reset per move, and a pending edit of the row (a check box) is kept.
TEST(MoveFieldPosition, RepeatedMovesFollowTheRow)
{
    TDataSet list;
    Fill(list, { "A", "B", "C" }, { 1, 2, 3 }, "C");
    // The spy counts EndResetRows, so each real move must close exactly one reset and the third
    // move on the top row must emit none.
    QSignalSpy resets(&list, &TDataSet::EndResetRows);
    // The edit is left open on purpose: the moves must carry the unposted Selected value along
    // instead of dropping it.
    list.Edit();
    list.FieldByName(QStringLiteral("Selected"))->SetAsBoolean(true);
    MoveFieldPosition(list, fmUp);
    MoveFieldPosition(list, fmUp);
    MoveFieldPosition(list, fmUp); // already on top: no move, no reset
    EXPECT_EQ(Shown(list), (QStringList { "C:1", "A:2", "B:3" }));
    EXPECT_TRUE(list.FieldByName(QStringLiteral("Selected"))->AsBoolean());
    EXPECT_EQ(resets.count(), 2);

    TDataSet empty;
    CreateFieldList(empty);
    // An empty list has no current row, and the call must return without moving anything or
    // raising.
    MoveFieldPosition(empty, fmDown); // nothing to move, nothing raised
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
