/*
 * Checks the status-icon helpers and the status-link writer against worked cases. The pure
 * functions come first: the geometry of the three status icons in each view and which icon a point
 * hits, the comma-separated status index text as statuses are added and removed, and the click
 * cycle of a status check. The StatusLinks fixture then opens a copy of the sample database and
 * gives five records a known set of links. It also stamps every record's last-edit date, so each
 * test can compare links as "record:status" pairs and show that writing links leaves that stamp
 * alone.
 */
#include "collection/CollectionStatusAssign.h"

#include "TestDatabase.h"
#include "collection/CollectionViewColumns.h"
#include "data/DataModuleVelora.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace {

TEST(StatusIcons, ClickChoosesTheIconUnderThePointAndNothingInTheGaps)
{
    // A cell at (100, 50); icons of 32 pixels one pixel apart.
    const QRect detail(100, 50, 120, 34);
    const QRect tall(100, 50, 60, 120); // stacked icons fit at their full size
    const QRect flat(100, 50, 60, 60); // stacked icons shrink to (60 - 3) / 3 = 19
    const QRect card(100, 50, 200, 34); // the row of 99 pixels centred: starts at 150
    // Expected is the status index under the point, empty for none. Hand tells whether the point
    // lies in the icon area at all, so a gap between icons gives an empty index but still true. In
    // the detail row the area starts one pixel in: 100 is the border, have spans 101 to 132, 133
    // is a gap, wish spans 134 to 165, 166 is a gap, trade spans 167 to 198, and 199 is outside.
    const struct
    {
        const char* Case;
        int View;
        QRect Cell;
        QPoint Point;
        QString Expected;
        bool Hand;
    } Cases[] = {
        { "detail: left border", cvDetail, detail, { 100, 60 }, "", false },
        { "detail: have", cvDetail, detail, { 101, 60 }, "1", true },
        { "detail: have's last pixel", cvDetail, detail, { 132, 60 }, "1", true },
        { "detail: gap have-wish", cvDetail, detail, { 133, 60 }, "", true },
        { "detail: wish", cvDetail, detail, { 134, 83 }, "2", true },
        { "detail: gap wish-trade", cvDetail, detail, { 166, 60 }, "", true },
        { "detail: trade", cvDetail, detail, { 198, 51 }, "3", true },
        { "detail: right of the icons", cvDetail, detail, { 199, 60 }, "", false },
        { "detail: below the cell", cvDetail, detail, { 110, 84 }, "", false },
        { "card detail: like detail", cvCardDetail, detail, { 170, 60 }, "3", true },
        { "stacked: have", cvDetailPicture, tall, { 110, 51 }, "1", true },
        { "stacked: gap have-wish", cvDetailPicture, tall, { 110, 83 }, "", true },
        { "stacked: wish", cvDetailPicture, tall, { 110, 84 }, "2", true },
        { "stacked: trade", cvDetailPicture, tall, { 132, 148 }, "3", true },
        { "stacked: below trade", cvDetailPicture, tall, { 110, 149 }, "", false },
        { "stacked: right of the icons", cvDetailPicture, tall, { 133, 60 }, "", false },
        { "stacked small: wish starts after have", cvDetailPicture, flat, { 110, 71 }, "2", true },
        { "stacked small: gap", cvDetailPicture, flat, { 110, 70 }, "", true },
        { "stacked small: trade", cvDetailPicture, flat, { 119, 105 }, "3", true },
        { "card picture: left of the row", cvCardPicture, card, { 150, 60 }, "", false },
        { "card picture: have", cvCardPicture, card, { 151, 60 }, "1", true },
        { "card picture: gap", cvCardPicture, card, { 183, 60 }, "", true },
        { "card picture: trade", cvCardPicture, card, { 248, 60 }, "3", true },
    };
    // Stacked icons in the tall cell cover y 51 to 82, 84 to 115 and 117 to 148, all at x 101 to
    // 132. In the 60-pixel cell they shrink to 19, so have ends at 69, 70 is a gap, wish starts at
    // 71, and trade ends at y 109 and x 119. The card row of 99 pixels starts (200 - 99) / 2 = 50
    // into the cell, at 150.
    for (const auto& Case : Cases) {
        const TStatusIconGeometry geometry = StatusIconGeometry(Case.View, Case.Cell, 32, Case.Cell.width());
        EXPECT_EQ(StatusIconAt(geometry, Case.Point), Case.Expected) << Case.Case;
        EXPECT_EQ(StatusIconAreaContains(geometry, Case.Point), Case.Hand) << Case.Case;
    }
}

