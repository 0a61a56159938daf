/*
 * Tests the pure rules behind a list editor, with no database or window involved. Moves are
 * checked as a whole level of four rows, so each case shows where every row ends up. Also checked:
 * how positions shift on insert and delete, the next position for an append, the comma list of
 * deleted ids and the link DELETE built from it, and whole-name matching that ignores letter case.
 */
#include "collection/ListEditorRules.h"

#include <gtest/gtest.h>

namespace {

// The positions of a level of four rows after moving the row at AOld by AKind.
QVector<int> AfterMove(int AOld, TMoveKind AKind)
{
    // The target is worked out once from the old position and kind, then every position is mapped
    // through it. For example, moving 1 to last gives target 4, so rows 2, 3 and 4 close up to 1,
    // 2 and 3, and the moved row becomes 4.
    const QVector<int> positions { 1, 2, 3, 4 };
    const int target = MoveTargetPosition(positions, AOld, AKind);
    QVector<int> result;
    for (int pos : positions)
        result << PositionAfterMove(pos, AOld, target);
    return result;
}

TEST(ListEditorRules, MovesKeepPositionsDenseAndTheOthersInTheirOrder)
{
    const struct
    {
        const char* Case;
        int Old;
        TMoveKind Kind;
        QVector<int> Expected; // new positions of the rows that were at 1, 2, 3, 4
    } Cases[] = {
        { "first to last", 1, TMoveKind::mkLast, { 4, 1, 2, 3 } },
        { "last to first", 4, TMoveKind::mkFirst, { 2, 3, 4, 1 } },
        { "second up", 2, TMoveKind::mkUp, { 2, 1, 3, 4 } },
        { "second down", 2, TMoveKind::mkDown, { 1, 3, 2, 4 } },
        { "third to first", 3, TMoveKind::mkFirst, { 2, 3, 1, 4 } },
        { "up at the top", 1, TMoveKind::mkUp, { 1, 2, 3, 4 } },
        { "first at the top", 1, TMoveKind::mkFirst, { 1, 2, 3, 4 } },
        { "down at the bottom", 4, TMoveKind::mkDown, { 1, 2, 3, 4 } },
        { "last at the bottom", 4, TMoveKind::mkLast, { 1, 2, 3, 4 } },
    };
    // Moves that are already at the edge, such as up at the top or down at the bottom, must return
    // the level unchanged rather than wrap around or go out of range.
    for (const auto& Case : Cases)
        EXPECT_EQ(AfterMove(Case.Old, Case.Kind), Case.Expected) << Case.Case;
}

TEST(ListEditorRules, MoveTargetsOfAnUnknownPositionOrAnEmptyLevelStayPut)
{
    // An empty level has no target, so the old position is returned as it is; a position the level
    // does not contain (7 in {1, 2}) is returned unchanged too.
    EXPECT_EQ(MoveTargetPosition({}, 3, TMoveKind::mkLast), 3);
    EXPECT_EQ(MoveTargetPosition({ 1, 2 }, 7, TMoveKind::mkFirst), 7);
    // Positions given out of order still move by their order.
    EXPECT_EQ(MoveTargetPosition({ 3, 1, 2 }, 2, TMoveKind::mkDown), 3);
}

TEST(ListEditorRules, InsertShiftsFollowersAndDeleteClosesTheGap)
{
    const struct
    {
        const char* Case;
        int Pos;
        int At;
        int Inserted;
        int Deleted;
    } Cases[] = {
        { "before", 1, 2, 1, 1 },
        { "at", 2, 2, 3, 2 },
        { "after", 3, 2, 4, 2 },
    };
    // With the gap at 2, an insert leaves 1 alone and pushes 2 to 3 and 3 to 4. A delete leaves 1
    // and 2 and pulls 3 back to 2.
    for (const auto& Case : Cases) {
        EXPECT_EQ(PositionAfterInsert(Case.Pos, Case.At), Case.Inserted) << Case.Case;
        EXPECT_EQ(PositionAfterDelete(Case.Pos, Case.At), Case.Deleted) << Case.Case;
    }
    // The append position is one past the largest position, whatever the order: {2, 5, 1} gives 6,
    // and an empty level gives 1.
    EXPECT_EQ(AppendPosition({}), 1);
    EXPECT_EQ(AppendPosition({ 2, 5, 1 }), 6);
}

TEST(ListEditorRules, DeletedIdsAndTheirLinkStatement)
{
    QString ids;
    ids = AppendDeletedId(ids, 7);
    ids = AppendDeletedId(ids, 8);
    ids = AppendDeletedId(ids, 19);
    EXPECT_EQ(ids, QStringLiteral("7,8,19"));
    // A text of spaces only counts as not empty, so no comma is added and the blanks stay in front
    // of the id.
    EXPECT_EQ(AppendDeletedId(QStringLiteral("  "), 3), QStringLiteral("  3"));
    // The comma list goes into the IN clause word for word, so it must hold only ids.
    EXPECT_EQ(DeleteStatusLinksSql(ids), QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID IN (7,8,19)"));
}

TEST(ListEditorRules, NamesMatchRegardlessOfLetterCase)
{
    const QVector<TListEntry> entries { { 1, QStringLiteral("Germany") }, { 2, QStringLiteral("France") },
        { 3, QStringLiteral("Österreich") } };
    const struct
    {
        const char* Case;
        const char* Name;
        qint64 Self;
        TNameMatch Expected;
    } Cases[] = {
        { "new name", "Spain", -1, TNameMatch::nmNone },
        { "same name in other case", "GERMANY", -1, TNameMatch::nmOther },
        { "non-latin letters in other case", "ÖSTERREICH", -1, TNameMatch::nmOther },
        { "rename to own name in other case", "germany", 1, TNameMatch::nmSelf },
        { "rename to another entry's name", "france", 1, TNameMatch::nmOther },
        { "only a part of a name", "Germ", -1, TNameMatch::nmNone },
    };
    // Self is the id of the entry being renamed (-1 for a new entry), so a match on the entry's
    // own name gives nmSelf and a match on any other entry gives nmOther. Only whole names match,
    // and case is ignored for non-Latin letters too.
    for (const auto& Case : Cases)
        EXPECT_EQ(FindListName(entries, QString::fromUtf8(Case.Name), Case.Self), Case.Expected) << Case.Case;
    // A limit of 0 stands for the default length of 150; any other limit is returned as given.
    EXPECT_EQ(NameLengthLimit(0), 150);
    EXPECT_EQ(NameLengthLimit(60), 60);
}

} // namespace
