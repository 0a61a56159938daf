/*
 * Lays the text items (and, if asked, the picture items) of the chosen pages of a prepared report
 * onto one grid that the table-like writers share. Column edges are gathered from all pages
 * together, while row edges are gathered page by page, so every row belongs to one page. Each item
 * becomes a cell at the row and column where its top left falls, and items that begin in the same
 * place are merged. Empty rows and columns are then dropped if asked, spans are trimmed so no two
 * cells overlap, and a per-row index is built for RowCells and Text.
 */
#include "platform/report/ReportExportTable.h"

#include <QStringList>

#include <algorithm>

namespace {

// Edges this close are one: boxes of one template object may differ by rounding only.
constexpr qreal EdgeTolerance = 0.5; // millimetres

// Sorted edges grouped into clusters; each cluster is represented by its smallest value.
std::vector<qreal> ClusterEdges(std::vector<qreal> AValues)
{
    // Sorting first lets one pass compare each value with the last cluster only; empty input gives
    // an empty result.
    std::sort(AValues.begin(), AValues.end());
    std::vector<qreal> result;
    // The test is against the cluster's smallest value, so a cluster cannot drift: 10, 10.4 and
    // 10.8 give clusters 10 and 10.8, because 10.8 > 10 + 0.5.
    for (qreal value : AValues)
        if (result.empty() || value > result.back() + EdgeTolerance)
            result.push_back(value);
    return result;
}

// The cluster of a value that went into ClusterEdges.
int EdgeIndex(const std::vector<qreal>& AEdges, qreal AValue)
{
    // upper_bound finds the first edge above the value, and one step back is the last edge at or
    // below it. With edges {0, 20, 50}, the value 20.3 lands on 50 at index 2 and gives 1. The
    // tiny addition keeps a value equal to an edge on that edge, and qMax keeps values below the
    // first edge at 0.
    const auto it = std::upper_bound(AEdges.begin(), AEdges.end(), AValue + 1e-9);
    return qMax(0, int(it - AEdges.begin()) - 1);
}

// A picture counts only when Pictures is set and it holds an image, and a text counts only when
// some line has non-blank characters; every other kind is left out of the grid.
bool IsCell(const TReportItem& AItem, const TReportExportTableOptions& AOptions)
{
    if (AItem.Kind == TReportObjectKind::Picture)
        return AOptions.Pictures && !AItem.Picture.isEmpty();
    if (AItem.Kind != TReportObjectKind::Text)
        return false;
    for (const TReportTextLine& line : AItem.Lines)
        if (!line.Text.trimmed().isEmpty())
            return true;
    return false;
}

// Old index to new index of the kept entries; -1 for dropped ones.
std::vector<int> KeptIndexes(const std::vector<bool>& AKeep)
{
    // With keep {true, false, true} the result is {0, -1, 1}.
    std::vector<int> result(AKeep.size(), -1);
    int next = 0;
    for (size_t i = 0; i < AKeep.size(); ++i)
        if (AKeep[i])
            result[i] = next++;
    return result;
}

// A span's length once dropped entries are gone: the kept entries it covered.
int KeptSpan(const std::vector<bool>& AKeep, int AStart, int ASpan)
{
    int result = 0;
    // The loop stops at the vector's end, and the result is at least 1: with keep {true, false,
    // true}, start 0 and span 3 give 2.
    for (int i = AStart; i < AStart + ASpan && i < int(AKeep.size()); ++i)
        result += AKeep[size_t(i)] ? 1 : 0;
    return qMax(1, result);
}

} // namespace

