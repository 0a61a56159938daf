/*
 * Arithmetic for the Collection window's page window and its record-count captions: it repairs a
 * typed window, places it against a new count, moves it with Next and Prior, and turns counts into
 * status-bar and label texts. No function keeps state; each takes the window and counts it needs
 * and returns the result.
 */
#include "browse/CollectionPaging.h"

#include "browse/CollectionQueryBuilder.h"

#include <algorithm>

namespace {

int ValidPageSize(int APageSize)
{
    // A zero or negative page size still gives one-record pages, so a window built from it is
    // never empty.
    return std::max(1, APageSize);
}

TPageWindow FirstPage(int APageSize)
{
    return { 0, ValidPageSize(APageSize) };
}

} // namespace

TPageWindow RepairPageWindow(TPageWindow AWindow, int APageSize)
{
    AWindow.From = std::max(0, AWindow.From);
    AWindow.To = std::max(0, AWindow.To);
    if (AWindow.To < AWindow.From)
        std::swap(AWindow.From, AWindow.To);
    // Example: {300, 300} with page size 100 becomes {300, 400}; {500, 200} is first swapped to
    // {200, 500}.
    if (AWindow.To == AWindow.From)
        AWindow.To = AWindow.From + ValidPageSize(APageSize);
    return AWindow;
}

TPageWindow PlacePageWindow(TPageWindow AWindow, qint64 ARecCount, int APageSize)
{
    // A start at the count would show an empty page ("Showing 0 of 1000 Records").
    if (AWindow.From > 0 && AWindow.From >= ARecCount)
        return FirstPage(APageSize);
    return AWindow;
}

qint64 PageRecordCount(TPageWindow AWindow, qint64 ARecCount)
{
    // Example: window {500, 1000} with 700 records gives 200; with 400 records it gives 0.
    return std::max<qint64>(0, std::min<qint64>(AWindow.To, ARecCount) - AWindow.From);
}

int RowsBeyondPage(TPageWindow AWindow, int ARowsOnPage)
{
    return std::max(0, ARowsOnPage - std::max(0, AWindow.To - AWindow.From));
}

qint64 KnownRecordsAtLeast(TPageWindow AWindow, qint64 ARowsOnPage)
{
    const qint64 rows = std::max<qint64>(0, ARowsOnPage);
    // Example: window {1000, 2000} with 1000 rows gives 2001, so Next can move on; with 300 rows
    // it gives 1300.
    const bool full = AWindow.To > AWindow.From && rows >= AWindow.To - AWindow.From;
    return AWindow.From + rows + (full ? 1 : 0);
}

bool NextPageWindow(TPageWindow& AWindow, qint64 ARecCount, int APageSize)
{
    const TPageWindow old = AWindow;
    const int pageSize = ValidPageSize(APageSize);
    // An inverted window, or a count that fits in one page, goes back to the first page. A window
    // whose next start would reach the count stays as it is. With page size 1000 and 2500 records,
    // {0, 1000} moves to {1000, 2000}, and {2000, 3000} stays.
    if (AWindow.From > AWindow.To || pageSize >= ARecCount)
        AWindow = FirstPage(pageSize);
    else if (qint64(AWindow.From) + pageSize < ARecCount)
        AWindow = { AWindow.To, AWindow.To + pageSize };
    return AWindow != old;
}

bool PriorPageWindow(TPageWindow& AWindow, qint64 ARecCount, int APageSize)
{
    const TPageWindow old = AWindow;
    const int pageSize = ValidPageSize(APageSize);
    // A step that would reach 0 or below lands on the first page: with page size 1000, both {1000,
    // 2000} and {500, 1500} go to {0, 1000}.
    if (AWindow.From > AWindow.To || pageSize >= ARecCount || AWindow.From - pageSize <= 0)
        AWindow = FirstPage(pageSize);
    else
        AWindow = { AWindow.From - pageSize, AWindow.From };
    return AWindow != old;
}

TCountSource ChooseCountSource(bool ARecount, qint64 AKnownCount, const QString& AWhere)
{
    if (ARecount)
        return AWhere.trimmed().isEmpty() ? csStoredTotal : csCountQuery;
    return AKnownCount != -1 ? csKnown : csKeep;
}

TRecordCountTexts NumberOfRecordsTexts(bool AShowing, qint64 ARecCount, qint64 ARecCountView, int ASelected)
{
    TRecordCountTexts texts;
    if (!AShowing)
        return texts;
    // A count and view of 0 each, or a negative view count, leave Panel0 empty.
    if (ARecCount < 0 && ARecCountView >= 0)
        texts.Panel0 = QStringLiteral("Showing %1 of ... Records (counting)").arg(ARecCountView);
    else if (ARecCount == ARecCountView && ARecCount > 0)
        texts.Panel0 = QStringLiteral("Showing %1 Records").arg(ARecCountView);
    else if (ARecCount != ARecCountView && ARecCountView >= 0)
        texts.Panel0 = QStringLiteral("Showing %1 of %2 Records").arg(ARecCountView).arg(ARecCount);
    // A single selected record writes no Panel1 text.
    if (ASelected > 1)
        texts.Panel1 = QStringLiteral("%1 Selected Records").arg(ASelected);
    if (ARecCount < 0) {
        // The label hides while the count is still being found, since there is no total to show
        // yet.
        texts.ItemsCountVisible = false;
    } else {
        texts.ItemsCount = QStringLiteral("of %1").arg(ARecCount);
        texts.ItemsCountVisible = true;
    }
    return texts;
}