TEST(StatusIcons, StackedIconsNeverOverlapAndStayInTheirCell)
{
    // The heights run from below one full icon (20) to more than three (150), so both shrunken and
    // full-size stacks are checked; three icons give two neighbouring pairs.
    for (int height : { 20, 40, 60, 99, 150 }) {
        const QRect cell(0, 0, 40, height);
        const TStatusIconGeometry geometry = StatusIconGeometry(cvDetailPicture, cell, 32);
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(StatusIconRect(geometry, i).intersects(StatusIconRect(geometry, i + 1))) << height;
        if (height >= 6) {
            // Index 2 is the lowest icon of the stack, so its lying inside the cell means the
            // whole stack fits.
            EXPECT_TRUE(cell.contains(StatusIconRect(geometry, 2))) << height;
        }
    }
}

TEST(StatusIcons, StatusIdTextFollowsEachChange)
{
    const struct
    {
        const char* Case;
        QString Before;
        bool Add;
        QString Index;
        QString Expected;
    } Cases[] = {
        { "add to empty", "", true, "2", "2" },
        { "add to others", "1, 3", true, "2", "1, 3,2" },
        { "add present", "1,2", true, "2", "1,2" },
        { "remove middle", "1,2,3", false, "2", "1,3" },
        { "remove last leaves empty", "3", false, "3", "" },
        { "remove absent", "1", false, "3", "1" },
        { "remove from separators only", ",,", false, "1", "" },
    };
    // Adding appends after a comma and keeps the old spacing ("1, 3" becomes "1, 3,2"), and an
    // index already present is left alone. Removing drops the index together with empty entries,
    // so ",," becomes empty even though there was no 1 to remove.
    for (const auto& Case : Cases)
        EXPECT_EQ(Case.Add ? AddStatusIndex(Case.Before, Case.Index) : RemoveStatusIndex(Case.Before, Case.Index),
            Case.Expected)
            << Case.Case;
    // The changes apply in order: 2 is added, 1 is removed, and a change with an empty index adds
    // nothing, so "1,3" becomes "3,2".
    EXPECT_EQ(StatusIdAfter("1,3", { { 7, true, "2" }, { 8, false, "1" }, { 9, true, "" } }, false), "3,2");
    // With the last flag true the old text is dropped first, leaving only the added "2".
    EXPECT_EQ(StatusIdAfter("1,3", { { 7, true, "2" } }, true), "2");
    EXPECT_EQ(StatusDisplayText("Have,Wish"), "Have/ Wish");
}

TEST(StatusPicker, ClicksCycleThroughTheStates)
{
    // Three states: empty, checked, unchecked, empty.
    QVariant value;
    QList<QVariant> seen;
    for (int i = 0; i < 4; ++i) {
        value = NextStatusCheck(value, true);
        seen << value;
    }
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen.at(0), QVariant(1));
    EXPECT_EQ(seen.at(1), QVariant(0));
    EXPECT_TRUE(seen.at(2).isNull());
    EXPECT_EQ(seen.at(3), QVariant(1));
    // Two states: an empty value starts checked, then unchecked and checked again.
    EXPECT_EQ(NextStatusCheck(QVariant(), false), QVariant(1));
    EXPECT_EQ(NextStatusCheck(1, false), QVariant(0));
    EXPECT_EQ(NextStatusCheck(0, false), QVariant(1));
}