QString ReportItemText(const TReportItem& AItem)
{
    // Each line is trimmed and blank lines are skipped, so the lines " A ", "" and "B" give "A B".
    QStringList lines;
    for (const TReportTextLine& line : AItem.Lines) {
        const QString text = line.Text.trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    return lines.join(QLatin1Char(' '));
}

TReportExportTable::TReportExportTable(
    const TPreparedReport& AReport, const std::vector<int>& APages, const TReportExportTableOptions& AOptions)
{
    // Both x edges of every cell item on every page go into one list, so the same template object
    // lines up in one column on all pages.
    std::vector<qreal> xs;
    for (int page : APages)
        for (const TReportItem& item : AReport.Pages[size_t(page)].Items)
            if (IsCell(item, AOptions)) {
                const QRectF rect = item.Rect.normalized();
                xs.push_back(rect.left());
                xs.push_back(rect.right());
            }
    const std::vector<qreal> columnEdges = ClusterEdges(std::move(xs));
    // n edges bound n - 1 columns; zero or one edge gives no columns.
    const int columnCount = qMax(0, int(columnEdges.size()) - 1);

    std::vector<TReportExportCell> cells;
    for (size_t k = 0; k < APages.size(); ++k) {
        const TReportPage& page = AReport.Pages[size_t(APages[k])];
        std::vector<qreal> ys;
        for (const TReportItem& item : page.Items)
            if (IsCell(item, AOptions)) {
                const QRectF rect = item.Rect.normalized();
                ys.push_back(rect.top());
                ys.push_back(rect.bottom());
            }
        const std::vector<qreal> rowEdges = ClusterEdges(std::move(ys));
        // Each page's local rows follow the rows of the earlier pages, and Page holds the position
        // k in APages, not the report's page number.
        const int firstRow = int(FRows.size());
        for (size_t i = 0; i + 1 < rowEdges.size(); ++i)
            FRows.push_back({ int(k), rowEdges[i + 1] - rowEdges[i] });
        const int rowCount = int(FRows.size()) - firstRow;
        // A page whose cell edges collapse into one edge adds no rows, so its items are skipped
        // rather than placed with rowCount - 1 below zero.
        if (rowCount == 0)
            continue;
        for (const TReportItem& item : page.Items) {
            if (!IsCell(item, AOptions))
                continue;
            const QRectF rect = item.Rect.normalized();
            TReportExportCell cell;
            // The top can fall in the last edge cluster, which starts no row, so it is clamped to
            // the page's last row. The span runs to the cluster of the bottom edge: with row edges
            // {0, 10, 25}, an item from 10 to 25 gets row 1 and span 2 - 1 = 1.
            const int row = qMin(EdgeIndex(rowEdges, rect.top()), rowCount - 1);
            cell.Row = firstRow + row;
            cell.RowSpan = qMax(1, EdgeIndex(rowEdges, rect.bottom()) - row);
            cell.Column = qMin(EdgeIndex(columnEdges, rect.left()), columnCount - 1);
            cell.ColumnSpan = qMax(1, EdgeIndex(columnEdges, rect.right()) - cell.Column);
            cell.Text = item.Kind == TReportObjectKind::Text ? ReportItemText(item) : QString();
            // The cell points into AReport's items, so the report has to outlive the table.
            cell.Item = &item;
            cells.push_back(std::move(cell));
        }
    }
    for (size_t i = 0; i + 1 < columnEdges.size(); ++i)
        FColumnWidths.push_back(columnEdges[i + 1] - columnEdges[i]);

    // Two items that begin in the same cell share it, in page order.
    std::stable_sort(cells.begin(), cells.end(), [](const TReportExportCell& ALeft, const TReportExportCell& ARight) {
        // stable_sort keeps page order among cells with the same start, and that order decides
        // whose text comes first when they merge.
        return ALeft.Row != ARight.Row ? ALeft.Row < ARight.Row : ALeft.Column < ARight.Column;
    });
    for (TReportExportCell& cell : cells) {
        // Cells are sorted, so any cell beginning at the place of the last kept one belongs to it.
        // Its text is appended after a blank, and the first item usually stays as Item, so its
        // kind and style decide how the writers draw the cell.
        if (!FCells.empty() && FCells.back().Row == cell.Row && FCells.back().Column == cell.Column) {
            TReportExportCell& shared = FCells.back();
            shared.Shared = true;
            if (!cell.Text.isEmpty())
                shared.Text = shared.Text.isEmpty() ? cell.Text : shared.Text + QLatin1Char(' ') + cell.Text;
            if (shared.Text.isEmpty() && shared.Item->Kind != TReportObjectKind::Picture)
                shared.Item = cell.Item;
            continue;
        }
        FCells.push_back(std::move(cell));
    }

    if (!AOptions.EmptyRows || !AOptions.EmptyColumns) {
        // A flag starts true when its option keeps empty entries; any row or column in which a
        // cell begins is kept either way.
        std::vector<bool> keepRow(FRows.size(), AOptions.EmptyRows);
        std::vector<bool> keepColumn(FColumnWidths.size(), AOptions.EmptyColumns);
        for (const TReportExportCell& cell : FCells) {
            keepRow[size_t(cell.Row)] = true;
            keepColumn[size_t(cell.Column)] = true;
        }
        const std::vector<int> newRow = KeptIndexes(keepRow);
        const std::vector<int> newColumn = KeptIndexes(keepColumn);
        for (TReportExportCell& cell : FCells) {
            // Spans are recounted before Row and Column are remapped, because KeptSpan needs the
            // old indexes; a cell's own row and column are always kept, so the new indexes are
            // never -1.
            cell.RowSpan = KeptSpan(keepRow, cell.Row, cell.RowSpan);
            cell.ColumnSpan = KeptSpan(keepColumn, cell.Column, cell.ColumnSpan);
            cell.Row = newRow[size_t(cell.Row)];
            cell.Column = newColumn[size_t(cell.Column)];
        }
        std::vector<TReportExportRow> rows;
        for (size_t i = 0; i < FRows.size(); ++i)
            if (keepRow[i])
                rows.push_back(FRows[i]);
        FRows = std::move(rows);
        std::vector<qreal> widths;
        for (size_t i = 0; i < FColumnWidths.size(); ++i)
            if (keepColumn[i])
                widths.push_back(FColumnWidths[i]);
        FColumnWidths = std::move(widths);
    }

    // Spans never cover another cell: every start is taken first, then each cell grows
    // only over free places, so the grid formats get merges that do not overlap.
    const int columns = ColumnCount();
    // One flag per grid place. Every cell start is marked before any span grows, so a cell stops
    // in front of another cell's start even when that cell comes later in FCells.
    std::vector<bool> taken(size_t(RowCount()) * size_t(columns), false);
    auto at = [&](int ARow, int AColumn) { return taken[size_t(ARow) * size_t(columns) + size_t(AColumn)]; };
    for (const TReportExportCell& cell : FCells)
        taken[size_t(cell.Row) * size_t(columns) + size_t(cell.Column)] = true;
    for (TReportExportCell& cell : FCells) {
        int columnSpan = 1;
        while (columnSpan < cell.ColumnSpan && cell.Column + columnSpan < columns
            && !at(cell.Row, cell.Column + columnSpan))
            ++columnSpan;
        int rowSpan = 1;
        // A row is free only inside the table, on the same page as the cell, and with every column
        // of the already-trimmed column span unused, so row spans never cross a page. For example,
        // a cell asking for ColumnSpan 3 whose third place is another cell's start keeps span 2.
        auto rowFree = [&](int ARow) {
            if (ARow >= RowCount() || FRows[size_t(ARow)].Page != FRows[size_t(cell.Row)].Page)
                return false;
            for (int c = cell.Column; c < cell.Column + columnSpan; ++c)
                if (at(ARow, c))
                    return false;
            return true;
        };
        while (rowSpan < cell.RowSpan && rowFree(cell.Row + rowSpan))
            ++rowSpan;
        cell.ColumnSpan = columnSpan;
        cell.RowSpan = rowSpan;
        // Marking the whole area keeps later cells from growing into it.
        for (int r = cell.Row; r < cell.Row + rowSpan; ++r)
            for (int c = cell.Column; c < cell.Column + columnSpan; ++c)
                taken[size_t(r) * size_t(columns) + size_t(c)] = true;
    }

    // Rows with cells first get the index of their first cell, because the backward loop
    // overwrites with ever lower indexes. The second pass then gives each empty row the start of
    // the next row, making its range empty. Cells on rows {0, 0, 2} of 3 rows give {0, 3, 2, 3},
    // then {0, 2, 2, 3}, so row 1 is [2, 2).
    FFirstCellOfRow.assign(size_t(RowCount()) + 1, int(FCells.size()));
    for (int i = int(FCells.size()) - 1; i >= 0; --i)
        FFirstCellOfRow[size_t(FCells[size_t(i)].Row)] = i;
    for (int r = RowCount() - 1; r >= 0; --r)
        FFirstCellOfRow[size_t(r)] = qMin(FFirstCellOfRow[size_t(r)], FFirstCellOfRow[size_t(r) + 1]);
}

std::vector<const TReportExportCell*> TReportExportTable::RowCells(int ARow) const
{
    std::vector<const TReportExportCell*> result;
    if (ARow < 0 || ARow >= RowCount())
        return result;
    // The range is valid because the cells stay sorted by row and then column, and the remapping
    // keeps that order.
    for (int i = FFirstCellOfRow[size_t(ARow)]; i < FFirstCellOfRow[size_t(ARow) + 1]; ++i)
        result.push_back(&FCells[size_t(i)]);
    return result;
}

QString TReportExportTable::Text(int ARow, int AColumn) const
{
    // Only a cell that begins at AColumn matches; a column covered by a span from the left gives
    // an empty text.
    for (const TReportExportCell* cell : RowCells(ARow))
        if (cell->Column == AColumn)
            return cell->Text;
    return QString();
}
