#pragma once

#include "platform/scan/ScanDevice.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QThread;

// One acquisition on a thread of its own, so the window keeps painting and its stop
// button works while the device delivers. Progress and Finished arrive on the thread
// that owns the job; results are read after Finished.
class TScanJob : public QObject
{
    Q_OBJECT

public:
    explicit TScanJob(
        std::shared_ptr<TScanDevice> ADevice, const TScanLimits& ALimits = {}, QObject* AParent = nullptr);
    // Stops a running acquisition and waits for its thread.
    ~TScanJob() override;

    // Starts the acquisition; a job runs once.
    void Start();
    // Asks the device to stop at once; Finished follows with ErrorKind sekCancelled.
    // Safe from any thread and at any time.
    void Cancel();

    bool IsRunning() const;
    bool Succeeded() const { return FDone && !FError; }
    QImage Image() const { return FImage; }
    // Why the acquisition failed: the device's own text, the stop, or the size bound.
    QString ErrorText() const { return FErrorText; }
    std::optional<TScanErrorKind> ErrorKind() const { return FError; }

signals:
    // 0..100, or -1 while the device does not know the picture's height.
    void Progress(int APercent);
    void Finished();

private:
    void Run();

    std::shared_ptr<TScanDevice> FDevice;
    TScanLimits FLimits;
    QThread* FThread = nullptr;
    std::atomic_bool FAbort { false };
    // Written by the worker, read after its thread has ended.
    bool FDone = false;
    QImage FImage;
    std::optional<TScanErrorKind> FError;
    QString FErrorText;
};
