#pragma once

#include "platform/scan/ScanDevice.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One acquisition on a thread of its own, so the window keeps painting and its stop
// button works while the device delivers. Progress and Finished arrive on the thread
// that owns the job; results are read after Finished.
//
// Nothing waits for the worker: neither Cancel nor the destructor. A device can take
// long to notice a stop (or, with a faulty backend, never notice it), and a window must
// close at once all the same. The worker keeps what it needs (the device among it) and
// ends on its own; RunningScanJobs tells how many have not ended yet.
class TScanJob : public QObject
{
    Q_OBJECT

public:
    explicit TScanJob(
        std::shared_ptr<TScanDevice> ADevice, const TScanLimits& ALimits = {}, QObject* AParent = nullptr);
    // Stops a running acquisition and leaves its thread to end by itself.
    ~TScanJob() override;

    // Work on the finished picture that must not hold up the window's thread either
    // (encoding it, say). Runs on the worker after a successful acquisition; an exception
    // it raises fails the job with its text. Set before Start.
    void SetPostProcessing(std::function<QByteArray(const QImage&)> AWork);

    // Starts the acquisition; a job runs once.
    void Start();
    // Asks the device to stop at once; Finished follows with ErrorKind sekCancelled.
    // Safe from any thread and at any time; returns at once.
    void Cancel();

    // Started and not yet finished (Finished not yet delivered).
    bool IsRunning() const { return FStarted && !FFinished; }
    bool Succeeded() const;
    QImage Image() const;
    // Why the acquisition failed: the device's own text, the stop, or the size bound.
    QString ErrorText() const;
    std::optional<TScanErrorKind> ErrorKind() const;
    // What the post-processing returned.
    QByteArray PostProcessed() const;

signals:
    // 0..100, or -1 while the device does not know the picture's height.
    void Progress(int APercent);
    void Finished();

private:
    struct TState;

    void WorkerEnded();

    std::shared_ptr<TState> FState;
    bool FStarted = false;
    bool FFinished = false;
};

// Acquisitions whose thread has not ended yet, stopped ones included.
int RunningScanJobs();
