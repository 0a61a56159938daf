#pragma once

// The refresh mark of the lookup lists. Each list's Tag becomes
// LookupListReopenedMark every time it opens; each window that fills a check list
// from a lookup list owns one decimal digit of that tag: the digit reads 1 while the
// window still has to refill its check list, and the window clears it once it did.
// The lookup module itself never reads the mark.

// Tag of a lookup list that was just (re)opened: every reader's digit set.
constexpr int LookupListReopenedMark = 111;

// The windows that read the mark, each owning one digit.
enum TLookupMarkReader : int {
    lmrStatistics, // the Statistics window's quick filter: the tens digit
    lmrCollection // the Collection window's quick filter: the units digit
};

// True when the list was reopened since AReader last refilled from it.
bool LookupListRefreshDue(int ATag, TLookupMarkReader AReader);

// The tag with AReader's digit cleared; other digits stay as they are, and a digit
// already cleared stays cleared, so calling it twice changes nothing.
int LookupListRefreshDone(int ATag, TLookupMarkReader AReader);
