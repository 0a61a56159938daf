#pragma once

#include "browse/CollectionFields.h"
#include "platform/db/SaveTransaction.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QPainter;
class TFbConnection;
class TImageList;

// How the three status icons (have, wish, trade) of a record sit in its Status cell.
enum class TStatusIconLayout {
    Row, // side by side, one pixel apart
    Stacked // one above the other, one pixel apart
};

// Where a Status cell draws its icons: the rectangle the icons start in (their top left
// corner is Area's top left plus one pixel), their layout and their side.
struct TStatusIconGeometry
{
    TStatusIconLayout Layout = TStatusIconLayout::Row;
    QRect Area;
    int IconSize = 32;
};

// The geometry of a Status cell in a view of the Collection window (cvDetail ...
// cvCardPicture). ACell is the cell (table views) or the value part of the card row;
// ACardWidth the card's width (card views). Icons shrink to fit the cell's height, so
// stacked ones never overlap.
TStatusIconGeometry StatusIconGeometry(int AView, const QRect& ACell, int AIconSize, int ACardWidth = 0);
// The rectangle icon AIndex (0 have, 1 wish, 2 trade) is drawn in.
QRect StatusIconRect(const TStatusIconGeometry& AGeometry, int AIndex);
// The system status a click at APoint toggles: "1", "2", "3", or empty between and
// beside the icons. A row of icons takes the cell's whole height.
QString StatusIconAt(const TStatusIconGeometry& AGeometry, const QPoint& APoint);
// The area the hand cursor shows over: the icons and the gaps between them.
bool StatusIconAreaContains(const TStatusIconGeometry& AGeometry, const QPoint& APoint);
// Draws the three icons, each "on" when AStatusId holds its index.
void PaintStatusIcons(
    QPainter& APainter, const TStatusIconGeometry& AGeometry, const QString& AStatusId, const TImageList& AImages);

// STATUS_ID texts: comma-joined SYS_INDEX values of the record's system statuses.
bool HasSystemStatus(const QString& AStatusId, const QString& ASysIndex);
QString AddStatusIndex(const QString& AStatusId, const QString& ASysIndex);
QString RemoveStatusIndex(const QString& AStatusId, const QString& ASysIndex);
// STATUS_NAME of a STATUS_ID: the system statuses' names as stored now, in the same
// order, comma-joined; ANames maps SYS_INDEX to name (SystemStatusNames).
QString StatusNameOf(const QString& AStatusId, const QHash<QString, QString>& ANames);
QHash<QString, QString> SystemStatusNames(TFbConnection& AConnection);

// A click on a status check of the picker: in the three-state list empty, checked (1),
// unchecked (0), empty again; in the two-state list checked and unchecked.
QVariant NextStatusCheck(const QVariant& ACurrent, bool AThreeState);

// One status to set on or remove from records; SysIndex for a system status.
struct TStatusLinkChange
{
    qint64 StatusId = 0;
    bool Set = true;
    QString SysIndex;
};

// Writes the links of ARecords in one transaction on AConnection: with
// ARemoveExisting every link of the records goes first; then each change removes the
// status from the records or links it to those that lack it (no record gets a second
// link to a status). Nothing else of the records is written. On a failure nothing was
// changed; the result tells why. ABeforeCommit runs last inside the transaction
// (tests make it fail).
TSaveResult WriteStatusLinks(TFbConnection& AConnection, const QList<qint64>& ARecords,
    const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting, QStringList& AReconcileErrors,
    const TSaveStatements& ABeforeCommit = {});
// STATUS_ID of a record after such a write.
QString StatusIdAfter(const QString& AStatusId, const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting);

// The ID of the system status ASysIndex ("1" have, "2" wish, "3" trade); raises EError
// with a message for the user when the collection lacks it.
qint64 SystemStatusId(TFbConnection& AConnection, const QString& ASysIndex);

// Toggles system status ASysIndex of one record (one committed transaction). Returns the
// record's new STATUS_ID and, in ANewName, its new STATUS_NAME (every system status it
// now has, by name).
QString ToggleSystemStatusLink(
    TFbConnection& AConnection, qint64 ARecordId, const QString& ASysIndex, QString& ANewName);
