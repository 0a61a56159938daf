/*
 * Handles the three system statuses of a collection record. It lays out, hit-tests and paints
 * their icons in a grid cell, edits the comma-separated text of a record's status indexes, and
 * writes status links to STM_COL_STA_LINK. StatusIconGeometry picks the icon size and area for a
 * view, and StatusIconRect places icon i inside that area; hit tests and painting all work from
 * those rectangles. WriteStatusLinks changes links for many records in one write, and
 * StatusIdAfter computes the matching index text. ToggleSystemStatusLink flips one link of one
 * record and re-reads that record's indexes and names.
 */
#include "collection/CollectionStatusAssign.h"

#include "collection/CollectionViewColumns.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"

#include <QPainter>

#include <algorithm>
#include <set>

namespace {

// The engine takes at most 1,500 values in one IN list.
constexpr int IdChunk = 1000;

QString JoinIds(const QList<qint64>& AIds, int AFrom, int ACount)
{
    // The last chunk stops at the end of the list: 2500 ids in chunks of 1000 give 0 to 999, 1000
    // to 1999 and 2000 to 2499.
    QStringList parts;
    for (int i = AFrom; i < AFrom + ACount && i < AIds.size(); ++i)
        parts << QString::number(AIds.at(i));
    return parts.join(QLatin1Char(','));
}

// The system status indexes as text; position i matches icon i and image offset i.
const QString SysIndexes[3] = { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") };

} // namespace

TStatusIconGeometry StatusIconGeometry(int AView, const QRect& ACell, int AIconSize, int ACardWidth)
{
    TStatusIconGeometry geometry;
    geometry.IconSize = AIconSize;
    geometry.Area = ACell;
    // Icons never reach past the cell: a low row gets smaller ones.
    geometry.IconSize = std::max(1, std::min(AIconSize, ACell.height() - 2));
    const int rowWidth = 3 * geometry.IconSize + 3;
    switch (AView) {
    case cvDetailPicture: {
        // For example, a cell 60 high gives (60 - 3) / 3 = 19, so a 16-pixel icon stays 16, while
        // a cell 30 high gives 9.
        geometry.Layout = TStatusIconLayout::Stacked;
        // Three icons and their gaps must fit the row; smaller rows get smaller icons.
        geometry.IconSize = std::max(1, std::min(AIconSize, (ACell.height() - 3) / 3));
        break;
    }
    case cvCardPicture: {
        // The row of icons is centred in the card.
        const int width = ACardWidth > 0 ? std::min(ACardWidth, ACell.width()) : ACell.width();
        // For example, with a card width of 200, a cell 300 wide and 16-pixel icons, the row is 51
        // wide and starts (200 - 51) / 2 = 74 pixels in.
        geometry.Area.setLeft(ACell.left() + std::max(0, (width - rowWidth) / 2));
        break;
    }
    default:
        break;
    }
    return geometry;
}

QRect StatusIconRect(const TStatusIconGeometry& AGeometry, int AIndex)
{
    const int size = AGeometry.IconSize;
    // Icons start one pixel in from the area's corner, with one pixel between them: at size 16 in
    // a row, icon 1 spans x from 18 to 33 relative to the area's left.
    const QPoint origin = AGeometry.Area.topLeft() + QPoint(1, 1);
    if (AGeometry.Layout == TStatusIconLayout::Stacked)
        return QRect(origin + QPoint(0, AIndex * (size + 1)), QSize(size, size));
    return QRect(origin + QPoint(AIndex * (size + 1), 0), QSize(size, size));
}

QString StatusIconAt(const TStatusIconGeometry& AGeometry, const QPoint& APoint)
{
    if (!AGeometry.Area.contains(APoint))
        return QString();
    for (int i = 0; i < 3; ++i) {
        const QRect icon = StatusIconRect(AGeometry, i);
        // In a row only x decides, so a point at any height within the area counts. The one-pixel
        // gaps between icons hit nothing.
        const bool hit = AGeometry.Layout == TStatusIconLayout::Row
            ? APoint.x() >= icon.left() && APoint.x() <= icon.right()
            : icon.contains(APoint);
        if (hit)
            return SysIndexes[i];
    }
    return QString();
}

bool StatusIconAreaContains(const TStatusIconGeometry& AGeometry, const QPoint& APoint)
{
    if (!AGeometry.Area.contains(APoint))
        return false;
    const QRect first = StatusIconRect(AGeometry, 0);
    const QRect last = StatusIconRect(AGeometry, 2);
    if (AGeometry.Layout == TStatusIconLayout::Row)
        return APoint.x() >= first.left() && APoint.x() <= last.right();
    return first.united(last).contains(APoint);
}

void PaintStatusIcons(
    QPainter& APainter, const TStatusIconGeometry& AGeometry, const QString& AStatusId, const TImageList& AImages)
{
    APainter.save();
    APainter.setClipRect(AGeometry.Area, Qt::IntersectClip);
    APainter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 3; ++i) {
        // Icon i takes the image i places after siHaveOn when the status is set, and the image i
        // places after siHaveOff when it is not.
        const int image
            = HasSystemStatus(AStatusId, SysIndexes[i]) ? TDMTessel::siHaveOn + i : TDMTessel::siHaveOff + i;
        APainter.drawPixmap(StatusIconRect(AGeometry, i), AImages.Pixmap(image));
    }
    APainter.restore();
}

