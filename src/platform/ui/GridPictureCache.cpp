/*
 * Decodes row pictures at a requested size and keeps them in a QCache whose cost is the scaled
 * image's byte size. Picture builds a "key|WxH" cache key and returns the cached image while the
 * source length still matches. Otherwise it fetches the bytes, decodes them through Decode, which
 * falls back to NoPicture, and inserts the result. Invalidate drops every size of one key by
 * prefix; RowKey derives those keys from a model row.
 */
#include "platform/ui/GridPictureCache.h"

#include "platform/ui/GridColumn.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

TGridPictureCache::TGridPictureCache(qint64 AByteBudget)
    : FBudget(std::max<qint64>(AByteBudget, 1))
{
    // QCache counts costs in int; one unit per byte still allows two gigabytes.
    FCache.setMaxCost(qsizetype(FBudget));
}

QString TGridPictureCache::CacheKey(const QString& AKey, const QSize& ASize)
{
    // For example, key "42" at 64x48 gives "42|64x48"; Invalidate relies on the '|' to tell key
    // "4" apart from "42".
    return AKey + QLatin1Char('|') + QString::number(ASize.width()) + QLatin1Char('x')
        + QString::number(ASize.height());
}

QImage TGridPictureCache::Picture(const QString& AKey, const QSize& ASize, const QByteArray& ABytes)
{
    return Picture(AKey, ASize, [&ABytes] { return ABytes; });
}

QImage TGridPictureCache::Picture(const QString& AKey, const QSize& ASize, const std::function<QByteArray()>& ABytes)
{
    // An empty size returns a null image without fetching bytes or touching the cache.
    if (ASize.isEmpty())
        return QImage();
    const QString key = CacheKey(AKey, ASize);
    QByteArray bytes;
    bool fetched = false;
    if (TEntry* entry = FCache.object(key)) {
        // A cheap check against a picture replaced under the same key: the length is
        // known without copying or hashing the data.
        bytes = ABytes ? ABytes() : QByteArray();
        fetched = true;
        if (entry->SourceLength == bytes.size())
            return entry->Image;
    }
    if (!fetched && ABytes)
        bytes = ABytes();
    auto entry = new TEntry;
    entry->SourceLength = bytes.size();
    entry->Image = Decode(bytes, ASize, entry->IsNoPicture);
    const QImage result = entry->Image;
    // The cost is at least one so that even a null image counts against the budget.
    const qsizetype cost = std::max<qsizetype>(result.sizeInBytes(), 1);
    // An image larger than the whole budget is shown but not kept.
    if (!FCache.insert(key, entry, cost))
        return result;
    return result;
}

QImage TGridPictureCache::Decode(const QByteArray& ABytes, const QSize& ASize, bool& AFailed)
{
    // Reported as failed until a read succeeds; empty bytes give the placeholder without counting
    // as a decode.
    AFailed = true;
    if (ABytes.isEmpty())
        return NoPicture(ASize);
    ++FDecodeCount;
    try {
        QByteArray data = ABytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        // Large photos are decoded straight at the size shown where the format allows it.
        const QSize full = reader.size();
        // For example, a 4000x3000 photo for a 200x200 cell is read as 200x150; pictures smaller
        // than the size are never enlarged.
        if (full.isValid() && (full.width() > ASize.width() || full.height() > ASize.height()))
            reader.setScaledSize(full.scaled(ASize, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (image.isNull())
            return NoPicture(ASize);
        // A second scaling covers readers that did not honour the scaled size.
        if (image.width() > ASize.width() || image.height() > ASize.height())
            image = image.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        AFailed = false;
        return image;
    } catch (...) {
        return NoPicture(ASize);
    }
}

void TGridPictureCache::Invalidate(const QString& AKey)
{
    const QString prefix = AKey + QLatin1Char('|');
    const QList<QString> keys = FCache.keys();
    for (const QString& key : keys) {
        if (key.startsWith(prefix))
            FCache.remove(key);
    }
}

void TGridPictureCache::Clear()
{
    FCache.clear();
}

QImage TGridPictureCache::NoPicture(const QSize& ASize)
{
    // The placeholder is square with the smaller side, at least 1: for 200x150 it is 150 square,
    // its frame inset 30 on each side, and its pen 3.75 wide.
    const int side = std::max(1, std::min(ASize.width(), ASize.height()));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(190, 190, 190));
    pen.setWidthF(std::max(1.0, side / 40.0));
    painter.setPen(pen);
    const QRectF frame = QRectF(image.rect()).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
    painter.drawRect(frame);
    // A landscape sketch: hill and sun, the usual sign for "picture".
    QPainterPath hill;
    hill.moveTo(frame.left(), frame.bottom());
    hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
    hill.lineTo(frame.right(), frame.bottom());
    painter.drawPath(hill);
    painter.drawEllipse(QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.25),
        frame.width() * 0.1, frame.width() * 0.1);
    return image;
}

QString TGridPictureCache::RowKey(const QAbstractItemModel* AModel, const QString& AKeyFieldName, int ARow)
{
    const int keyColumn = GridModelColumn(AModel, AKeyFieldName);
    if (keyColumn >= 0) {
        const QVariant key = AModel->index(ARow, keyColumn).data(Qt::EditRole);
        if (!key.isNull())
            return key.toString();
    }
    // For example, row 7 with no key gives "#7"; such keys follow the row number, so they change
    // when rows move.
    return QLatin1Char('#') + QString::number(ARow);
}
