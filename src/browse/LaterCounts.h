#pragma once

#include "platform/db/DataSet.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class TBackgroundStatements;
class TFbConnection;

// Aggregates beside the page (the record count of a search, the view-by list's and the
// status tree's counts) that start after the page has shown: they run on an attachment of
// their own, each result is kept in the counts cache, and it is handed over only when no
// data was written while it ran (TFbConnection::DataVersion). A batch that saw data change
// under it runs again against the data as it now stands, so a count shown is never older
// than the last write. One batch at a time: a newer Start or a Cancel drops the running one.
//
// Ownership: a QObject owned by the loader or list that uses it; the connection is not
// owned and must outlive it (its batches are dropped and waited for before it disconnects).
// Threading: user-interface thread; the statements run on workers.
class TLaterCounts : public QObject
{
    Q_OBJECT
public:
    using TArrived = std::function<void(const QVector<TDataSetFetch>& AFetches)>;
    using TFailed = std::function<void(const QString& AMessage)>;

    // AConnection: the window's connection, whose file and parameters the batches use as
    // they stand at each start; may be null (nothing then runs).
    explicit TLaterCounts(TFbConnection* AConnection, QObject* AParent = nullptr);
    ~TLaterCounts() override;

    // Whether a result of every statement is kept for the data as it stands; AFetches (may
    // be null) receives them in the order of the statements.
    bool Kept(const QStringList& AStatements, QVector<TDataSetFetch>* AFetches = nullptr) const;
    // Runs AStatements later. AArrived gets their results, true of the data as it stands
    // when they arrive; AFailed the engine's message of the first that failed.
    void Start(const QStringList& AStatements, TArrived AArrived, TFailed AFailed);
    // Drops the running batch; with AWait also waits until its worker has ended.
    void Cancel(bool AWait);
    // Whether a batch runs whose results will still arrive.
    bool Running() const;

private:
    void Run(const QStringList& AStatements, const TArrived& AArrived, const TFailed& AFailed);

    TFbConnection* FConnection;
    TBackgroundStatements* FStatements;
};
