#include "platform/scan/ScanJob.h"

#include <QThread>

#include <exception>
#include <sane/sane.h>

TScanJob::TScanJob(std::shared_ptr<TScanDevice> ADevice, const TScanLimits& ALimits, QObject* AParent)
    : QObject(AParent)
    , FDevice(std::move(ADevice))
    , FLimits(ALimits)
{ }

TScanJob::~TScanJob()
{
    if (FThread == nullptr)
        return;
    Cancel();
    FThread->wait();
    delete FThread;
}

void TScanJob::Start()
{
    if (FThread != nullptr)
        return;
    FThread = QThread::create([this] { Run(); });
    // The thread's own signal comes from the worker; delivered here it means every
    // result is written and may be read.
    connect(FThread, &QThread::finished, this, &TScanJob::Finished);
    FThread->start();
}

void TScanJob::Cancel()
{
    FAbort = true;
    if (FDevice)
        FDevice->Cancel();
}

bool TScanJob::IsRunning() const
{
    return FThread != nullptr && !FThread->isFinished();
}

void TScanJob::Run()
{
    try {
        if (!FDevice)
            throw EScanError::FromStatus(SANE_STATUS_INVAL);
        FImage = FDevice->Acquire(
            &FAbort, [this](int APercent) { emit Progress(APercent); }, FLimits);
    } catch (const EScanError& e) {
        FError = e.Kind();
        FErrorText = e.Message();
    } catch (const std::exception& e) {
        FError = TScanErrorKind::sekDevice;
        FErrorText = QString::fromLocal8Bit(e.what());
    }
    FDone = true;
}
