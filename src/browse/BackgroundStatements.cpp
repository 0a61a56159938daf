/*
 * Runs batches of statements, or work of the caller's own, on a thread-pool worker over a
 * connection opened from the given parameters, and hands the fetches back on the user-interface
 * thread through a queued call. A generation counter decides whether an arriving result still
 * counts; every start, cancel and hold bumps it, and Arrived drops any result whose generation is
 * older. Every instance is entered in a process-wide list, so TForegroundWork can Hold each
 * running batch when foreground work begins and Resume it when the outermost scope ends, which
 * reruns it from its start. Finished batches are pruned from FBatches on each start, arrival and
 * wait.
 */
#include "browse/BackgroundStatements.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace {

// Every instance, told when foreground work begins and ends (user-interface thread).
QList<TBackgroundStatements*>& Instances()
{
    // The constructor adds each instance and the destructor removes it; only the user-interface
    // thread touches the list, and it has no lock.
    static QList<TBackgroundStatements*> instances;
    return instances;
}

// Nesting depth of live TForegroundWork scopes: only the step from 0 to 1 holds batches, and only
// the step back to 0 resumes them.
int GForegroundDepth = 0;

} // namespace

TBackgroundStatements::TBackgroundStatements(QObject* AParent, TFbConnection* AWatched)
    : QObject(AParent)
{
    Instances() << this;
    if (AWatched)
        connect(AWatched, &TFbConnection::BeforeDisconnect, this, [this] { Cancel(true); });
}

TBackgroundStatements::~TBackgroundStatements()
{
    Instances().removeOne(this);
    Cancel(true);
}

void TBackgroundStatements::Start(const TFbConnectionParams& AParams, const QStringList& AStatements, TArrived AArrived)
{
    StartWork(
        AParams,
        [AStatements](TFbConnection& AConnection, const std::atomic_bool& ADropped) {
            QVector<TDataSetFetch> fetches;
            for (const QString& statement : AStatements) {
                // Checked before each statement, so a dropped batch stops between statements; the
                // statement in progress is stopped by CancelOperation in DropBatches.
                if (ADropped)
                    break;
                fetches << TDataSet::Fetch(&AConnection, statement, {});
                // A failed fetch ends the batch: with three statements where the second fails, two
                // fetches come back and the last one carries the Error.
                if (!fetches.last().Error.isEmpty())
                    break;
            }
            return fetches;
        },
        std::move(AArrived));
}

void TBackgroundStatements::StartWork(const TFbConnectionParams& AParams, TWork AWork, TArrived AArrived)
{
    // Drops the previous batch without waiting for it, so its worker may still be running; this is
    // why FBatches can hold several entries.
    Cancel(false);
    ForgetFinished();
    FRunning = true;
    FArrived = std::move(AArrived);
    // Bumped again after Cancel's own bump, so this batch has a generation of its own and a queued
    // result of the previous batch compares unequal.
    ++FGeneration;
    // During foreground work the work is only parked; TForegroundWork's destructor calls Resume,
    // which sees FRunning and runs it.
    if (TForegroundWork::Active()) {
        FWaiting = { AParams, std::move(AWork) };
        FWaits = true;
        return;
    }
    Run(AParams, AWork);
}

void TBackgroundStatements::Run(const TFbConnectionParams& AParams, const TWork& AWork)
{
    // Kept so that Hold can park exactly this work and these parameters for a rerun.
    FRunningWork = { AParams, AWork };
    const quint64 generation = FGeneration;
    // The connection and the dropped flag are shared by the worker lambda and the TBatch entry, so
    // either side may outlive the other.
    auto connection = std::make_shared<TFbConnection>();
    auto dropped = std::make_shared<std::atomic_bool>(false);
    connection->SetParams(AParams);
    // QPointer lets the queued call see that this object was destroyed before the result arrived.
    QPointer<TBackgroundStatements> self(this);
    const QFuture<void> future = QtConcurrent::run([self, connection, dropped, AWork, generation] {
        QVector<TDataSetFetch> fetches;
        // Only std::exception is caught; its message becomes a single fetch with the Error set,
        // whether Open, the work or Close threw.
        try {
            connection->Open();
            fetches = AWork(*connection, *dropped);
            connection->Close();
        } catch (const std::exception& e) {
            TDataSetFetch failed;
            failed.Error = QString::fromUtf8(e.what());
            fetches << failed;
        }
        // A dropped batch posts nothing; Arrived's generation check would discard its result
        // anyway.
        if (*dropped)
            return;
        // Queued on qApp, which lives on the user-interface thread, so Arrived runs there.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, fetches] {
                if (self)
                    self->Arrived(generation, fetches);
            },
            Qt::QueuedConnection);
    });
    FBatches << TBatch { future, connection, dropped };
}

