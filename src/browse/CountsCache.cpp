#include "browse/CountsCache.h"

#include "framework/TesBusyScope.h"
#include "platform/db/FbConnection.h"

namespace {

// A few filter states of each list are worth keeping; more only holds memory.
constexpr int MaxEntries = 32;

QString KeyOf(const TDataSet* ADataSet)
{
    const TFbConnection* connection = ADataSet->Connection();
    return (connection ? connection->Params().Database : QString()) + QLatin1Char('\n') + ADataSet->SQL();
}

} // namespace

void TCountsCache::OpenDataSet(TDataSet* ADataSet, TfrmVeloraDlgLoading* ADialog)
{
    if (ADataSet->Active())
        ADataSet->Close();
    const QString key = KeyOf(ADataSet);
    const quint64 version = TFbConnection::DataVersion();
    const auto found = FEntries.constFind(key);
    if (found != FEntries.constEnd() && found->DataVersion == version && ADataSet->Params.isEmpty()) {
        ADataSet->AdoptResult(found->Fetch);
        return;
    }
    QFuture<TDataSetFetch> fetch = ADataSet->OpenInBackground();
    WaitForWorker(fetch, ADialog);
    fetch.waitForFinished();
    const TDataSetFetch result = fetch.result();
    ADataSet->AdoptResult(result); // raises EDataSetError for a failed fetch
    if (FEntries.size() >= MaxEntries)
        FEntries.clear();
    // Kept only when nothing changed while it ran.
    if (version == TFbConnection::DataVersion() && ADataSet->Params.isEmpty())
        FEntries.insert(key, { version, result });
}

void TCountsCache::Clear()
{
    FEntries.clear();
}
