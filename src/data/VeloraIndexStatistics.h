#pragma once

class TFbConnection;

// The engine chooses its plans from the selectivity stored with each index, and it stores
// that only when an index is built or when it is told to recompute it: a collection that
// grew from empty keeps the selectivity of an empty table, and the engine then walks whole
// tables for filters that one index look-up would answer. These routines keep them current.
//
// Any thread that may use AConnection; each statement runs in a transaction of its own.

// Recomputes the selectivity of every index of the collection (the declared ones, the
// primary and foreign keys). Call it after work that adds or removes many records at once:
// creation with sample records, generation, restore, import, work on many records.
void UpdateIndexStatistics(TFbConnection* AConnection);

// Whether the stored selectivities no longer fit the records: the record count they were
// computed at (read from the primary key of the records) differs from the stored total by
// more than a quarter and by more than a few records.
bool IndexStatisticsStale(TFbConnection* AConnection);

// Recomputes them when they are stale; returns whether it did.
bool KeepIndexStatisticsCurrent(TFbConnection* AConnection);

// Creates the sort indexes the schema declares (TVeloraTableDef::SortIndexes) that the file
// lacks, each in a transaction of its own; returns how many it made. A new index comes
// with its selectivity.
int EnsureVeloraIndexes(TFbConnection* AConnection);
