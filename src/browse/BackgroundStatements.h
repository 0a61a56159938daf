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
// Work the user waits for goes first (TForegroundWork): while it runs, a batch started
// waits, and a running one is stopped and run again from its start once that work has
// ended. Its results arrive later, never wrong.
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
    friend class TForegroundWork;
    struct TBatch
    {
        QFuture<void> Future;
        std::shared_ptr<TFbConnection> Connection;
        std::shared_ptr<std::atomic_bool> Dropped;
    };
    // The work of the batch that counts, to run (again) once the foreground work has ended.
    struct TWaiting
    {
        TFbConnectionParams Params;
        TWork Work;
    };
    void Run(const TFbConnectionParams& AParams, const TWork& AWork);
    void Arrived(quint64 AGeneration, const QVector<TDataSetFetch>& AFetches);
    void ForgetFinished();
    // Whatever the running batches bring is dropped, and their statements cancelled.
    void DropBatches();
    // The foreground work began: the running batch is stopped and waits.
    void Hold();
    // It ended: the waiting batch runs.
    void Resume();

    QList<TBatch> FBatches;
    quint64 FGeneration = 0;
    bool FRunning = false;
    TArrived FArrived;
    TWaiting FWaiting;
    bool FWaits = false;
    // The work and parameters of the running batch, kept for a run from its start.
    TWaiting FRunningWork;
};

// Work the user waits for, such as the Statistics window's counts over the whole
// collection, while it lives: the statements of every TBackgroundStatements (the counts
// of other lists, a check of the file's marks) wait meanwhile. Beside it they read the
// same file through the engine's one page cache on the machine's few cores, and the
// user's work took several times what the engine alone needs for it, more the busier the
// machine. Nested scopes count as one. Threading: user-interface thread.
class TForegroundWork
{
public:
    TForegroundWork();
    ~TForegroundWork();
    TForegroundWork(const TForegroundWork&) = delete;
    TForegroundWork& operator=(const TForegroundWork&) = delete;

    static bool Active();
};
