/*
 * Checks the paging and count helpers against tables of cases, with no database behind them.
 * NextPageWindow and PriorPageWindow shift a half-open [From, To) window by a page size and report
 * whether it moved. PlacePageWindow pulls a window back when its start is not below the count, and
 * RepairPageWindow straightens a typed window. ChooseCountSource and NumberOfRecordsTexts decide
 * where a count comes from and what the status panels say. KnownRecordsAtLeast gives a lower bound
 * on the count from the rows already fetched, so that Next still works while the true count is
 * unknown.
 */
#include "browse/CollectionPaging.h"

#include <functional>
#include <gtest/gtest.h>

// The page window rules and the count shortcuts, without a database.

namespace {

// Formats a window as "[From, To)" so that a failed EXPECT_EQ shows both ends at once; for example
// {0, 1000} prints as "[0, 1000)".
std::string Text(TPageWindow AWindow)
{
    return "[" + std::to_string(AWindow.From) + ", " + std::to_string(AWindow.To) + ")";
}

} // namespace

TEST(CollectionPaging, NextAndPriorMoveTheWindow)
{
    struct TCase
    {
        const char* Name;
        bool Next;
        TPageWindow Window;
        qint64 Count;
        TPageWindow Expected;
    };
    // With 2500 records and pages of 1000, Next from {1000, 2000} gives {2000, 3000}: To may pass
    // the count, because the window keeps its full width. With only 800 records, Prior from {1000,
    // 2000} still lands on {0, 1000}.
    const TCase cases[] = {
        { "next from the first page", true, { 0, 1000 }, 2500, { 1000, 2000 } },
        { "next to the last page", true, { 1000, 2000 }, 2500, { 2000, 3000 } },
        { "next on the last page stays", true, { 2000, 3000 }, 2500, { 2000, 3000 } },
        { "next with one page of records", true, { 0, 1000 }, 1000, { 0, 1000 } },
        { "next from a window typed backwards", true, { 2000, 1000 }, 2500, { 0, 1000 } },
        { "prior to the first page", false, { 1000, 2000 }, 2500, { 0, 1000 } },
        { "prior from the last page", false, { 2000, 3000 }, 2500, { 1000, 2000 } },
        { "prior on the first page stays", false, { 0, 1000 }, 2500, { 0, 1000 } },
        { "prior with few records", false, { 1000, 2000 }, 800, { 0, 1000 } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPageWindow window = c.Window;
        // The page size is 1000 in every row, matching the widths of the windows in the table.
        const bool changed = c.Next ? NextPageWindow(window, c.Count, 1000) : PriorPageWindow(window, c.Count, 1000);
        EXPECT_EQ(Text(window), Text(c.Expected));
        // The returned flag must be true exactly when the window moved, so a caller can use it to
        // decide whether to read a new page.
        EXPECT_EQ(changed, c.Window != c.Expected);
    }
}

// Walking with Next from the first page reaches every record once and stops.
TEST(CollectionPaging, NextWalksEveryRecordOnce)
{
    // The counts sit around the page size: one short of it (999), exactly on it (1000 and 3000),
    // one past it (1001), and between pages (2500, read as 1000 + 1000 + 500).
    for (qint64 count : { 1, 999, 1000, 1001, 2500, 3000 }) {
        SCOPED_TRACE(count);
        TPageWindow window { 0, 1000 };
        qint64 seen = PageRecordCount(window, count);
        int pages = 1;
        // Next returns false once the last page is reached; the ASSERT_LT cap stops the loop if it
        // ever kept returning true.
        while (NextPageWindow(window, count, 1000)) {
            seen += PageRecordCount(window, count);
            ASSERT_LT(++pages, 10);
        }
        EXPECT_EQ(seen, count);
    }
}

TEST(CollectionPaging, WindowIsPlacedForTheCount)
{
    struct TCase
    {
        const char* Name;
        TPageWindow Window;
        qint64 Count;
        TPageWindow Expected;
        qint64 OnPage;
    };
    // A window stays put only while its From is below the count; otherwise it goes back to the
    // first page. With a count of 10, {2000, 3000} becomes {0, 1000}, and that page holds 10
    // records.
    const TCase cases[] = {
        { "stays while its start is below the count", { 2000, 3000 }, 2500, { 2000, 3000 }, 500 },
        { "a start equal to the count goes back", { 1000, 2000 }, 1000, { 0, 1000 }, 1000 },
        { "a start above the count goes back", { 2000, 3000 }, 10, { 0, 1000 }, 10 },
        { "the first page of nothing", { 0, 1000 }, 0, { 0, 1000 }, 0 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // PageRecordCount is checked on the placed window, so it is clipped to the count: {2000,
        // 3000} with 2500 records holds 500.
        const TPageWindow placed = PlacePageWindow(c.Window, c.Count, 1000);
        EXPECT_EQ(Text(placed), Text(c.Expected));
        EXPECT_EQ(PageRecordCount(placed, c.Count), c.OnPage);
    }
}

TEST(CollectionPaging, TypedWindowIsRepaired)
{
    // A reversed window has its ends swapped, an empty one is widened to one page from its start,
    // and a negative start is clamped to 0. A window that is already valid is left unchanged.
    EXPECT_EQ(Text(RepairPageWindow({ 2000, 1000 }, 1000)), Text({ 1000, 2000 }));
    EXPECT_EQ(Text(RepairPageWindow({ 500, 500 }, 1000)), Text({ 500, 1500 }));
    EXPECT_EQ(Text(RepairPageWindow({ -20, 300 }, 1000)), Text({ 0, 300 }));
    EXPECT_EQ(Text(RepairPageWindow({ 100, 250 }, 1000)), Text({ 100, 250 }));
}

TEST(CollectionCounts, CountSourceFollowsTheFilter)
{
    // An empty or blank WHERE takes the stored total. With a filter, a true first argument asks
    // for a count query. With a false one, a known count (40) is used and an unknown one (-1)
    // leaves the count as it is.
    EXPECT_EQ(ChooseCountSource(true, -1, QString()), csStoredTotal);
    EXPECT_EQ(ChooseCountSource(true, -1, QStringLiteral("  ")), csStoredTotal);
    EXPECT_EQ(ChooseCountSource(true, 40, QStringLiteral(" WHERE  (X) ")), csCountQuery);
    EXPECT_EQ(ChooseCountSource(false, 40, QStringLiteral(" WHERE  (X) ")), csKnown);
    EXPECT_EQ(ChooseCountSource(false, -1, QStringLiteral(" WHERE  (X) ")), csKeep);
}

TEST(CollectionCounts, RecordCountTexts)
{
    struct TCase
    {
        bool Showing;
        qint64 Count;
        qint64 OnPage;
        int Selected;
        const char* Panel0;
        const char* Panel1;
        const char* Items;
    };
    // Panel0 names the total only when the page holds fewer records than the count, and stays
    // empty for a count of 0. Panel1 appears only from two selected records upward. When not
    // showing, every text is empty.
    const TCase cases[] = {
        { true, 2500, 500, 0, "Showing 500 of 2500 Records", "", "of 2500" },
        { true, 800, 800, 1, "Showing 800 Records", "", "of 800" },
        { true, 800, 800, 3, "Showing 800 Records", "3 Selected Records", "of 800" },
        { true, 0, 0, 0, "", "", "of 0" },
        { false, 2500, 1000, 5, "", "", "" },
        // The count is still being found.
        { true, -1, 1000, 0, "Showing 1000 of ... Records (counting)", "", "" },
    };
    for (const TCase& c : cases) {
        const TRecordCountTexts texts = NumberOfRecordsTexts(c.Showing, c.Count, c.OnPage, c.Selected);
        EXPECT_EQ(texts.Panel0.toStdString(), c.Panel0);
        EXPECT_EQ(texts.Panel1.toStdString(), c.Panel1);
        EXPECT_EQ(texts.ItemsCount.toStdString(), c.Items);
        // ItemsCountVisible is set only while showing, and it is true only when the count is
        // known, that is, not -1.
        EXPECT_EQ(texts.ItemsCountVisible.has_value(), c.Showing);
        EXPECT_EQ(texts.ItemsCountVisible.value_or(false), c.Showing && c.Count >= 0);
    }
}

// While the count is still unknown, the fetched rows give only a lower bound. A full page hints
// that more records follow, so Next may move; a short page is the last one.
TEST(CollectionPaging, WhileCountingNextMovesOnlyPastAFullPage)
{
    struct TCase
    {
        TPageWindow Window;
        qint64 Rows;
        TPageWindow AfterNext;
        TPageWindow AfterPrior;
    };
    // Taking {0, 20} as an example, 20 rows let Next go to {20, 40}, but 7 rows keep it at {0,
    // 20}. Prior from {40, 60} reaches {20, 40} however few rows the page holds.
    const TCase cases[] = {
        { { 0, 20 }, 20, { 20, 40 }, { 0, 20 } },
        { { 0, 20 }, 7, { 0, 20 }, { 0, 20 } }, // the whole set is on the page
        { { 20, 40 }, 20, { 40, 60 }, { 0, 20 } },
        { { 40, 60 }, 3, { 40, 60 }, { 20, 40 } }, // the last page
        { { 40, 60 }, 0, { 40, 60 }, { 20, 40 } },
    };
    for (const TCase& c : cases) {
        // The bound comes from the window's start and the rows read on it. Only a full page pushes
        // it beyond the window's end.
        const qint64 known = KnownRecordsAtLeast(c.Window, c.Rows);
        TPageWindow next = c.Window;
        // The returned flag is ignored here; only the resulting window is compared.
        NextPageWindow(next, known, 20);
        EXPECT_EQ(next, c.AfterNext) << c.Window.From << " " << c.Rows;
        TPageWindow prior = c.Window;
        PriorPageWindow(prior, known, 20);
        EXPECT_EQ(prior, c.AfterPrior) << c.Window.From << " " << c.Rows;
    }
}
