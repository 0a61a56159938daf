#pragma once

#include <QStringList>

class TFbConnection;

// Brings the stored sort texts (NAME_SORT, SERIES_SORT) of the collection in line with the
// omitted leading words after the user changed that list.
//
// AChangedWords are the words added to or removed from the list; only a record whose name
// or series begins with one of them (followed by a blank, compared without regard to case)
// can have a different sort text now, so only those are looked at. Their new texts follow
// the one sort-text rule of every writer (NameSortText), with the words of
// Settings->SortOmitWord, which must already hold the new list.
//
// Everything runs in one transaction on AConnection: either every affected record gets its
// new text or, on an error (raised as EFbError), none does. Returns the number of records
// changed. May run on a worker thread (the connection serialises its calls); it reads
// Settings, which the caller keeps unchanged meanwhile.
int RebuildSortTexts(TFbConnection* AConnection, const QStringList& AChangedWords);

// The words that differ between two omitted-word lists, compared without regard to case:
// those of AOld missing from ANew, then those of ANew missing from AOld, each once.
QStringList ChangedSortOmitWords(const QStringList& AOld, const QStringList& ANew);
