#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <memory>

// Prepares a report on a worker thread so the window keeps painting and its Stop button
// works. Lives on the user-interface thread; Progress and Finished arrive there. The
// source must stay unchanged and alive until Finished; the template is copied. One
// preparation at a time: Start while running is refused.
class TReportPreparation : public QObject
{
    Q_OBJECT
public:
    explicit TReportPreparation(QObject* AParent = nullptr);
    ~TReportPreparation() override; // cancels and waits for a running preparation

    bool Start(const TReportTemplate& ATemplate, const IReportDataSource& ASource);
    void Cancel();
    bool IsRunning() const { return FWatcher.isRunning(); }

    // After Finished: the pages (empty when cancelled or failed), whether it was
    // cancelled, and the message when it failed.
    std::shared_ptr<TPreparedReport> Result() const { return FResult; }
    bool WasCancelled() const { return FCancelled; }
    QString ErrorMessage() const { return FError; }

signals:
    void Progress(int APages);
    void Finished();

private:
    void WorkerFinished();

    QFutureWatcher<void> FWatcher;
    std::atomic<bool> FCancel { false };
    std::shared_ptr<TPreparedReport> FResult;
    bool FCancelled = false;
    QString FError;
    // Written by the worker, read after it ended.
    std::shared_ptr<TPreparedReport> FWorkerResult;
    QString FWorkerError;
};
