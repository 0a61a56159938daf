/*
 * Pure functions over positions, names and statement text, with no shared state; callers pass
 * lists in and apply the results themselves.
 */
#include "collection/ListEditorRules.h"

#include <algorithm>

int MoveTargetPosition(const QVector<int>& APositions, int AOld, TMoveKind AKind)
{
    // The sort runs on a copy, so the caller's order doesn't matter. Example: positions {3,1,2},
    // AOld 2: mkUp gives 1, mkDown gives 3. If AOld is not present, the result is AOld.
    QVector<int> sorted = APositions;
    std::sort(sorted.begin(), sorted.end());
    const int at = int(sorted.indexOf(AOld));
    if (at < 0 || sorted.isEmpty())
        return AOld;
    switch (AKind) {
    case TMoveKind::mkFirst:
        return sorted.first();
    case TMoveKind::mkUp:
        return at > 0 ? sorted.at(at - 1) : AOld;
    case TMoveKind::mkDown:
        return at + 1 < sorted.size() ? sorted.at(at + 1) : AOld;
    case TMoveKind::mkLast:
        return sorted.last();
    }
    return AOld;
}

// Example, moving 4 to 2: rows at 2 and 3 become 3 and 4, row 4 becomes 2, and rows 1 and 5 stay.
// Moving 2 to 4: rows 3 and 4 become 2 and 3.
int PositionAfterMove(int APos, int AOld, int ANew)
{
    if (APos == AOld)
        return ANew;
    if (ANew < AOld && APos >= ANew && APos < AOld)
        return APos + 1;
    if (ANew > AOld && APos > AOld && APos <= ANew)
        return APos - 1;
    return APos;
}

int PositionAfterInsert(int APos, int AAt)
{
    // Example, inserting at 3: rows 3 and 4 become 4 and 5, and row 2 stays.
    return APos >= AAt ? APos + 1 : APos;
}

int PositionAfterDelete(int APos, int AGone)
{
    // Example, deleting 3: row 4 becomes 3. The row at AGone itself is returned unchanged.
    return APos > AGone ? APos - 1 : APos;
}

int AppendPosition(const QVector<int>& APositions)
{
    if (APositions.isEmpty())
        return 1;
    // Example: {1,4,2} gives 5, so gaps are not filled.
    return *std::max_element(APositions.begin(), APositions.end()) + 1;
}

QString AppendDeletedId(const QString& AIds, qint64 AId)
{
    QString ids = AIds;
    // A blank or whitespace-only list gets no leading comma.
    if (!ids.trimmed().isEmpty())
        ids += QLatin1Char(',');
    return ids + QString::number(AId);
}

QString DeleteStatusLinksSql(const QString& AIds)
{
    // AIds goes into the text as given; nothing is bound.
    return QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE STA_ID IN (") + AIds + QStringLiteral(")");
}

TNameMatch FindListName(const QVector<TListEntry>& AEntries, const QString& AName, qint64 ASelf)
{
    // A self match doesn't end the loop, so another entry with the name, found later, still gives
    // nmOther. Example: entries (1,"Red"), (2,"red"), with ASelf 1 and AName "RED", give nmOther.
    TNameMatch match = TNameMatch::nmNone;
    for (const TListEntry& entry : AEntries) {
        if (entry.Name.compare(AName, Qt::CaseInsensitive) != 0)
            continue;
        if (entry.Key != ASelf)
            return TNameMatch::nmOther;
        match = TNameMatch::nmSelf;
    }
    return match;
}

int NameLengthLimit(int AFieldSize)
{
    // A zero or negative size falls back to ListNameSize.
    return AFieldSize > 0 ? AFieldSize : ListNameSize;
}

QString RenameCountryInRecordsSql()
{
    return QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = ? WHERE COU_ID = ?");
}

QString CountryInUseSql()
{
    return QStringLiteral("SELECT FIRST 1 1 FROM STM_COLLECTION WHERE COU_ID = ?");
}

QString DeleteKeywordLinksSql()
{
    return QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE KEY_ID = ?");
}
