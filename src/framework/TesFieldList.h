#pragma once

#include <QString>

class TDataSet;

// The field lists of the sort dialog and the export pickers: one row per field with
// the columns Selected (Boolean), ParameterName (the caption, text 50),
// ParameterFieldName (the column name, text 50), SortOrder (1 ascending, 2 descending,
// -1 not sorted) and Position (the order of the rows; the local index "Index1" on it
// shows the rows in that order).

// The field list's index on Position.
QString FieldListIndexName(); // "Index1"

// Makes ADataSet an empty, open field list indexed on Position.
void CreateFieldList(TDataSet& ADataSet);

// How MoveFieldPosition moves a row.
enum TFieldMoveMode : int {
    fmFirst = 1, // the current row to the top
    fmUp = 2, // the current row one place up
    fmDown = 3, // the current row one place down
    fmLast = 4, // the current row to the bottom
    fmDrag = 10 // the row at position AFrom to the place of the row at position ATo
};

// Moves one row of a field list (any dataset with an integer field Position) and
// shifts the rows between its old and its new place by one, in Position order. After a
// move the positions of the rows are 1, 2, 3, ... without gaps, whatever they were
// before. Moving the first row up, the last row down, a row onto itself, a position
// that no row has, or an unknown mode changes nothing. The current row is the same row
// afterwards; the views are reset once. A pending edit is posted first.
void MoveFieldPosition(TDataSet& AFieldList, int AMode, int AFrom = 0, int ATo = 0);