// Links of a real collection, written through the one attachment of the program.
class StatusLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy(TTestDatabase::tdSample);
        FConnection = FVelora.DM().ADConnection1;
        // The five lowest IDs fix FRecords, and their positions 0 to 4 are the numbers that Links
        // reports.
        const TFbResult rows = FConnection->Select(QStringLiteral("SELECT FIRST 5 ID FROM STM_COLLECTION ORDER BY ID"));
        ASSERT_EQ(rows.Rows.size(), 5);
        for (const auto& row : rows.Rows)
            FRecords << row.at(0).toLongLong();
        // System statuses are found by their index text; Links maps the ids it gets back to the
        // names have, wish and trade.
        FHave = SystemStatusId(*FConnection, "1");
        FWish = SystemStatusId(*FConnection, "2");
        FTrade = SystemStatusId(*FConnection, "3");
        // A known start: only these links on the five records.
        FConnection->Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID IN (%1)").arg(Ids()));
        Link(FRecords[0], FHave);
        Link(FRecords[0], FWish);
        Link(FRecords[1], FWish);
        Link(FRecords[4], FWish);
        // Every record gets the same fixed date, not only the five. EditedRecords counts the rows
        // whose date differs, so a write that stamps any record shows as a non-zero count.
        FConnection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = DATE '2001-02-03'"));
    }

    QString Ids() const
    {
        QStringList ids;
        for (qint64 id : FRecords)
            ids << QString::number(id);
        return ids.join(',');
    }
    void Link(qint64 ARecord, qint64 AStatus)
    {
        FConnection->Execute(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { ARecord, AStatus });
    }
    // The links of the five records as "record index:status" pairs, duplicates kept.
    std::multiset<QString> Links() const
    {
        std::multiset<QString> result;
        const TFbResult rows = FConnection->Select(
            QStringLiteral("SELECT COL_ID, STA_ID FROM STM_COL_STA_LINK WHERE COL_ID IN (%1)").arg(Ids()));
        for (const auto& row : rows.Rows) {
            // The query keeps to the five IDs, so the position is 0 to 4; a status other than the
            // three system ones shows as "?".
            const int record = FRecords.indexOf(row.at(0).toLongLong());
            const qint64 status = row.at(1).toLongLong();
            const QString name = status == FHave ? "have" : status == FWish ? "wish" : status == FTrade ? "trade" : "?";
            result.insert(QStringLiteral("%1:%2").arg(record).arg(name));
        }
        return result;
    }
    qint64 EditedRecords() const
    {
        return FConnection
            ->SelectValue(QStringLiteral(
                "SELECT COUNT(*) FROM STM_COLLECTION WHERE RECORD_LAST_EDIT IS DISTINCT FROM DATE '2001-02-03'"))
            .toLongLong();
    }

    TTestVelora FVelora;
    TFbConnection* FConnection = nullptr;
    QList<qint64> FRecords;
    qint64 FHave = 0, FWish = 0, FTrade = 0;
};

TEST_F(StatusLinks, SetAndRemoveTouchOnlyTheSelectedRecordsAndNeverDoubleALink)
{
    // Records 0 to 3 selected (record 2 twice): have set, wish removed, trade left alone.
    QStringList reconcile;
    const TSaveResult saved
        = WriteStatusLinks(*FConnection, { FRecords[0], FRecords[1], FRecords[2], FRecords[2], FRecords[3] },
            { { FHave, true, "1" }, { FWish, false, "2" } }, false, reconcile);
    ASSERT_TRUE(saved.Ok) << qPrintable(saved.ErrorText);
    // Record 0 loses wish and keeps have, record 1's wish becomes have, and record 4 is outside
    // the selection and keeps its wish. The repeated ID of record 2 yields one link.
    EXPECT_EQ(Links(), (std::multiset<QString> { "0:have", "1:have", "2:have", "3:have", "4:wish" }));
    EXPECT_EQ(EditedRecords(), 0);

    // Set again: nothing doubles.
    ASSERT_TRUE(WriteStatusLinks(*FConnection, FRecords, { { FHave, true, "1" } }, false, reconcile).Ok);
    // Only record 4 lacked have, so it alone gains a link; records 0 to 3 still hold exactly one
    // have each.
    EXPECT_EQ(Links(), (std::multiset<QString> { "0:have", "1:have", "2:have", "3:have", "4:have", "4:wish" }));
}

