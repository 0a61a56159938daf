/*
 * Runs a batch of count statements on a TBackgroundStatements worker and, once every result is in,
 * stores each in a TCountsCache under the data version read when the batch started, then hands the
 * results to the caller. A caller uses Kept to skip the batch when the cache already answers,
 * Start to run one, and Cancel or the destructor to drop it.
 */
#include "browse/LaterCounts.h"

#include "browse/BackgroundStatements.h"
#include "browse/CountsCache.h"
#include "platform/db/FbConnection.h"

TLaterCounts::TLaterCounts(TFbConnection* AConnection, QObject* AParent)
    : QObject(AParent)
    , FConnection(AConnection)
    , FStatements(new TBackgroundStatements(this, AConnection))
{ }

TLaterCounts::~TLaterCounts()
{
    Cancel(true);
}

// Stops at the first statement with no kept result, so AFetches then holds only the results before
// it. An empty list gives true.
bool TLaterCounts::Kept(const QStringList& AStatements, QVector<TDataSetFetch>* AFetches) const
{
    if (AFetches)
        AFetches->clear();
    for (const QString& statement : AStatements) {
        TDataSetFetch fetch;
        if (!TCountsCache::IsKept(FConnection, statement, &fetch))
            return false;
        if (AFetches)
            *AFetches << fetch;
    }
    return true;
}

void TLaterCounts::Start(const QStringList& AStatements, TArrived AArrived, TFailed AFailed)
{
    if (!FConnection) {
        Cancel(false);
        return;
    }
    Run(AStatements, AArrived, AFailed);
}

void TLaterCounts::Run(const QStringList& AStatements, const TArrived& AArrived, const TFailed& AFailed)
{
    // Read before the start, so a write made during the batch shows as a different version when
    // the results arrive.
    const quint64 version = TFbConnection::DataVersion();
    FStatements->Start(FConnection->Params(), AStatements,
        [this, AStatements, AArrived, AFailed, version](const QVector<TDataSetFetch>& AFetches) {
            for (const TDataSetFetch& fetch : AFetches)
                if (!fetch.Error.isEmpty()) {
                    if (AFailed)
                        AFailed(fetch.Error);
                    return;
                }
            // With fewer results than statements the batch ends here and neither callback runs.
            if (AFetches.size() < AStatements.size())
                return;
            if (version != TFbConnection::DataVersion()) {
                // Data was written while the batch ran: its results may be out of date.
                Run(AStatements, AArrived, AFailed);
                return;
            }
            TCountsCache cache;
            for (int i = 0; i < AStatements.size(); ++i)
                cache.Keep(FConnection, AStatements.at(i), version, AFetches.at(i));
            if (AArrived)
                AArrived(AFetches);
        });
}

void TLaterCounts::Cancel(bool AWait)
{
    FStatements->Cancel(AWait);
}

bool TLaterCounts::Running() const
{
    return FStatements->Running();
}
