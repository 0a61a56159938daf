#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

#include <vector>

// The positioned items of a prepared report's pages as one grid for the table-like
// exports. Column edges are the left and right edges of every item on every page, row
// edges the top and bottom edges on each page in turn; an item becomes the cell where its
// top left corner falls, spanning the columns and rows its box covers. Edges closer than
// a fraction of a millimetre are one edge, so items of the same template object line up
// in one column on every page. Plain data, built once per export.
struct TReportExportCell
{
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    QString Text; // the item's lines joined with blanks
    const TReportItem* Item = nullptr;
    bool Shared = false; // several items begin here: Text holds all of theirs
};

// Whether a cell is one item's number alone, for the spreadsheets to write as a number.
inline bool IsNumberCell(const TReportExportCell& ACell)
{
    return !ACell.Shared && ACell.Item && ACell.Item->NumberKind != TReportNumberKind::None;
}

struct TReportExportRow
{
    int Page = 0; // index into the exported pages
    qreal Height = 0; // millimetres
};

struct TReportExportTableOptions
{
    bool Pictures = false; // pictures become cells too (with an empty text)
    bool EmptyRows = true; // keep rows in which no cell begins
    bool EmptyColumns = true; // keep columns in which no cell begins
};

class TReportExportTable
{
public:
    TReportExportTable(const TPreparedReport& AReport, const std::vector<int>& APages,
        const TReportExportTableOptions& AOptions = TReportExportTableOptions());

    int RowCount() const { return int(FRows.size()); }
    int ColumnCount() const { return int(FColumnWidths.size()); }
    const std::vector<TReportExportRow>& Rows() const { return FRows; }
    const std::vector<qreal>& ColumnWidths() const { return FColumnWidths; } // millimetres
    // Row by row, left to right.
    const std::vector<TReportExportCell>& Cells() const { return FCells; }
    // The cells that begin in ARow, left to right.
    std::vector<const TReportExportCell*> RowCells(int ARow) const;
    // The text of the cell that begins at ARow, AColumn, else empty.
    QString Text(int ARow, int AColumn) const;

private:
    std::vector<TReportExportRow> FRows;
    std::vector<qreal> FColumnWidths;
    std::vector<TReportExportCell> FCells;
    std::vector<int> FFirstCellOfRow; // index into FCells, RowCount() + 1 entries
};

// An item's text as one string: its lines joined with blanks.
QString ReportItemText(const TReportItem& AItem);
