#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// Statements run on a worker over an attachment of their own, so that a long aggregate
// never holds the attachment the window reads through; the results come back on the
// window's thread. One batch at a time counts: a newer Start or a Cancel drops what an
// older batch brings (and asks the engine to stop it).
//
// Ownership: a QObject owned by the list or loader that uses it; each batch owns its
// attachment. Threading: Start, Cancel and the arrival run on the user-interface thread.
class TBackgroundStatements : public QObject
{
    Q_OBJECT
public:
    // The fetches in the order of the statements; a failed one carries its Error and the
    // statements after it are not run.
    using TArrived = std::function<void(const QVector<TDataSetFetch>& AFetches)>;

    // With AWatched, the running batch is dropped, and waited for, before that connection
    // leaves its file: a statement must not outlive the file it reads (a restore replaces
    // the file).
    explicit TBackgroundStatements(QObject* AParent = nullptr, TFbConnection* AWatched = nullptr);
    ~TBackgroundStatements() override;

    // Work of its own on the batch's attachment (open when it runs): fetches to hand over,
    // a failed one last. ADropped is set once nothing it brings is wanted any more.
    using TWork = std::function<QVector<TDataSetFetch>(TFbConnection& AConnection, const std::atomic_bool& ADropped)>;

    void Start(const TFbConnectionParams& AParams, const QStringList& AStatements, TArrived AArrived);
    void StartWork(const TFbConnectionParams& AParams, TWork AWork, TArrived AArrived);
    // Drops the running batch; with AWait returns only when every worker has ended (its
    // attachment closed), e.g. before the database file is closed or replaced.
    void Cancel(bool AWait);
    // Whether a batch runs whose results will still arrive.
    bool Running() const { return FRunning; }
    // Returns once every worker, a dropped one too, has ended; drops nothing.
    void WaitForWorkers();

private:
    struct TBatch
    {
        QFuture<void> Future;
        std::shared_ptr<TFbConnection> Connection;
        std::shared_ptr<std::atomic_bool> Dropped;
    };
    void Arrived(quint64 AGeneration, const QVector<TDataSetFetch>& AFetches);
    void ForgetFinished();

    QList<TBatch> FBatches;
    quint64 FGeneration = 0;
    bool FRunning = false;
    TArrived FArrived;
};
