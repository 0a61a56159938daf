#include "browse/BackgroundStatements.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

TBackgroundStatements::TBackgroundStatements(QObject* AParent, TFbConnection* AWatched)
    : QObject(AParent)
{
    if (AWatched)
        connect(AWatched, &TFbConnection::BeforeDisconnect, this, [this] { Cancel(true); });
}

TBackgroundStatements::~TBackgroundStatements()
{
    Cancel(true);
}

void TBackgroundStatements::Start(const TFbConnectionParams& AParams, const QStringList& AStatements, TArrived AArrived)
{
    StartWork(
        AParams,
        [AStatements](TFbConnection& AConnection, const std::atomic_bool& ADropped) {
            QVector<TDataSetFetch> fetches;
            for (const QString& statement : AStatements) {
                if (ADropped)
                    break;
                fetches << TDataSet::Fetch(&AConnection, statement, {});
                if (!fetches.last().Error.isEmpty())
                    break;
            }
            return fetches;
        },
        std::move(AArrived));
}

void TBackgroundStatements::StartWork(const TFbConnectionParams& AParams, TWork AWork, TArrived AArrived)
{
    Cancel(false);
    ForgetFinished();
    FRunning = true;
    FArrived = std::move(AArrived);
    const quint64 generation = ++FGeneration;
    auto connection = std::make_shared<TFbConnection>();
    auto dropped = std::make_shared<std::atomic_bool>(false);
    connection->SetParams(AParams);
    QPointer<TBackgroundStatements> self(this);
    const QFuture<void> future = QtConcurrent::run([self, connection, dropped, AWork, generation] {
        QVector<TDataSetFetch> fetches;
        try {
            connection->Open();
            fetches = AWork(*connection, *dropped);
            connection->Close();
        } catch (const std::exception& e) {
            TDataSetFetch failed;
            failed.Error = QString::fromUtf8(e.what());
            fetches << failed;
        }
        if (*dropped)
            return;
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
    for (TBatch& batch : FBatches)
        batch.Future.waitForFinished();
    ForgetFinished();
}

void TBackgroundStatements::Arrived(quint64 AGeneration, const QVector<TDataSetFetch>& AFetches)
{
    ForgetFinished();
    if (AGeneration != FGeneration || !FRunning)
        return;
    FRunning = false;
    // The handler may start the next batch; it must not be the one being called.
    const TArrived arrived = std::move(FArrived);
    FArrived = nullptr;
    if (arrived)
        arrived(AFetches);
}

void TBackgroundStatements::Cancel(bool AWait)
{
    FRunning = false;
    FArrived = nullptr;
    ++FGeneration;
    for (const TBatch& batch : std::as_const(FBatches)) {
        *batch.Dropped = true;
        if (!batch.Future.isFinished())
            batch.Connection->CancelOperation();
    }
    if (!AWait)
        return;
    for (TBatch& batch : FBatches)
        batch.Future.waitForFinished();
    FBatches.clear();
}

void TBackgroundStatements::ForgetFinished()
{
    for (int i = FBatches.size() - 1; i >= 0; --i)
        if (FBatches.at(i).Future.isFinished())
            FBatches.removeAt(i);
}
