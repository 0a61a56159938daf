/*
 * Builds and reorders the field-list datasets. CreateFieldList defines the five columns and the
 * Position index. MoveFieldPosition reads each row's bookmark and Position into a list and
 * reorders that list in memory. It then writes back 1, 2, 3, ... only where a row's number
 * changed. All of this runs under one TControlsScope, so the views refresh once when the scope
 * ends.
 */
#include "framework/TesFieldList.h"

#include "platform/db/DataSet.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace {

const QString PositionField = QStringLiteral("Position");

// Re-enables the views however the move ends.
class TControlsScope
{
public:
    explicit TControlsScope(TDataSet& ADataSet)
        : FDataSet(ADataSet)
    {
        FDataSet.DisableControls();
    }
    ~TControlsScope() { FDataSet.EnableControls(); }
    TControlsScope(const TControlsScope&) = delete;
    TControlsScope& operator=(const TControlsScope&) = delete;

private:
    TDataSet& FDataSet;
};

struct TPlacedRow
{
    TBookmark Mark = 0;
    int Position = 0;
};

} // namespace

QString FieldListIndexName()
{
    return QStringLiteral("Index1");
}

void CreateFieldList(TDataSet& ADataSet)
{
    // Closing first lets the field definitions be replaced on a dataset that is already open.
    ADataSet.Close();
    ADataSet.ClearFieldDefs();
    ADataSet.AddFieldDef(QStringLiteral("Selected"), ftBoolean);
    ADataSet.AddFieldDef(QStringLiteral("ParameterName"), ftString, 50);
    ADataSet.AddFieldDef(QStringLiteral("ParameterFieldName"), ftString, 50);
    ADataSet.AddFieldDef(QStringLiteral("SortOrder"), ftInteger);
    ADataSet.AddFieldDef(PositionField, ftInteger);
    ADataSet.CreateDataSet();
    // The index is added after CreateDataSet, on the open dataset.
    ADataSet.AddIndex(FieldListIndexName(), PositionField);
    ADataSet.SetIndexName(FieldListIndexName());
}

void MoveFieldPosition(TDataSet& AFieldList, int AMode, int AFrom, int ATo)
{
    if (!AFieldList.Active() || AFieldList.IsEmpty())
        return;
    // A pending edit is posted, so its Position takes part in the reordering.
    AFieldList.CheckBrowseMode();
    TField* position = AFieldList.FieldByName(PositionField);
    // Declared after CheckBrowseMode, so the views come back even when a GotoBookmark or Post
    // below throws.
    TControlsScope controls(AFieldList);
    const TBookmark current = AFieldList.GetBookmark();

    // The rows in Position order (rows without one last), whatever index is active.
    QList<TPlacedRow> rows;
    // The walk moves the current record. The saved bookmark puts it back at the end.
    for (AFieldList.First(); !AFieldList.Eof(); AFieldList.Next())
        rows << TPlacedRow { AFieldList.GetBookmark(),
            position->IsNull() ? std::numeric_limits<int>::max() : position->AsInteger() };
    std::stable_sort(rows.begin(), rows.end(),
        [](const TPlacedRow& ALeft, const TPlacedRow& ARight) { return ALeft.Position < ARight.Position; });

    auto indexOf = [&rows](auto APredicate) {
        const auto found = std::find_if(rows.cbegin(), rows.cend(), APredicate);
        return found == rows.cend() ? -1 : int(found - rows.cbegin());
    };
    const int last = int(rows.size()) - 1;
    int from = -1;
    int to = -1;
    if (AMode >= fmFirst && AMode <= fmLast) {
        from = indexOf([current](const TPlacedRow& ARow) { return ARow.Mark == current; });
        if (from >= 0) {
            // The table is indexed by AMode - fmFirst. With 5 rows and the current row at index 0,
            // fmUp gives max(-1, 0) = 0 = from, so nothing moves.
            const int targets[] = { 0, std::max(from - 1, 0), std::min(from + 1, last), last };
            to = targets[AMode - fmFirst];
        }
    } else if (AMode == fmDrag) {
        // Drag arguments are Position values, not row numbers. A value that no row has gives -1,
        // and then no move.
        from = indexOf([AFrom](const TPlacedRow& ARow) { return ARow.Position == AFrom; });
        to = indexOf([ATo](const TPlacedRow& ARow) { return ARow.Position == ATo; });
    }

    if (from >= 0 && to >= 0 && from != to) {
        // Example: rows at 1..5 and index 3 moved to 1 give the order 1, 4, 2, 3, 5. Renumbered
        // 1..5, only the three rows that were 4, 2 and 3 are edited.
        rows.move(from, to);
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].Position == i + 1)
                continue;
            AFieldList.GotoBookmark(rows[i].Mark);
            AFieldList.Edit();
            position->SetAsInteger(i + 1);
            AFieldList.Post();
        }
    }
    // The current row is restored after the walk and the edits.
    if (AFieldList.BookmarkValid(current))
        AFieldList.GotoBookmark(current);
}
