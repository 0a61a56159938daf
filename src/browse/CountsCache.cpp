/*
 * Keeps the results of aggregate statements in one table shared by the whole process, keyed by
 * database path, attachment serial and SQL text. Each result is tagged with the data version it
 * was fetched at, and it counts only while TFbConnection::DataVersion still equals that tag.
 * OpenDataSet first tries OpenKept; on a miss it fetches on a worker and hands the result to Keep.
 * KeptResults and Adopt let a store carry results across runs, and KeepAcrossCommit moves the tags
 * past one harmless commit.
 */
#include "browse/CountsCache.h"

#include "framework/TesBusyScope.h"
#include "platform/db/FbConnection.h"

namespace {

// A few filter states of each list are worth keeping; more only holds memory.
constexpr int MaxEntries = 64;

// The file and the attachment: a file opened again (restored, or another copy at the same
// path) may hold other data, though no write of this program moved the data version.
QString KeyOf(const TFbConnection* AConnection, const QString& ASql)
{
    // With no connection the key is a newline followed by the statement.
    if (!AConnection)
        return QLatin1Char('\n') + ASql;
    return AConnection->Params().Database + QLatin1Char('\n') + QString::number(AConnection->AttachSerial())
        + QLatin1Char('\n') + ASql;
}

QString KeyOf(const TDataSet* ADataSet)
{
    return KeyOf(ADataSet->Connection(), ADataSet->SQL());
}

} // namespace

QHash<QString, TCountsCache::TEntry>& TCountsCache::Entries()
{
    // A function-local static, so every TCountsCache value reads and writes this one table.
    static QHash<QString, TEntry> entries;
    return entries;
}

bool TCountsCache::IsKept(const TFbConnection* AConnection, const QString& ASql, TDataSetFetch* AFetch)
{
    const auto found = Entries().constFind(KeyOf(AConnection, ASql));
    if (found == Entries().constEnd() || found->DataVersion != TFbConnection::DataVersion())
        return false;
    if (AFetch)
        *AFetch = found->Fetch;
    return true;
}

bool TCountsCache::OpenKept(TDataSet* ADataSet)
{
    const auto found = Entries().constFind(KeyOf(ADataSet));
    // The key holds only the SQL text, so a dataset with parameters is never served from the
    // table, since its parameter values are not part of the key.
    if (found == Entries().constEnd() || found->DataVersion != TFbConnection::DataVersion()
        || !ADataSet->Params.isEmpty())
        return false;
    if (ADataSet->Active())
        ADataSet->Close();
    ADataSet->AdoptResult(found->Fetch);
    return true;
}

void TCountsCache::OpenDataSet(TDataSet* ADataSet, TfrmVeloraDlgLoading* ADialog)
{
    if (OpenKept(ADataSet))
        return;
    if (ADataSet->Active())
        ADataSet->Close();
    // The version is read before the fetch, so a commit made during the fetch makes Keep drop the
    // result.
    const quint64 version = TFbConnection::DataVersion();
    QFuture<TDataSetFetch> fetch = ADataSet->OpenInBackground();
    WaitForWorker(fetch, ADialog);
    fetch.waitForFinished();
    const TDataSetFetch result = fetch.result();
    ADataSet->AdoptResult(result); // raises EDataSetError for a failed fetch
    if (ADataSet->Params.isEmpty())
        Keep(ADataSet->Connection(), ADataSet->SQL(), version, result);
}

void TCountsCache::Keep(
    const TFbConnection* AConnection, const QString& ASql, quint64 ADataVersion, const TDataSetFetch& AFetch)
{
    // Kept only when nothing changed while it ran.
    if (!AFetch.Error.isEmpty() || ADataVersion != TFbConnection::DataVersion())
        return;
    // A full table is emptied whole. With 64 entries, the next insert leaves just one.
    if (Entries().size() >= MaxEntries)
        Entries().clear();
    Entries().insert(KeyOf(AConnection, ASql), { ADataVersion, AFetch });
}

void TCountsCache::Clear()
{
    Entries().clear();
}

QVector<QPair<QString, TDataSetFetch>> TCountsCache::KeptResults(const TFbConnection* AConnection)
{
    // The prefix is the key with no statement, so mid() returns the SQL text alone.
    const QString prefix = KeyOf(AConnection, QString());
    QVector<QPair<QString, TDataSetFetch>> results;
    for (auto it = Entries().constBegin(); it != Entries().constEnd(); ++it)
        if (it->DataVersion == TFbConnection::DataVersion() && it.key().startsWith(prefix))
            results.append({ it.key().mid(prefix.size()), it->Fetch });
    return results;
}

void TCountsCache::Adopt(const TFbConnection* AConnection, const QString& ASql, const TDataSetFetch& AFetch)
{
    // A temporary is used because Keep is not static, though it uses only the shared table.
    TCountsCache().Keep(AConnection, ASql, TFbConnection::DataVersion(), AFetch);
}

void TCountsCache::KeepAcrossCommit(quint64 ABefore)
{
    // With ABefore 7 and the version now 8, tags of 7 become 8. If the version is 9, nothing
    // changes and those entries stay stale.
    if (TFbConnection::DataVersion() != ABefore + 1)
        return;
    for (TEntry& entry : Entries())
        if (entry.DataVersion == ABefore)
            entry.DataVersion = ABefore + 1;
}