TEST_F(StatusLinks, RemovingExistingStatusesClearsTheSelectedRecordsFirst)
{
    QStringList reconcile;
    ASSERT_TRUE(
        WriteStatusLinks(*FConnection, { FRecords[0], FRecords[1] }, { { FTrade, true, "3" } }, true, reconcile).Ok);
    // With the last flag true the selected records lose all their links before the checked ones
    // are written: record 0's have and wish and record 1's wish go, and record 4 is untouched.
    EXPECT_EQ(Links(), (std::multiset<QString> { "0:trade", "1:trade", "4:wish" }));
    // Nothing checked: every status of the selected records goes.
    ASSERT_TRUE(WriteStatusLinks(*FConnection, { FRecords[0], FRecords[4] }, {}, true, reconcile).Ok);
    // Records 0 and 4 lose everything; record 1 was not selected and keeps its trade.
    EXPECT_EQ(Links(), (std::multiset<QString> { "1:trade" }));
    EXPECT_EQ(EditedRecords(), 0);
}

TEST_F(StatusLinks, AFailedWriteLeavesEveryLinkAsItWas)
{
    const std::multiset<QString> before = Links();
    QStringList reconcile;
    // Fails after the deletions and insertions ran in the transaction.
    TSaveResult saved = WriteStatusLinks(*FConnection, FRecords, { { FTrade, true, "3" }, { FWish, false, "2" } }, true,
        reconcile, [](TFbTransaction&) { throw EError(QStringLiteral("disk full")); });
    // The callback runs inside the transaction after its writes. Its exception comes back as the
    // result's ErrorText rather than escaping, and every write before it is undone, so Links
    // matches the snapshot.
    EXPECT_FALSE(saved.Ok);
    EXPECT_EQ(saved.ErrorText, "disk full");
    EXPECT_EQ(Links(), before);
    // A status that is not there: the engine refuses the link; the removals go back too.
    saved = WriteStatusLinks(*FConnection, FRecords, { { FWish, false, "2" }, { 987654, true, "" } }, false, reconcile);
    EXPECT_FALSE(saved.Ok);
    EXPECT_FALSE(saved.ErrorText.isEmpty());
    // The wish removals on all five records are undone along with the refused insert.
    EXPECT_EQ(Links(), before);
}

TEST_F(StatusLinks, ToggleSwitchesOneSystemStatusAndNamesWhatIsLeft)
{
    QString name;
    // Record 1 has only wish. Toggling trade adds it and returns the indexes linked afterwards,
    // "2,3"; name holds two names joined by a single comma.
    EXPECT_EQ(ToggleSystemStatusLink(*FConnection, FRecords[1], "3", name), "2,3");
    EXPECT_EQ(name.count(','), 1);
    EXPECT_EQ(ToggleSystemStatusLink(*FConnection, FRecords[1], "2", name), "3");
    // Record 1 is left without links and name is empty; the other records keep their links, as the
    // next check shows.
    EXPECT_EQ(ToggleSystemStatusLink(*FConnection, FRecords[1], "3", name), "");
    EXPECT_EQ(name, "");
    EXPECT_EQ(Links(), (std::multiset<QString> { "0:have", "0:wish", "4:wish" }));
    EXPECT_EQ(EditedRecords(), 0);
}

TEST_F(StatusLinks, AMissingSystemStatusIsToldNotQueried)
{
    // With its system flag cleared, the status with index 2 can no longer be found as a system
    // status.
    FConnection->Execute(QStringLiteral("UPDATE STM_STATUS SET SYS = 0 WHERE SYS_INDEX = 2"));
    try {
        SystemStatusId(*FConnection, "2");
        FAIL() << "no error";
    } catch (const EError& e) {
        EXPECT_TRUE(e.Message().contains("cannot be found")) << qPrintable(e.Message());
    }
    QString name;
    // Toggling throws before anything is written: the four links from SetUp remain.
    EXPECT_THROW(ToggleSystemStatusLink(*FConnection, FRecords[0], "2", name), EError);
    EXPECT_EQ(Links(), (std::multiset<QString> { "0:have", "0:wish", "1:wish", "4:wish" }));
}

} // namespace