void TBackgroundStatements::WaitForWorkers()
{
    // Blocks the calling thread until every worker, a dropped one too, has returned.
    for (TBatch& batch : FBatches)
        batch.Future.waitForFinished();
    ForgetFinished();
}

void TBackgroundStatements::Arrived(quint64 AGeneration, const QVector<TDataSetFetch>& AFetches)
{
    ForgetFinished();
    // A result counts only for the current generation, and only while no Cancel or earlier arrival
    // has cleared FRunning.
    if (AGeneration != FGeneration || !FRunning)
        return;
    // Cleared before the handler runs, so Running() reads false inside it.
    FRunning = false;
    // The handler may start the next batch; it must not be the one being called.
    const TArrived arrived = std::move(FArrived);
    FArrived = nullptr;
    if (arrived)
        arrived(AFetches);
}

void TBackgroundStatements::Hold()
{
    // There is nothing to hold when no batch counts, or when the batch already waits because it
    // was started during foreground work.
    if (!FRunning || FWaits)
        return;
    // Dropped like a cancelled batch; the work itself is kept.
    FWaiting = FRunningWork;
    FWaits = true;
    // DropBatches bumps FGeneration, so even a result already queued is ignored; FRunning stays
    // true, which lets Resume rerun the work.
    DropBatches();
}

void TBackgroundStatements::Resume()
{
    if (!FWaits)
        return;
    FWaits = false;
    const TWaiting waiting = std::move(FWaiting);
    FWaiting = {};
    if (!FRunning)
        return;
    // The stopped one has ended first: a check of a mark must never run twice at once.
    WaitForWorkers();
    // Run picks up the current FGeneration, which Hold bumped, so the rerun's results are the ones
    // that count.
    Run(waiting.Params, waiting.Work);
}

void TBackgroundStatements::Cancel(bool AWait)
{
    FRunning = false;
    FArrived = nullptr;
    FWaits = false;
    FWaiting = {};
    DropBatches();
    // Without AWait the workers may still be running; the dropped flag and the generation bump
    // keep their results from arriving.
    if (AWait)
        WaitForWorkers();
}

void TBackgroundStatements::DropBatches()
{
    ++FGeneration;
    for (const TBatch& batch : std::as_const(FBatches)) {
        *batch.Dropped = true;
        // Every batch gets the flag, so a worker that is just finishing skips its queued call;
        // only an unfinished worker still has a statement to cancel.
        if (!batch.Future.isFinished())
            batch.Connection->CancelOperation();
    }
}

void TBackgroundStatements::ForgetFinished()
{
    // Walks backwards so that removeAt does not shift indices that are still to be visited.
    for (int i = FBatches.size() - 1; i >= 0; --i)
        if (FBatches.at(i).Future.isFinished())
            FBatches.removeAt(i);
}

TForegroundWork::TForegroundWork()
{
    // Post-increment: only the scope that finds the depth at 0 holds the instances.
    if (GForegroundDepth++ > 0)
        return;
    for (TBackgroundStatements* statements : std::as_const(Instances()))
        statements->Hold();
}

TForegroundWork::~TForegroundWork()
{
    if (--GForegroundDepth > 0)
        return;
    // A batch that resumes may start another instance's work; take a copy.
    const QList<TBackgroundStatements*> instances = Instances();
    for (TBackgroundStatements* statements : instances)
        if (Instances().contains(statements))
            statements->Resume();
}

bool TForegroundWork::Active()
{
    return GForegroundDepth > 0;
}
