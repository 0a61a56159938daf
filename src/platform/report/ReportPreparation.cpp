/*
 * Runs TReportEngine::Prepare on a pool thread and turns its outcome into this object's result on
 * the owning thread. Start resets every field and gives the worker a copy of the template, a
 * pointer to the source and the shared cancel flag; the worker sets only FWorkerResult or
 * FWorkerError. When the future ends, WorkerFinished moves that outcome into the public fields and
 * emits Finished.
 */
#include "platform/report/ReportPreparation.h"

#include "platform/report/ReportEngine.h"

#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    // On glibc, returns freed heap memory to the system; elsewhere nothing happens.
    malloc_trim(0);
#endif
}

} // namespace

TReportPreparation::TReportPreparation(QObject* AParent)
    : QObject(AParent)
{
    connect(&FWatcher, &QFutureWatcher<void>::finished, this, &TReportPreparation::WorkerFinished);
}

TReportPreparation::~TReportPreparation()
{
    FCancel = true;
    // The worker uses this object's fields, so it must end before they are destroyed.
    FWatcher.waitForFinished();
}

bool TReportPreparation::Start(const TReportTemplate& ATemplate, const IReportDataSource& ASource)
{
    if (IsRunning())
        return false;
    FCancel = false;
    FResult.reset();
    FCancelled = false;
    FError.clear();
    FWorkerResult.reset();
    FWorkerError.clear();
    FWatcher.setFuture(QtConcurrent::run([this, reportTemplate = ATemplate, source = &ASource] {
        try {
            auto result = std::make_shared<TPreparedReport>(TReportEngine::Prepare(
                reportTemplate, *source, &FCancel, [this](int APages) { emit Progress(APages); }));
            FWorkerResult = std::move(result);
        } catch (const EReportError& error) {
            FWorkerError = error.Message();
        } catch (const std::exception& error) {
            FWorkerError = QString::fromLocal8Bit(error.what());
        }
    }));
    return true;
}

void TReportPreparation::Cancel()
{
    FCancel = true;
}

void TReportPreparation::WorkerFinished()
{
    FError = FWorkerError;
    // A Cancel that comes after the worker succeeded still counts as cancelled and drops the
    // pages.
    FCancelled = FCancel || (FWorkerResult && FWorkerResult->Cancelled);
    if (!FCancelled && FError.isEmpty())
        FResult = FWorkerResult;
    FWorkerResult.reset();
    // The pages of a stopped or failed run are gone, but the allocator keeps their memory
    // in the worker's arena for its own reuse; hand it back, so Stop returns what it cost.
    if (!FResult)
        ReleaseFreedMemory();
    emit Finished();
}
