#pragma once

#include "browse/CollectionFilterState.h"

#include <QString>

#include <optional>

// The page window of the Collection window and the rules around the record count, as
// pure functions: no database, no widgets, safe on any thread.

// Records From (inclusive, counted from 0) up to To (exclusive) of the sorted, filtered set.
struct TPageWindow
{
    int From = 0;
    int To = 1000;

    bool operator==(const TPageWindow& AOther) const { return From == AOther.From && To == AOther.To; }
    bool operator!=(const TPageWindow& AOther) const { return !(*this == AOther); }
};

// A window as the user may have typed it, made loadable: a negative start becomes 0, an
// end below the start is swapped with it, and an empty window becomes one page.
TPageWindow RepairPageWindow(TPageWindow AWindow, int APageSize);

// The window for a new record count: back to the first page whenever the start is not
// below the count (and is not 0 already); else as it was.
TPageWindow PlacePageWindow(TPageWindow AWindow, qint64 ARecCount, int APageSize);

// Records on the page: the smaller of To and the count, minus From (0 at the least).
qint64 PageRecordCount(TPageWindow AWindow, qint64 ARecCount);

// Rows beyond the page after records were added to it: a page shows no more records than
// its window holds; the rest belong to the pages after it.
int RowsBeyondPage(TPageWindow AWindow, int ARowsOnPage);

// While the count is still being found: the records known to exist, from the window and
// the rows its page got. A full page may have more after it (one more is assumed, so Next
// moves on); a page that is not full ends the set (Next stays).
qint64 KnownRecordsAtLeast(TPageWindow AWindow, qint64 ARowsOnPage);
// The Next and Prior buttons. Each returns whether the window changed (then the page
// is reloaded).
bool NextPageWindow(TPageWindow& AWindow, qint64 ARecCount, int APageSize);
bool PriorPageWindow(TPageWindow& AWindow, qint64 ARecCount, int APageSize);

// Where the record count of a load comes from.
enum TCountSource {
    csKeep, // the count of the last load stays
    csKnown, // the caller knows it (the records still there after a delete)
    csStoredTotal, // nothing filters: the total kept by the database's triggers
    csCountQuery // a COUNT over the WHERE text
};
TCountSource ChooseCountSource(bool ARecount, qint64 AKnownCount, const QString& AWhere);

// The record-count texts of the status bar and the page window's label.
struct TRecordCountTexts
{
    QString Panel0; // "Showing 500 of 2500 Records"
    QString Panel1; // "3 Selected Records"
    QString ItemsCount; // "of 2500"
    // Whether the label shows; unset when it keeps its state (nothing is showing).
    std::optional<bool> ItemsCountVisible;
};
// AShowing: the page is open and a view shows it; without it every text is empty. A
// negative ARecCount is a count still being found: the page's rows show, and the total is
// "...".
TRecordCountTexts NumberOfRecordsTexts(bool AShowing, qint64 ARecCount, qint64 ARecCountView, int ASelected);
