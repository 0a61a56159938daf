#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;

// Name of the local index that SortDataSetByFields builds.
QString SortFieldsIndexName(); // "SortFields"
// The computed column that marks rows added by the web import; it can lead the order.
QString NewRecordsFirstField(); // "NEW_SORT"

// Orders the rows of ADataSet locally by ASortFields, descending for the fields in
// ADescFields, as the database's ORDER BY orders them (TIndexOrder::Engine: nulls first
// ascending and last descending, text by letters, accents and then case, trailing blanks
// ignored), and equal rows in their loaded order. The current record stays current. A query dataset gets the index
// even without sort fields when AIndexWithoutFields is set (its rows then keep the order
// the query returned), and with ANewRecordsFirst too the NEW_SORT column leads the order.
// An in-memory table is indexed only when there are sort fields. Null does nothing.
// The grids repaint once. Raises the dataset's error for an unknown field, leaving the
// dataset on its earlier current record.
void SortDataSetByFields(TDataSet* ADataSet, const QStringList& ASortFields, const QStringList& ADescFields,
    bool AIndexWithoutFields = false, bool ANewRecordsFirst = false);

// Drops the local order of an open dataset; its rows go back to their loaded order.
void ClearDataSetSort(TDataSet* ADataSet);

// Whether two field values are the same: a null (or invalid) value equals only another
// null, so an empty text differs from null, as a change to a record sees it.
bool SameFieldValue(const QVariant& ALeft, const QVariant& ARight);

// Whether the current record of ADataSet holds a change worth saving: a new record, or a
// field written back to the database (binary blobs aside; the edit stamp and the status
// texts, which follow from other changes, aside) whose value differs from its loaded one.
bool IsRecordModified(const TDataSet* ADataSet);
