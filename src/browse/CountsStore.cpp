#include "browse/CountsStore.h"

#include "browse/CountsCache.h"
#include "data/VeloraDataVersion.h"
#include "platform/AtomicFile.h"
#include "platform/db/FbConnection.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Raised when the layout of the stored file changes; a file of another layout is ignored.
constexpr quint32 StoreMagic = 0x56434E54; // "VCNT"
constexpr quint32 StoreLayout = 3;

void WriteFetch(QDataStream& AStream, const TDataSetFetch& AFetch)
{
    AStream << qint32(AFetch.Columns.size());
    for (const TDataSetFetch::TColumn& column : AFetch.Columns)
        AStream << column.Name << qint32(column.Type) << qint32(column.Size) << column.Required << column.Relation
                << column.Field;
    AStream << AFetch.Rows;
}

void ReadFetch(QDataStream& AStream, TDataSetFetch& AFetch)
{
    qint32 columns = 0;
    AStream >> columns;
    for (qint32 i = 0; i < columns && AStream.status() == QDataStream::Ok; ++i) {
        TDataSetFetch::TColumn column;
        qint32 type = 0;
        qint32 size = 0;
        AStream >> column.Name >> type >> size >> column.Required >> column.Relation >> column.Field;
        column.Type = TFieldType(type);
        column.Size = size;
        AFetch.Columns.append(column);
    }
    AStream >> AFetch.Rows;
}

void WriteState(QDataStream& AStream, const TVeloraFileState& AState)
{
    AStream << AState.Version << AState.Stamp;
}

TVeloraFileState ReadState(QDataStream& AStream)
{
    TVeloraFileState state;
    AStream >> state.Version >> state.Stamp;
    return state;
}

} // namespace

TCountsStore::TCountsStore(TFbConnection* AConnection, const QString& AFolder, QObject* AParent)
    : QObject(AParent)
    , FConnection(AConnection)
    , FFolder(AFolder)
{
    connect(FConnection, &TFbConnection::AfterConnect, this, [this] { Load(); });
    connect(FConnection, &TFbConnection::BeforeDisconnect, this, [this] { Save(); });
}

TCountsStore::~TCountsStore()
{
    Save();
}

QString TCountsStore::StoreFileName() const
{
    if (!FConnection)
        return QString();
    const QString database = FConnection->Params().Database;
    if (FFolder.isEmpty() || database.isEmpty())
        return QString();
    const QByteArray key
        = QCryptographicHash::hash(QFileInfo(database).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(FFolder).filePath(QString::fromLatin1(key) + QStringLiteral(".counts"));
}

int TCountsStore::Load()
{
    const QString fileName = StoreFileName();
    if (fileName.isEmpty() || !FConnection->Connected())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    try {
        const TVeloraFileState state = ReadVeloraFileState(FConnection);
        if (!state.Known())
            return 0;
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_6_0);
        quint32 magic = 0;
        quint32 layout = 0;
        QString database;
        stream >> magic >> layout >> database;
        if (stream.status() != QDataStream::Ok || magic != StoreMagic || layout != StoreLayout
            || database != QFileInfo(FConnection->Params().Database).absoluteFilePath())
            return 0;
        // The stamp of the last run that kept counts, and the number of writes since.
        if (!(ReadState(stream) == state))
            return 0;
        qint32 count = 0;
        stream >> count;
        QVector<QPair<QString, TDataSetFetch>> results;
        for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
            QString sql;
            TDataSetFetch fetch;
            stream >> sql;
            ReadFetch(stream, fetch);
            results.append({ sql, fetch });
        }
        // A cut or damaged file gives nothing rather than part of the counts.
        if (stream.status() != QDataStream::Ok)
            return 0;
        for (const auto& result : results)
            TCountsCache::Adopt(FConnection, result.first, result.second);
        return int(results.size());
    } catch (const std::exception& e) {
        qWarning("Stored counts not read: %s", e.what());
        return 0;
    }
}

void TCountsStore::Save()
{
    const QString fileName = StoreFileName();
    if (fileName.isEmpty() || !FConnection->Connected())
        return;
    const QVector<QPair<QString, TDataSetFetch>> results = TCountsCache::KeptResults(FConnection);
    try {
        // Whatever was kept for this file before no longer holds once a write moved it:
        // gone before the file is stamped, so no failure below can leave it to be taken.
        QFile::remove(fileName);
        if (results.isEmpty())
            return;
        // After every transaction of the program ended: the results above were fetched
        // after the last commit, so the file holds exactly the data they counted. The new
        // stamp is in the file before the counts are written with it.
        const TVeloraFileState state = StampVeloraFile(FConnection);
        if (!state.Known())
            return;
        QDir().mkpath(FFolder);
        TAtomicFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << StoreMagic << StoreLayout << QFileInfo(FConnection->Params().Database).absoluteFilePath();
        WriteState(stream, state);
        stream << qint32(results.size());
        for (const auto& result : results) {
            stream << result.first;
            WriteFetch(stream, result.second);
        }
        if (!file.commit())
            qWarning("Counts not stored in %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
    } catch (const std::exception& e) {
        qWarning("Counts not stored: %s", e.what());
    }
}
