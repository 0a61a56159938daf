#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QAbstractItemModel;

// Decoded pictures of grid rows, scaled to the size a view asks for, so that painting
// and scrolling never decode a picture twice. Keyed by (row key, size); a picture whose
// stored length changed since it was decoded is decoded again. Entries beyond the byte
// budget are dropped, least recently used first.
//
// A picture that cannot be decoded (empty, truncated, not a picture) gives the "no
// picture" image of that size; nothing here throws. Owned by the view (or shared by
// several views of one window); user-interface thread only.
class TGridPictureCache
{
public:
    explicit TGridPictureCache(qint64 AByteBudget = 64 * 1024 * 1024);

    // The picture of a row fitted into ASize (aspect ratio kept). ABytes is asked for
    // only when the picture is not cached yet, so a caller can fetch lazily.
    QImage Picture(const QString& AKey, const QSize& ASize, const std::function<QByteArray()>& ABytes);
    QImage Picture(const QString& AKey, const QSize& ASize, const QByteArray& ABytes);

    // Forget every size of one row (its picture changed) or everything.
    void Invalidate(const QString& AKey);
    void Clear();

    // The key of a row of AModel: the value of its key field, or "#" and the row number
    // when there is no key field or its value is null.
    static QString RowKey(const QAbstractItemModel* AModel, const QString& AKeyFieldName, int ARow);

    // Neutral placeholder for rows without a usable picture.
    static QImage NoPicture(const QSize& ASize);

    qint64 ByteBudget() const { return FBudget; }
    // Number of pictures decoded so far (a view can show its cache is doing its job).
    int DecodeCount() const { return FDecodeCount; }

private:
    struct TEntry
    {
        QImage Image;
        qsizetype SourceLength = 0;
        bool IsNoPicture = false;
    };

    static QString CacheKey(const QString& AKey, const QSize& ASize);
    QImage Decode(const QByteArray& ABytes, const QSize& ASize, bool& AFailed);

    qint64 FBudget;
    QCache<QString, TEntry> FCache; // cost in bytes of the scaled image
    int FDecodeCount = 0;
};
