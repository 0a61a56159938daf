#include "platform/scan/ScanJob.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>
#include <sane/sane.h>
#include <thread>

namespace {

std::atomic_int GRunningJobs { 0 };

} // namespace

// What the worker needs and what it leaves behind. Shared by the job and its thread, so
// either may go first.
struct TScanJob::TState
{
    std::mutex Mutex;
    // Released by the worker when it ends, so the device is closed on no window's thread
    // once nobody else holds it.
    std::shared_ptr<TScanDevice> Device;
    TScanLimits Limits;
    std::function<QByteArray(const QImage&)> PostProcessing;
    std::atomic_bool Abort { false };
    // Written by the worker before it ends; read on the job's thread after Finished.
    QImage Image;
    QByteArray PostProcessed;
    std::optional<TScanErrorKind> Error;
    QString ErrorText;
    bool Done = false;
    // The job while it exists; touched on the job's thread only.
    TScanJob* Job = nullptr;
};

TScanJob::TScanJob(std::shared_ptr<TScanDevice> ADevice, const TScanLimits& ALimits, QObject* AParent)
    : QObject(AParent)
    , FState(std::make_shared<TState>())
{
    FState->Device = std::move(ADevice);
    FState->Limits = ALimits;
    FState->Job = this;
}

TScanJob::~TScanJob()
{
    FState->Job = nullptr;
    if (IsRunning())
        Cancel();
}

void TScanJob::SetPostProcessing(std::function<QByteArray(const QImage&)> AWork)
{
    if (!FStarted)
        FState->PostProcessing = std::move(AWork);
}

void TScanJob::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    ++GRunningJobs;
    const std::shared_ptr<TState> state = FState;
    QThread* thread = QThread::create([state] {
        std::shared_ptr<TScanDevice> device;
        {
            std::lock_guard<std::mutex> lock(state->Mutex);
            device = state->Device;
        }
        // Progress goes through the thread object, which lives on the job's thread until
        // the worker has ended, and reaches the job only while it exists.
        QThread* self = QThread::currentThread();
        try {
            if (!device)
                throw EScanError::FromStatus(SANE_STATUS_INVAL);
            state->Image = device->Acquire(
                &state->Abort,
                [state, self](int APercent) {
                    QMetaObject::invokeMethod(
                        self,
                        [state, APercent] {
                            if (state->Job != nullptr)
                                emit state->Job->Progress(APercent);
                        },
                        Qt::QueuedConnection);
                },
                state->Limits);
            if (state->PostProcessing)
                state->PostProcessed = state->PostProcessing(state->Image);
        } catch (const EScanError& e) {
            state->Image = QImage();
            state->Error = e.Kind();
            state->ErrorText = e.Message();
        } catch (const std::exception& e) {
            state->Image = QImage();
            state->Error = TScanErrorKind::sekDevice;
            state->ErrorText = QString::fromUtf8(e.what());
        }
        state->Done = true;
        {
            std::lock_guard<std::mutex> lock(state->Mutex);
            state->Device.reset();
        }
        device.reset();
        --GRunningJobs;
    });
    // The thread's own signal comes from the worker; delivered here it means every result
    // is written and may be read. The thread object goes once it has been delivered.
    connect(thread, &QThread::finished, this, &TScanJob::WorkerEnded);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TScanJob::WorkerEnded()
{
    FFinished = true;
    emit Finished();
}

void TScanJob::Cancel()
{
    FState->Abort = true;
    std::shared_ptr<TScanDevice> device;
    {
        std::lock_guard<std::mutex> lock(FState->Mutex);
        device = FState->Device;
    }
    // The library's stop may wait for a backend's reader to end; a helper thread waits
    // for it, never the caller's.
    // Only this job's acquisition: the helper may come late, when the device already
    // takes another picture. The state keeps the flag alive for it.
    if (device)
        std::thread([device, state = FState] { device->Cancel(&state->Abort); }).detach();
}

bool TScanJob::Succeeded() const
{
    return FFinished && FState->Done && !FState->Error;
}

QImage TScanJob::Image() const
{
    return FFinished ? FState->Image : QImage();
}

QString TScanJob::ErrorText() const
{
    return FFinished ? FState->ErrorText : QString();
}

std::optional<TScanErrorKind> TScanJob::ErrorKind() const
{
    return FFinished ? FState->Error : std::nullopt;
}

QByteArray TScanJob::PostProcessed() const
{
    return FFinished ? FState->PostProcessed : QByteArray();
}

int RunningScanJobs()
{
    return GRunningJobs;
}