bool HasSystemStatus(const QString& AStatusId, const QString& ASysIndex)
{
    // An empty index is never present; otherwise the test is a substring match on the text.
    return !ASysIndex.isEmpty() && AStatusId.contains(ASysIndex);
}

QString AddStatusIndex(const QString& AStatusId, const QString& ASysIndex)
{
    if (ASysIndex.isEmpty() || HasSystemStatus(AStatusId, ASysIndex))
        return AStatusId;
    // A new index is appended unsorted, so "1,3" with "2" gives "1,3,2"; an empty text gives the
    // index alone.
    const QString trimmed = AStatusId.trimmed();
    return trimmed.isEmpty() ? ASysIndex : trimmed + QLatin1Char(',') + ASysIndex;
}

QString RemoveStatusIndex(const QString& AStatusId, const QString& ASysIndex)
{
    if (ASysIndex.isEmpty())
        return AStatusId;
    QStringList kept;
    for (const QString& part : AStatusId.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (part.trimmed() != ASysIndex)
            kept << part.trimmed();
    return kept.join(QLatin1Char(','));
}

QString StatusNameOf(const QString& AStatusId, const QHash<QString, QString>& ANames)
{
    QStringList names;
    for (const QString& index : AStatusId.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << ANames.value(index.trimmed());
    return names.join(QLatin1Char(','));
}

QHash<QString, QString> SystemStatusNames(TFbConnection& AConnection)
{
    QHash<QString, QString> names;
    const TFbResult rows
        = AConnection.Select(QStringLiteral("SELECT SYS_INDEX, NAME FROM STM_STATUS WHERE (SYS = 1) ORDER BY ID"));
    for (const auto& row : rows.Rows) {
        const QString index = row.at(0).toString().trimmed();
        // When several system statuses share an index, the one with the lowest ID wins, since rows
        // come in ID order.
        if (!names.contains(index))
            names.insert(index, row.at(1).toString().trimmed());
    }
    return names;
}

QVariant NextStatusCheck(const QVariant& ACurrent, bool AThreeState)
{
    const bool empty = ACurrent.isNull() || !ACurrent.isValid();
    // Three-state cycles empty to 1, 1 to 0, and 0 or any other value back to empty. Two-state
    // turns 1 into 0 and everything else, empty included, into 1.
    if (AThreeState) {
        if (empty)
            return 1;
        return ACurrent.toInt() == 1 ? QVariant(0) : QVariant();
    }
    return !empty && ACurrent.toInt() == 1 ? 0 : 1;
}

TSaveResult WriteStatusLinks(TFbConnection& AConnection, const QList<qint64>& ARecords,
    const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting, QStringList& AReconcileErrors,
    const TSaveStatements& ABeforeCommit)
{
    // A record selected twice is written once.
    QList<qint64> records;
    {
        std::set<qint64> seen;
        for (qint64 id : ARecords)
            if (seen.insert(id).second)
                records << id;
    }
    auto write = [&](TFbTransaction& ATransaction) {
        for (int from = 0; from < records.size(); from += IdChunk) {
            const QString ids = JoinIds(records, from, IdChunk);
            // Replacing removes every link of the chunk's records first. Otherwise only the links
            // of statuses being cleared are deleted, one status at a time.
            if (ARemoveExisting)
                AConnection.Execute(
                    QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID IN (%1)").arg(ids), {}, &ATransaction);
            for (const TStatusLinkChange& change : AChanges) {
                if (change.Set)
                    continue;
                if (!ARemoveExisting)
                    AConnection.Execute(
                        QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE (COL_ID IN (%1)) AND (STA_ID = ?)").arg(ids),
                        { change.StatusId }, &ATransaction);
            }
        }
        auto insert = AConnection.Prepare(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), &ATransaction);
        for (const TStatusLinkChange& change : AChanges) {
            if (!change.Set)
                continue;
            for (int from = 0; from < records.size(); from += IdChunk) {
                std::set<qint64> linked;
                // With old links kept, the links already present are read first, so only missing
                // links are inserted. After a replace the chunk's links are gone and nothing is
                // read.
                if (!ARemoveExisting) {
                    const TFbResult existing = AConnection.Select(
                        QStringLiteral("SELECT COL_ID FROM STM_COL_STA_LINK WHERE (COL_ID IN (%1)) AND (STA_ID = ?)")
                            .arg(JoinIds(records, from, IdChunk)),
                        { change.StatusId }, &ATransaction);
                    for (const auto& row : existing.Rows)
                        linked.insert(row.at(0).toLongLong());
                }
                const int to = std::min<int>(records.size(), from + IdChunk);
                for (int i = from; i < to; ++i)
                    if (linked.insert(records.at(i)).second)
                        insert->Execute(ATransaction, { records.at(i), change.StatusId });
            }
        }
        // The caller's extra statements run after the link writes, on the same transaction.
        if (ABeforeCommit)
            ABeforeCommit(ATransaction);
    };
    return ApplyUpdatesAndCommit(AConnection, {}, AReconcileErrors, write);
}

QString StatusIdAfter(const QString& AStatusId, const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting)
{
    // Changes apply in order to the current text, or to an empty one when replacing: "1,3" with 2
    // set and 1 cleared gives "1,3,2", then "3,2".
    QString result = ARemoveExisting ? QString() : AStatusId;
    for (const TStatusLinkChange& change : AChanges)
        result = change.Set ? AddStatusIndex(result, change.SysIndex) : RemoveStatusIndex(result, change.SysIndex);
    return result;
}

qint64 SystemStatusId(TFbConnection& AConnection, const QString& ASysIndex)
{
    const QVariant id = AConnection.SelectValue(
        QStringLiteral("SELECT FIRST 1 ID FROM STM_STATUS WHERE (SYS = 1) AND (SYS_INDEX = ?) ORDER BY ID"),
        { ASysIndex.toInt() });
    if (!id.isValid())
        throw EError(QStringLiteral("The system status %1 cannot be found in this collection.").arg(ASysIndex));
    return id.toLongLong();
}

QString ToggleSystemStatusLink(
    TFbConnection& AConnection, qint64 ARecordId, const QString& ASysIndex, QString& ANewName)
{
    const qint64 statusId = SystemStatusId(AConnection, ASysIndex);
    const QString has = QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE (COL_ID = ?) AND (STA_ID = ?)");
    const bool linked = AConnection.SelectValue(has, { ARecordId, statusId }).toLongLong() > 0;
    QStringList reconcile;
    const TSaveResult saved
        = WriteStatusLinks(AConnection, { ARecordId }, { { statusId, !linked, ASysIndex } }, false, reconcile);
    if (!saved.Ok)
        throw EError(saved.ErrorText);
    // Both values as the main query computes them, so the grid and its exports agree.
    const TFbResult rows = AConnection.Select(
        QStringLiteral("SELECT STAT.SYS_INDEX, STAT.NAME FROM STM_COL_STA_LINK LNK JOIN STM_STATUS STAT ON "
                       "(STAT.ID = LNK.STA_ID) WHERE (STAT.SYS = 1) AND (LNK.COL_ID = ?) ORDER BY STAT.SYS_INDEX"),
        { ARecordId });
    QStringList indexes, names;
    for (const auto& row : rows.Rows) {
        indexes << row.at(0).toString().trimmed();
        names << row.at(1).toString().trimmed();
    }
    ANewName = names.join(QLatin1Char(','));
    return indexes.join(QLatin1Char(','));
}
